#include "world/world_view.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "platform/assets.h"
#include "platform/canvas.h"
#include "sim/building.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "world/camera_rig.h"
#include "world/fog.h"
#include "world/terrain_layers.h"

namespace ewt {

namespace {

constexpr Color kWhite = Color::rgba(255, 255, 255);
constexpr Color kRingFriend = Color::rgba(255, 255, 255, 230);
constexpr Color kRingEnemy = Color::rgba(255, 89, 77, 230);
constexpr Color kBarBack = Color::rgba(26, 20, 15, 217);
constexpr Color kBarGood = Color::hex("6fd04b");
constexpr Color kBarHalf = Color::hex("f1c84a");
constexpr Color kBarLow = Color::hex("e0574f");
constexpr Color kNightShade = Color::rgba(12, 16, 44);

uint8_t alpha_of(double a) { return static_cast<uint8_t>(std::clamp(a, 0.0, 1.0) * 255.0 + 0.5); }

// Tints can only darken, so the hit flash and the selection brightening are
// shown as a pale wash instead; the red blink of an order's target reddens.
Color entity_tint(const Entity& e, double alpha) {
  Color c = kWhite;
  if (e.target_flash > 0.0 && std::fmod(e.target_flash, 0.3) > 0.15) c = Color::rgba(255, 128, 115);
  c.a = alpha_of(alpha);
  return c;
}

bool moving_state(S s) {
  switch (s) {
    case S::MOVE:
    case S::GATHER_GO:
    case S::RETURN:
    case S::BUILD_GO:
    case S::TRAIN_GO:
    case S::DELIVER:
    case S::FETCH:
    case S::HAUL:
    case S::CATCH:
      return true;
    default:
      return false;
  }
}

std::string carry_of(const Unit& u) {
  if (u.cargo <= 0) return "";
  if (u.res_kind == "wood") return "wood";
  if (u.res_kind == "gold") return "gold";
  if (u.res_kind == "food") return "meat";
  return "";
}

}  // namespace

WorldView::WorldView(Match& match, Assets& assets) : match_(match) {
  if (Art::assets() != &assets) Art::init(assets);
  terrain_ = std::make_unique<TerrainLayers>(match.map, assets);
  clouds_ = match.clouds;
  decor_sets_.reserve(match.decor.size());
  for (const DecorRecord& d : match.decor) {
    SpriteSet set;
    if (d.type == "bush") {
      set = Art::strip(strf("assets/environment/props/bushe%d.png", d.variant), 128, 8.0);
    } else if (d.type == "rock") {
      set = Art::strip(strf("assets/environment/props/rock%d.png", d.variant), 64, 1.0);
    } else if (d.type == "water_rock") {
      set = Art::strip(strf("assets/environment/props/water_rocks_0%d.png", d.variant), 64, 8.0);
    } else if (d.type == "duck") {
      set = Art::strip("assets/environment/props/rubber_duck.png", 32, 4.0);
    }
    decor_sets_.push_back(set);
  }
}

WorldView::~WorldView() = default;

bool WorldView::is_hidden(const Entity& e) const { return fog != nullptr && fog->is_hidden(e); }

std::string WorldView::animation_of(EntityId id) const {
  auto it = looks_.find(id);
  return it == looks_.end() ? std::string() : it->second.body.animation();
}

bool WorldView::faded(EntityId id) const {
  auto it = looks_.find(id);
  return it != looks_.end() && it->second.faded;
}

std::string WorldView::pick_animation(const Unit& u, bool walking, const SpriteFrames* set) {
  auto has = [set](const std::string& n) { return set != nullptr && set->has(n); };
  const std::string carry = carry_of(u);
  std::string name;
  if (walking) {
    name = "run";
    if (!carry.empty() && has("run_" + carry)) name = "run_" + carry;
  } else if (moving_state(u.state)) {
    // Waiting for a path or for room: stands.
    name = "idle";
  } else if (u.state == S::ATTACK && u.target_id >= 0) {
    name = "attack";
  } else if (u.state == S::GATHER_WORK) {
    name = u.res_kind == "wood" ? "work_axe" : u.res_kind == "gold" ? "work_pickaxe" : "work_knife";
  } else if (u.state == S::BUILD_WORK || u.state == S::FARM) {
    name = "work_hammer";
  } else {
    name = "idle";
    if (!carry.empty() && has("idle_" + carry)) name = "idle_" + carry;
  }
  if (set != nullptr && !set->has(name)) name = "idle";
  return name;
}

WorldView::Look& WorldView::look_of(const Entity& e) {
  auto [it, fresh] = looks_.try_emplace(e.id);
  Look& look = it->second;
  if (fresh) look.last_pos = e.pos;
  look.seen = true;
  return look;
}

void WorldView::update_unit(const Unit& u, Look& look, double dt) {
  const std::string color = Defs::clan_color(u.owner_id);
  const bool lancer_mounted = u.mounted && u.kind == "lancer";
  const std::string key = strf("%s|%s|%s|%d", u.kind.c_str(), color.c_str(), u.faction.c_str(), lancer_mounted ? 1 : 0);
  if (look.set_key != key) {
    SpriteSet set = lancer_mounted ? Art::mounted_lancer_frames(color, u.faction)
                                   : Art::unit_frames(u.kind, color, u.faction);
    if (u.faction != "goblin") set = Art::recolored(set, u.owner_id);
    const bool first = look.set_key.empty();
    look.set_key = key;
    look.body.set_frames(set);
    look.body.play("idle");
    if (first && set) {
      // Start on the unit's own frame so a crowd does not move in step.
      const SpriteAnimation* idle = set->find("idle");
      if (idle != nullptr && idle->fps > 0.0) look.body.set_time(Art::start_frame(*set, "idle", u.start_frame) / idle->fps);
    }
  }
  Vec2 step = u.pos - look.last_pos;
  look.walking = dt > 0.0 ? step.length_squared() > 0.0001 : look.walking;
  if (step.x < -0.01) look.facing_left = true;
  if (step.x > 0.01) look.facing_left = false;
  if (!look.walking && u.state == S::ATTACK) {
    if (const Entity* t = match_.get_entity(u.target_id)) {
      if (t->pos.x < u.pos.x - 1.0) look.facing_left = true;
      if (t->pos.x > u.pos.x + 1.0) look.facing_left = false;
    }
  }
  look.last_pos = u.pos;
  look.body.play(pick_animation(u, look.walking, look.body.frames().get()));
  look.body.advance(dt);
}

void WorldView::update_node(const ResourceNode& r, Look& look, double dt) {
  std::string key;
  SpriteSet set;
  if (r.kind == "tree") {
    key = strf("tree%d", r.picture);
  } else if (r.kind == "sheep") {
    Vec2 step = r.pos - look.last_pos;
    if (dt > 0.0) look.walking = step.length_squared() > 0.0001;
    key = look.walking ? "sheep_move" : "sheep_idle";
    if (step.x < -0.01) look.facing_left = true;
    if (step.x > 0.01) look.facing_left = false;
  } else if (r.kind == "horse") {
    key = strf("horse%lld", static_cast<long long>(r.variant));
  }
  if (!key.empty() && key != look.set_key) {
    if (r.kind == "tree") {
      set = Art::strip(strf("assets/environment/resources/tree%d.png", r.picture), 192, 8.0, true, 0, -1,
                       r.picture <= 2 ? 256 : 192);
    } else if (r.kind == "sheep") {
      set = Art::strip(strf("assets/environment/resources/%s.png", key.c_str()), 128, 8.0);
    } else {
      set = Art::wild_horse_frames(static_cast<int>(r.variant));
    }
    const bool first = look.set_key.empty();
    look.set_key = key;
    look.body.set_frames(set);
    look.body.play(r.kind == "horse" ? "idle" : "default");
    if (first && set) {
      const SpriteAnimation* a = set->find(look.body.animation());
      if (a != nullptr && a->fps > 0.0) look.body.set_time(Art::start_frame(*set, a->name, r.start_frame) / a->fps);
    }
  }
  if (r.kind == "horse" && look.body.frames()) {
    Vec2 step = r.pos - look.last_pos;
    if (dt > 0.0) look.walking = step.length_squared() > 0.0001;
    const SpriteFrames& s = *look.body.frames();
    look.body.play(look.walking ? (s.has("walk") ? "walk" : "run") : "idle");
  }
  look.last_pos = r.pos;
  look.body.advance(dt);
}

Rect WorldView::picture_rect(const Entity& e) const {
  if (e.is_building()) {
    const auto& b = static_cast<const Building&>(e);
    Color tint;
    Rect src;
    BuildingPicture pic = building_picture(b, tint, src);
    if (!pic.picture) return Rect();
    double w = src.w * pic.scale;
    double h = src.h * pic.scale;
    return Rect(b.pos.x - w / 2.0, b.pos.y - h + 16.0, w, h).grown(-12.0);
  }
  if (e.is_resource()) {
    const auto& r = static_cast<const ResourceNode&>(e);
    Vec2 size{128.0, 128.0};
    auto it = looks_.find(e.id);
    if (it != looks_.end()) {
      if (const SpriteFrame* f = it->second.body.current_frame()) size = f->rect.size();
    }
    Vec2 c = r.pos + r.sprite_offset;
    return Rect(c.x - size.x / 2.0, c.y - size.y / 2.0, size.x, size.y).grown(-28.0);
  }
  return Rect();
}

void WorldView::see_through_pass(const CameraRig& cam) {
  for (auto& [id, look] : looks_) look.faded = false;
  const Rect near_view = cam.view_rect().grown(200.0);
  for (const auto& item : match_.units_by_id) {
    const Unit* u = item.value;
    if (u == nullptr || u->dead || !near_view.contains(u->pos)) continue;
    const Vec2 body = u->pos + Vec2(0.0, -28.0);
    const Cell home = WorldMap::cell_of(u->pos);
    std::vector<EntityId> blockers;
    for (int dy = 0; dy <= 4; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        EntityId b = match_.map.blocker_at(home + Cell(dx, dy));
        if (b >= 0 && std::find(blockers.begin(), blockers.end(), b) == blockers.end()) blockers.push_back(b);
      }
    }
    for (EntityId bid : blockers) {
      const Entity* o = match_.get_entity(bid);
      if (o == nullptr || o->pos.y <= u->pos.y) continue;
      Rect r = picture_rect(*o);
      if (r.w > 0.0 && r.h > 0.0 && r.contains(body)) looks_[bid].faded = true;
    }
  }
}

void WorldView::frame(double dt, const CameraRig& cam) {
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  seconds_ += dt;
  for (auto& [id, look] : looks_) look.seen = false;
  for (const auto& item : match_.entities) {
    Entity* e = item.value.get();
    if (e == nullptr || e->dead) continue;
    e->update_flashes(dt);
    Look& look = look_of(*e);
    if (e->is_unit()) {
      update_unit(static_cast<const Unit&>(*e), look, dt);
    } else if (e->is_resource()) {
      update_node(static_cast<const ResourceNode&>(*e), look, dt);
    }
  }
  std::erase_if(looks_, [](const auto& kv) { return !kv.second.seen; });

  fade_t_ -= dt;
  if (fade_t_ <= 0.0) {
    fade_t_ = FADE_EVERY;
    see_through_pass(cam);
  }
  for (auto& [id, look] : looks_) look.alpha = look.faded ? FADED_ALPHA : 1.0;

  const double width = match_.map.world_size().x;
  for (CloudRecord& c : clouds_) {
    c.pos.x += c.speed * dt;
    if (c.pos.x > width + CLOUD_WRAP) c.pos.x = -CLOUD_WRAP;
  }
}

BuildingPicture WorldView::building_picture(const Building& b, Color& tint, Rect& src) const {
  tint = kWhite;
  const std::string faction = match_.faction_of(b.owner_id);
  const std::string sprite = b.def != nullptr ? b.def->sprite : b.kind;
  BuildingPicture pic = Art::faction_building(b.kind, sprite, Defs::clan_color(b.owner_id), faction);
  if (!b.complete) {
    Picture site = faction == "human" ? Art::construction_texture(sprite) : nullptr;
    if (site) {
      pic = BuildingPicture{site, 1.0};
    } else {
      tint = Color::rgba(191, 166, 128, 166);
    }
  }
  if (faction != "goblin") pic.picture = Art::recolored(pic.picture, b.owner_id);
  src = pic.picture ? Rect(0, 0, pic.picture->width(), pic.picture->height()) : Rect();
  if (pic.picture && faction == "human" && sprite == "goblin_tower") {
    src = Rect(0, 0, std::min(256.0, src.w), std::min(192.0, src.h));
  }
  return pic;
}

void WorldView::add_building(const Building& b, Look& look) {
  Color tint;
  Rect src;
  BuildingPicture pic = building_picture(b, tint, src);
  if (pic.picture) {
    const double w = src.w * pic.scale;
    const double h = src.h * pic.scale;
    Rect dst(b.pos.x - w / 2.0, b.pos.y - h + 16.0, w, h);
    tint.a = alpha_of(tint.a / 255.0 * look.alpha);
    Color t = entity_tint(b, tint.a / 255.0);
    t.r = static_cast<uint8_t>(t.r * tint.r / 255);
    t.g = static_cast<uint8_t>(t.g * tint.g / 255);
    t.b = static_cast<uint8_t>(t.b * tint.b / 255);
    list_.add_image(b.pos.y, *pic.picture, src, dst, t, b.flipped);
  } else {
    // No picture: the footprint as a plain block, so the base is still there.
    Rect fp = b.footprint();
    list_.add(b.pos.y, [fp](Canvas& c) { c.fill_rect(fp, Color::rgba(120, 96, 70)); });
  }
  if (b.selected) {
    Rect fp = b.footprint();
    list_.add(b.pos.y, [fp](Canvas& c) { c.draw_rect(fp, Color::rgba(255, 255, 255, 200), 2.0); });
  }
}

void WorldView::add_unit(const Unit& u, Look& look) {
  const SpriteFrame* f = look.body.current_frame();
  const SpriteFrames* set = look.body.frames().get();
  add_marks(u, true);  // the ring lies under the body
  if (f != nullptr && set != nullptr) {
    SpriteDraw how;
    how.offset = u.sprite_offset + Vec2(0.0, u.rider_lift);
    if (u.faction == "goblin" && !u.mounted && Art::goblin_unit(u.kind) != nullptr) {
      how.offset = Vec2(0.0, Art::goblin_offset(u.kind));
    }
    how.scale = u.sprite_scale;
    how.flip_h = look.facing_left;
    how.tint = entity_tint(u, look.alpha);
    list_.add_frame(u.pos.y, *set, *f, u.pos, how);
  } else {
    // Stand-in figure: shadow, body and head in the clan's colour.
    const Color clan = Color::hex(Defs::clan_tint(u.owner_id));
    const Vec2 p = u.pos;
    const double r = std::max(8.0, u.radius * 0.8);
    list_.add(p.y, [p, r, clan](Canvas& c) {
      c.fill_circle(p + Vec2(0, -2), r, Color::rgba(16, 20, 16, 96));
      c.fill_circle(p + Vec2(0, -r - 4), r, Color::rgba(36, 28, 26));
      c.fill_circle(p + Vec2(0, -r - 4), r - 2.0, clan);
      c.fill_circle(p + Vec2(0, -2 * r - 8), r * 0.6, Color::rgba(232, 184, 142));
    });
  }
  add_marks(u, false);
}

void WorldView::add_node(const ResourceNode& r, Look& look) {
  add_marks(r, true);
  const bool meat = r.kind == "sheep" && r.butchered;
  if (r.kind == "gold" || meat) {
    std::string path = meat ? std::string("assets/environment/resources/meat_resource.png")
                            : strf("assets/environment/resources/gold_stone_%d.png", static_cast<int>(r.variant % 6 + 1));
    Picture pic = Art::assets() != nullptr ? Art::assets()->load_image(path) : nullptr;
    if (pic) {
      Vec2 c = r.pos + (meat ? Vec2(0.0, -16.0) : r.sprite_offset);
      Rect dst(c.x - pic->width() / 2.0, c.y - pic->height() / 2.0, pic->width(), pic->height());
      list_.add_image(r.pos.y, *pic, Rect(0, 0, pic->width(), pic->height()), dst, entity_tint(r, look.alpha),
                      r.mirrored);
      keep_alive_.push_back(pic);
    }
  } else if (const SpriteFrame* f = look.body.current_frame()) {
    SpriteDraw how;
    how.offset = r.sprite_offset;
    how.flip_h = r.kind == "sheep" ? look.facing_left : r.mirrored;
    how.tint = entity_tint(r, look.alpha);
    list_.add_frame(r.pos.y, *look.body.frames(), *f, r.pos, how);
  }
  add_marks(r, false);
}

void WorldView::add_marks(const Entity& e, bool ring_pass) {
  const bool enemy = e.is_enemy_of(Defs::LOCAL);
  const bool ring = ring_pass && e.selected && e.ring_at_feet();
  const bool bar = !ring_pass && (e.selected || (e.hp < e.max_hp && e.owner_id != Defs::NEUTRAL));
  if (!ring && !bar) return;
  const Vec2 p = e.pos;
  const double radius = e.radius;
  const double frac = e.max_hp > 0.0 ? std::clamp(e.hp / e.max_hp, 0.0, 1.0) : 0.0;
  const double bar_y = e.bar_offset;
  list_.add(p.y, [=](Canvas& c) {
    if (ring) {
      // An ellipse of 40 segments at the feet.
      const double rx = radius * 1.3;
      const double ry = radius * 0.55;
      Vec2 prev = p + Vec2(rx, 2.0);
      for (int i = 1; i <= 40; ++i) {
        double a = 6.283185307179586 * i / 40.0;
        Vec2 next = p + Vec2(std::cos(a) * rx, 2.0 + std::sin(a) * ry);
        c.draw_line(prev, next, enemy ? kRingEnemy : kRingFriend, 2.5);
        prev = next;
      }
    }
    if (bar) {
      const double w = std::clamp(radius * 3.0, 36.0, 120.0);
      Rect back(p.x - w / 2.0 - 1.5, p.y + bar_y - 1.5, w + 3.0, 9.0);
      c.fill_rect(back, kBarBack);
      Color fill = frac > 0.5 ? kBarGood : frac > 0.25 ? kBarHalf : kBarLow;
      c.fill_rect(Rect(p.x - w / 2.0, p.y + bar_y, w * frac, 6.0), fill);
    }
  });
}

void WorldView::draw(Canvas& canvas, const CameraRig& cam) {
  const double zoom = cam.safe_zoom();
  canvas.set_camera(cam.position - cam.draw_offset() / zoom, zoom);
  canvas.set_world_space(true);
  terrain_->draw(canvas, seconds_);

  const Rect view = canvas.view_rect().grown(256.0);
  keep_alive_.clear();
  list_.clear();
  // Decoration: water rocks and the duck lie under everything, bushes and
  // rocks stand among the objects.
  for (size_t i = 0; i < match_.decor.size() && i < decor_sets_.size(); ++i) {
    const DecorRecord& d = match_.decor[i];
    const SpriteSet& set = decor_sets_[i];
    if (!set) continue;
    const SpriteAnimation* a = set->find("default");
    if (a == nullptr || a->frames.empty()) continue;
    Vec2 p = WorldMap::cell_center(d.cell) + d.offset;
    if (!view.contains(p)) continue;
    const int n = static_cast<int>(a->frames.size());
    const int frame = (d.frame + static_cast<int>(std::floor(seconds_ * a->fps))) % n;
    SpriteDraw how;
    if (d.type == "bush") how.offset = Vec2(0, -28);
    if (d.type == "rock") how.offset = Vec2(0, -14);
    if (d.in_object_layer) {
      list_.add_frame(p.y, *set, a->frames[static_cast<size_t>(frame)], p, how);
    } else {
      set->draw_frame(canvas, a->frames[static_cast<size_t>(frame)], p, how);
    }
  }

  drawn_ = 0;
  for (const auto& item : match_.entities) {
    const Entity* e = item.value.get();
    if (e == nullptr || e->dead || is_hidden(*e)) continue;
    if (!view.contains(e->pos)) continue;
    auto it = looks_.find(e->id);
    if (it == looks_.end()) it = looks_.try_emplace(e->id).first;
    Look& look = it->second;
    if (e->is_unit()) {
      add_unit(static_cast<const Unit&>(*e), look);
    } else if (e->is_building()) {
      add_building(static_cast<const Building&>(*e), look);
      add_marks(*e, false);
    } else if (e->is_resource()) {
      add_node(static_cast<const ResourceNode&>(*e), look);
    }
    ++drawn_;
  }
  list_.draw(canvas);

  // Clouds above the objects.
  for (const CloudRecord& c : clouds_) {
    Picture pic = Art::assets() != nullptr
                      ? Art::assets()->load_image(strf("assets/environment/props/clouds_0%d.png", c.texture))
                      : nullptr;
    if (!pic) continue;
    Rect dst(c.pos.x - pic->width() / 2.0, c.pos.y - pic->height() / 2.0, pic->width(), pic->height());
    if (!dst.intersects(view)) continue;
    canvas.draw_image(*pic, Rect(0, 0, pic->width(), pic->height()), dst, Color::rgba(255, 255, 255, alpha_of(CLOUD_ALPHA)));
  }
  canvas.set_world_space(false);

  // Night: dims the whole world picture by how far the tint is from white.
  const double light = (night.r + night.g + night.b) / (3.0 * 255.0);
  if (light < 1.0) {
    Color shade = kNightShade;
    shade.a = alpha_of(1.0 - light);
    Vec2 size = canvas.size();
    canvas.fill_rect(Rect(0, 0, size.x, size.y), shade);
  }
}

}  // namespace ewt
