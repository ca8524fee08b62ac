/*
 * Shows a running match and keeps the purely visual state that goes with it. frame() follows the
 * simulation: it updates one Look per living entity, the effects, the see-through fading and the
 * clouds. draw() then paints from that state, collecting most objects in list_ under a sort height
 * and drawing them together, while keep_alive_ holds the pictures the list refers to. The
 * constructor puts the view's presenter into the match and the destructor calls the match to take
 * it out, so the match has to outlive the view.
 */
#include "world/world_view.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "platform/assets.h"
#include "platform/canvas.h"
#include "sim/building.h"
#include "sim/projectile.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "world/building_overlays.h"
#include "world/camera_rig.h"
#include "world/fog.h"
#include "world/overlay_draw.h"
#include "world/terrain_layers.h"
#include "world/unit_overlays.h"

namespace ewt {

namespace {

constexpr Color kWhite = Color::rgba(255, 255, 255);
constexpr Color kRingFriend = Color::rgba(255, 255, 255, 230);
constexpr Color kRingEnemy = Color::rgba(255, 89, 77, 230);
constexpr Color kNightShade = Color::rgba(12, 16, 44);

// Clamps to 0..1 and rounds to the nearest step: 0.5 becomes 128, 0.35 becomes 89.
uint8_t alpha_of(double a) { return static_cast<uint8_t>(std::clamp(a, 0.0, 1.0) * 255.0 + 0.5); }

Color alpha_tint(double alpha) {
  Color c = kWhite;
  c.a = alpha_of(alpha);
  return c;
}

// Picture and scale by missile kind. A null path selects the glow that draw_missiles() paints from
// circles; a kind without a row here is not drawn at all.
constexpr WorldView::MissileLook kMissiles[] = {
    {"arrow", "assets/sprites/units/blue/archer/arrow.png", 1.0},
    {"spark", nullptr, 1.0},
    {"stone", "assets/sprites/siege/stone.png", 0.45},
    {"bone", "assets/sprites/siege/bone.png", 0.7},
    {"cannonball", "assets/sprites/siege/cannonball.png", 0.4},
    {"bomb", "assets/sprites/goblins/dynamite.png", 0.75},
    {"dynamite", "assets/sprites/goblins/dynamite.png", 1.0},
};

// A flat ellipse as a polygon (the canvas fills circles and polygons).
void fill_ellipse(Canvas& c, Vec2 centre, double rx, double ry, Color col) {
  std::vector<Vec2> pts;
  pts.reserve(12);
  for (int i = 0; i < 12; ++i) {
    const double a = 6.283185307179586 * i / 12.0;
    pts.push_back(centre + Vec2(std::cos(a) * rx, std::sin(a) * ry));
  }
  c.fill_polygon(pts, col);
}

// An "attack" is never cut short: it plays one whole pass, looping or not.
bool attack_playing(const AnimatedSprite& body) {
  if (body.animation() != "attack" || !body.frames()) return false;
  const SpriteAnimation* a = body.frames()->find("attack");
  // An attack without frames or with no frame rate counts as finished; at rate 0 the test below
  // would hold the body in it for good.
  if (a == nullptr || a->frames.empty() || !(a->fps > 0.0)) return false;
  // Six frames at 12 fps last 0.5 s. The small term keeps rounding in the summed time from holding
  // the attack for one more frame.
  return body.time() * a->fps + 1e-9 < static_cast<double>(a->frames.size());
}

}  // namespace

WorldView::WorldView(Match& match, Assets& assets) : match_(match) {
  // Art's assets are shared by all its users, so they are set again only when they differ from the
  // ones given here.
  if (Art::assets() != &assets) Art::init(assets);
  // The match's presenter must be read before it is replaced. The other way round the view would
  // be handed its own presenter, which set_inner() turns into the silent one, and the HUD and
  // sound would get no more calls.
  presenter_.set_inner(&match.presenter());
  match.set_presenter(&presenter_);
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
    // An unknown type still adds an empty set, because draw() pairs decor_sets_ with match_.decor
    // by index.
    decor_sets_.push_back(set);
  }
}

WorldView::~WorldView() {
  // Give the match its old presenter back, unless someone replaced ours.
  if (&match_.presenter() == &presenter_) match_.set_presenter(presenter_.inner());
}

WorldView::Shine WorldView::shine_of(const Entity& e) {
  // The red blink of an order's target: 0.15 s on, 0.15 s off; the hit
  // flash waits while it runs.
  if (e.target_flash > 0.0) return std::fmod(e.target_flash, 0.3) > 0.15 ? Shine{1.8, 0.5, 0.45} : Shine{};
  if (e.flash > 0.0) return Shine{1.6, 1.6, 1.6};
  // Entities that carry no ring at their feet show their selection by brightness instead.
  if (e.selected && !e.ring_at_feet()) return Shine{1.3, 1.3, 1.3};
  return {};
}

const WorldView::MissileLook* WorldView::missile_look(std::string_view kind) {
  for (const MissileLook& m : kMissiles) {
    if (kind == m.kind) return &m;
  }
  return nullptr;
}

// With `optional`, a path that does not exist gives null before load_image() is asked for it.
Picture WorldView::picture(const std::string& path, bool optional) const {
  Assets* a = Art::assets();
  if (a == nullptr) return nullptr;
  if (optional && !a->exists(path)) return nullptr;
  return a->load_image(path);
}

// Without a fog object the whole field counts as visible; is_hidden() follows the same rule.
bool WorldView::shown_at(Vec2 p) const { return fog == nullptr || fog->sees(p); }

std::string WorldView::mount_animation_of(EntityId id) const {
  auto it = looks_.find(id);
  return it == looks_.end() || it->second.mount_key.empty() ? std::string() : it->second.mount.animation();
}

bool WorldView::is_hidden(const Entity& e) const { return fog != nullptr && fog->is_hidden(e); }

std::string WorldView::animation_of(EntityId id) const {
  auto it = looks_.find(id);
  return it == looks_.end() ? std::string() : it->second.body.animation();
}

bool WorldView::whole_field_art(const std::string& faction) const {
  // Asked once per faction: the answer is a file lookup.
  auto [it, fresh] = field_art_.try_emplace(faction, false);
  // A negative answer is kept too, so a faction without such art is not looked up again for each
  // field and frame.
  if (fresh) it->second = Art::farm_stage(faction, 1) != nullptr;
  return it->second;
}

bool WorldView::faces_left(EntityId id) const {
  auto it = looks_.find(id);
  return it != looks_.end() && it->second.facing_left;
}

bool WorldView::faded(EntityId id) const {
  auto it = looks_.find(id);
  return it != looks_.end() && it->second.faded;
}

std::string WorldView::pick_animation(const Unit& u, const SpriteFrames* set) {
  // What the simulation chose; a set without it shows the plain walk or
  // stand ("run_wood" -> "run", "idle_gold" -> "idle"), else "idle".
  const std::string& name = u.anim;
  // A null set accepts any name, so the simulation's choice stands while there are no frames to
  // check it against.
  auto has = [set](const std::string& n) { return set == nullptr || set->has(n); };
  if (has(name)) return name;
  if (name.rfind("run", 0) == 0 && has("run")) return "run";
  return "idle";
}

double WorldView::grow_in_scale(double seconds) {
  // From 0.2 to 1 with an overshooting ease-out (a little past 1, then back).
  if (!std::isfinite(seconds) || seconds >= ResourceNode::GROW_IN_SECONDS) return 1.0;
  // t runs from -1 to 0. At the start the curve gives 0, so the scale is 0.2; halfway (t = -0.5)
  // it gives about 1.088, so the scale is about 1.07; at the end it is exactly 1.
  const double t = std::max(0.0, seconds) / ResourceNode::GROW_IN_SECONDS - 1.0;
  constexpr double c1 = 1.70158, c3 = c1 + 1.0;
  return 0.2 + 0.8 * (1.0 + c3 * t * t * t + c1 * t * t);
}

double WorldView::node_scale(EntityId id) const {
  auto it = looks_.find(id);
  return it == looks_.end() || it->second.grow < 0.0 ? 1.0 : grow_in_scale(it->second.grow);
}

// Finds or creates the entity's visual state and marks it seen, which saves it from the sweep in
// frame().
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
  // The key names everything the frame set depends on. When any part changes, such as the owner's
  // colour or a lancer mounting, the set is fetched again. The other riders keep their body set
  // and get a separate mount sprite below.
  const std::string key = strf("%s|%s|%s|%d", u.kind.c_str(), color.c_str(), u.faction.c_str(), lancer_mounted ? 1 : 0);
  if (look.set_key != key) {
    SpriteSet set = lancer_mounted ? Art::mounted_lancer_frames(color, u.faction)
                                   : Art::unit_frames(u.kind, color, u.faction);
    if (u.faction != "goblin") set = Art::recolored(set, u.owner_id);
    const bool first = look.set_key.empty();
    look.set_key = key;
    // The counter is taken over at first sight, so swings made before the view knew the unit do
    // not start an attack. On a later change of set it is left alone, so a swing made meanwhile
    // still shows.
    if (first) look.swings = u.swings;
    look.body.set_frames(set);
    look.body.play("idle");
    if (first && set) {
      // Start on the unit's own frame so a crowd does not move in step.
      const SpriteAnimation* idle = set->find("idle");
      // Turns a frame number into seconds: frame 3 at 8 fps starts at 0.375 s.
      if (idle != nullptr && idle->fps > 0.0) look.body.set_time(Art::start_frame(*set, "idle", u.start_frame) / idle->fps);
    }
  }
  // The simulation chooses the animation and the facing. Every swing starts
  // "attack" from its first frame; a playing "attack" is not cut, and "idle"
  // shows for the rest of the cooldown.
  look.facing_left = u.facing_left;
  look.walking = u.anim.rfind("run", 0) == 0;
  look.last_pos = u.pos;
  // Time passes first, so a swing shows its first frame and an attack that
  // has just run out gives way in the same frame.
  look.body.advance(dt);
  const SpriteFrames* frames = look.body.frames().get();
  // Swings are compared as a counter, so one is noticed even if u.anim never read "attack" during
  // a frame. Several swings since the last frame start a single attack.
  if (u.swings != look.swings) {
    look.swings = u.swings;
    if (frames != nullptr && frames->has("attack")) look.body.play("attack", true);
  } else if (!attack_playing(look.body)) {
    // Only a new swing may start "attack". When the simulation still names it after the pass has
    // run out, "idle" is shown, or the attack would begin again without a swing.
    const std::string name = pick_animation(u, frames);
    look.body.play(name == "attack" ? "idle" : name);
  }

  // A rider other than a lancer sits on a horse (a pig for goblins), which
  // plays "idle" or "run" with the rider.
  if (u.mounted && u.kind != "lancer") {
    const bool pig = u.faction == "goblin";
    // The mount has its own key, so a change of horse reloads it without disturbing the rider's
    // animation. Goblin riders share one key because their pig does not depend on colour or owner.
    const std::string mkey = pig ? std::string("pig") : strf("horse|%s|%d", color.c_str(), u.owner_id);
    if (look.mount_key != mkey) {
      look.mount_key = mkey;
      look.mount.set_frames(pig ? Art::pig_frames() : Art::recolored(Art::horse_frames(color), u.owner_id));
      look.mount.play("idle", true);
    }
    look.mount.play(look.walking ? "run" : "idle");
    look.mount.advance(dt);
  } else if (!look.mount_key.empty()) {
    look.mount = AnimatedSprite();
    // With the key cleared, mount_animation_of() answers with an empty string and the next
    // mounting loads its frames anew.
    look.mount_key.clear();
  }
}

void WorldView::update_node(const ResourceNode& r, Look& look, double dt) {
  // The key stays empty for kinds without an animated set, such as gold; nothing is loaded for
  // those and add_node() takes a still picture.
  std::string key;
  if (r.kind == "tree") {
    key = strf("tree%d", r.picture);
    // A regrown tree grows in over frame time from when it is first seen.
    if (look.set_key.empty() && r.grow_t >= 0.0) look.grow = r.grow_t;
    // A negative grow means fully grown. The set_key test above lets growth start only at first
    // sight, so a finished tree does not start again.
    if (look.grow >= 0.0) {
      look.grow += dt;
      if (look.grow >= ResourceNode::GROW_IN_SECONDS) look.grow = -1.0;
    }
  } else if (r.kind == "sheep") {
    // Standing and moving sheep use different sheets, so the key, which is also the file name,
    // changes with the animation and brings in the other strip.
    key = r.anim == "move" ? "sheep_move" : "sheep_idle";
  } else if (r.kind == "horse") {
    key = strf("horse%lld", static_cast<long long>(r.variant));
  }
  look.facing_left = r.facing_left;
  if (!key.empty() && key != look.set_key) {
    SpriteSet set;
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
    // Strips are played under the name "default", while horse sets have named animations.
    look.body.play(r.kind == "horse" ? "idle" : "default");
    if (first && set) {
      const SpriteAnimation* a = set->find(look.body.animation());
      if (a != nullptr && a->fps > 0.0) look.body.set_time(Art::start_frame(*set, a->name, r.start_frame) / a->fps);
    }
  }
  if (r.kind == "horse" && look.body.frames()) {
    // What the horse does: "walk" (or "run" for a set without it), "run", "idle".
    const SpriteFrames& s = *look.body.frames();
    std::string name = r.anim;
    if (name == "walk" && !s.has("walk")) name = "run";
    look.body.play(s.has(name) ? name : "idle");
  }
  look.last_pos = r.pos;
  look.body.advance(dt);
}

// Gives the area in which a picture can cover a unit, for see_through_pass(). Buildings must be
// placed as in add_building(): a 192 x 256 picture at (500, 400) covers x 404 to 596 and y 160 to
// 416 before the inset. The inset keeps a mere brush with the border from counting. No picture, or
// an entity of another type, gives an empty rectangle, which never fades.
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
    // This size serves until the node has a Look with a current frame.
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

// Finds the buildings and resources that hide a living unit near the screen. It starts by clearing
// every flag, so an object turns solid again in the first pass where no unit stands behind it.
void WorldView::see_through_pass(const CameraRig& cam) {
  for (auto& [id, look] : looks_) look.faded = false;
  const Rect near_view = cam.view_rect().grown(200.0);
  for (const auto& item : match_.units_by_id) {
    const Unit* u = item.value;
    if (u == nullptr || u->dead || !near_view.contains(u->pos)) continue;
    // The test point lies 28 px above the feet, so an object that covers only the feet does not
    // fade.
    const Vec2 body = u->pos + Vec2(0.0, -28.0);
    const Cell home = WorldMap::cell_of(u->pos);
    std::vector<EntityId> blockers;
    // Pictures rise upwards from their base, so what hides a unit stands on its own row or below
    // it. The search covers 5 x 5 cells: up to two to either side and four down.
    for (int dy = 0; dy <= 4; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        EntityId b = match_.map.blocker_at(home + Cell(dx, dy));
        // A negative id means a free cell. A building can fill several of the cells, so each id is
        // kept once.
        if (b >= 0 && std::find(blockers.begin(), blockers.end(), b) == blockers.end()) blockers.push_back(b);
      }
    }
    for (EntityId bid : blockers) {
      const Entity* o = match_.get_entity(bid);
      // Objects are sorted by y, so one level with the unit or higher up the map is not in front
      // of it.
      if (o == nullptr || o->pos.y <= u->pos.y) continue;
      Rect r = picture_rect(*o);
      if (r.w > 0.0 && r.h > 0.0 && r.contains(body)) looks_[bid].faded = true;
    }
  }
}

void WorldView::frame(double dt, const CameraRig& cam) {
  // A negative or non-finite step would spoil the sums kept from frame to frame (seconds_, cloud
  // positions, animation times), so it counts as no time.
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  seconds_ += dt;
  // Mark and sweep: look_of() sets the flag again for living entities, and the erase after the
  // loop drops the state of those that died or left the match.
  for (auto& [id, look] : looks_) look.seen = false;
  for (const auto& item : match_.entities) {
    Entity* e = item.value.get();
    if (e == nullptr || e->dead) continue;
    // The flash timers live in the entity but run on the view's frame time.
    e->update_flashes(dt);
    Look& look = look_of(*e);
    if (e->is_unit()) {
      update_unit(static_cast<const Unit&>(*e), look, dt);
    } else if (e->is_resource()) {
      update_node(static_cast<const ResourceNode&>(*e), look, dt);
    }
  }
  std::erase_if(looks_, [](const auto& kv) { return !kv.second.seen; });
  effects_.advance(dt);
  if (fog != nullptr) fog->frame(dt);

  // The see-through search is the costly part, so it runs once per FADE_EVERY seconds and its
  // flags are reused in between.
  fade_t_ -= dt;
  if (fade_t_ <= 0.0) {
    fade_t_ = FADE_EVERY;
    see_through_pass(cam);
  }
  for (auto& [id, look] : looks_) look.alpha = look.faded ? FADED_ALPHA : 1.0;

  const double width = match_.map.world_size().x;
  for (CloudRecord& c : clouds_) {
    c.pos.x += c.speed * dt;
    // A cloud leaving on the right comes back the same distance outside the left edge, so the jump
    // happens beyond the map.
    if (c.pos.x > width + CLOUD_WRAP) c.pos.x = -CLOUD_WRAP;
  }
}

// Chooses the picture in steps, each able to replace the one before: the faction's building, the
// whole-field picture, then the construction site. `tint` and `src` are written on every call;
// `src` is empty when there is no picture. picture_rect() uses the same choice, so fading matches
// what is drawn.
BuildingPicture WorldView::building_picture(const Building& b, Color& tint, Rect& src) const {
  tint = kWhite;
  const std::string faction = match_.faction_of(b.owner_id);
  const std::string sprite = b.def != nullptr ? b.def->sprite : b.kind;
  BuildingPicture pic = Art::faction_building(b.kind, sprite, Defs::clan_color(b.owner_id), faction);
  if (b.is_field()) {
    // Whole-field pictures show the crop's stage; the ploughed plot does not.
    if (whole_field_art(faction)) {
      // The scale follows the field's width: a size of 3 draws the picture at 1.0, a size of 6 at
      // 2.0.
      pic = BuildingPicture{Art::farm_stage(faction, Art::field_stage(b.complete, b.growth, b.ripe_food > 0)),
                            static_cast<double>(b.size.x) / 3.0};
    }
    if (b.complete) tint = FieldLook::tint(b);
  }
  if (!b.complete) {
    Picture site = faction == "human" ? Art::construction_texture(sprite) : nullptr;
    if (site) {
      pic = BuildingPicture{site, 1.0};
    } else {
      // Without a site picture, the finished building is shown in a translucent brown to mark it
      // as unfinished.
      tint = Color::rgba(191, 166, 128, 166);
    }
  }
  // Recolouring comes after the choices above, so site and field pictures take the owner's colour
  // as well.
  if (faction != "goblin") pic.picture = Art::recolored(pic.picture, b.owner_id);
  src = pic.picture ? Rect(0, 0, pic.picture->width(), pic.picture->height()) : Rect();
  if (pic.picture && faction == "human" && sprite == "goblin_tower") {
    // Only the top left 256 x 192 of this sheet is used. Both callers take the size from `src`, so
    // the placement follows the cut.
    src = Rect(0, 0, std::min(256.0, src.w), std::min(192.0, src.h));
  }
  return pic;
}

// Queues the building and its marks at one sort height, in the order they should stack: picture,
// crops, flames, flag, health bar, then the other marks.
void WorldView::add_building(const Building& b, Look& look) {
  Color tint;
  Rect src;
  BuildingPicture pic = building_picture(b, tint, src);
  if (pic.picture) {
    const double w = src.w * pic.scale;
    const double h = src.h * pic.scale;
    Rect dst(b.pos.x - w / 2.0, b.pos.y - h + 16.0, w, h);
    // The two alphas multiply, so an unfinished building still fades: 166 at a look alpha of 0.5
    // gives 83.
    tint.a = alpha_of(tint.a / 255.0 * look.alpha);
    add_lit(b.pos.y, SpriteFrame{pic.picture, src}, dst, tint, b.flipped, shine_of(b));
  } else {
    // No picture: the footprint as a plain block, so the base is still there.
    Rect fp = b.footprint();
    list_.add(b.pos.y, [fp](Canvas& c) { c.fill_rect(fp, Color::rgba(120, 96, 70)); });
  }
  if (b.is_field() && !whole_field_art(match_.faction_of(b.owner_id))) add_crops(b, look.alpha);
  add_fires(b, look.alpha);
  // With overlays switched off the health bar still appears; only the flag and the marks of
  // BuildingOverlay are left out.
  if (!overlays) {
    add_marks(b, false);
    return;
  }
  const BuildingOverlay over = BuildingOverlay::of(b, match_);
  if (over.flag) list_.add(b.pos.y, [over](Canvas& c) { over.draw_flag(c); });
  add_marks(b, false);
  if (over.has_over()) list_.add(b.pos.y, [over](Canvas& c) { over.draw_over(c); });
}

void WorldView::add_crops(const Building& b, double alpha) {
  // Six crop pictures of the growth stage (none on a site) and the scarecrow,
  // in the field's tint.
  Color tint = b.complete ? FieldLook::tint(b) : kWhite;
  tint.a = alpha_of(alpha);
  auto put = [&](const char* path, Vec2 centre, double scale) {
    Picture pic = picture(path);
    if (!pic) return;
    keep_alive_.push_back(pic);
    // Only the opaque part is drawn: the rest would cost blending for nothing.
    const Rect part = Art::opaque_rect(pic);
    if (!(part.w > 0.0) || !(part.h > 0.0)) return;
    // The corner comes from the whole picture, so trimming does not move the crop. At scale 1.5 a
    // 64 px picture starts 48 px left of its centre, and an opaque part beginning at column 10
    // starts 15 px after that.
    const Vec2 corner = b.pos + centre - Vec2(pic->width(), pic->height()) * (scale / 2.0);
    list_.add_image(b.pos.y, *pic, part,
                    Rect(corner.x + part.x * scale, corner.y + part.y * scale, part.w * scale, part.h * scale), tint);
  };
  const int stage = b.crop_stage();
  // Stages 1 to 4 map to CROPS 0 to 3; the check keeps any other stage from reading outside the
  // table.
  if (stage >= 1 && stage <= 4) {
    for (int i = 0; i < 6; ++i) put(FieldLook::CROPS[stage - 1], FieldLook::crop_at(i), 1.5);
  }
  put(FieldLook::SCARECROW, Vec2(76.0, -132.0), 0.5);
}

void WorldView::add_fires(const Building& b, double alpha) {
  // Damage shows as flames at the building's own fire points, the three
  // strips in turn, each on its own frame so they do not flicker in step.
  for (size_t i = 0; i < b.fires.size(); ++i) {
    SpriteSet fire = Art::strip(strf("assets/effects/fire_0%d.png", static_cast<int>(i % 3) + 1), 64, 12.0);
    const SpriteAnimation* a = fire ? fire->find("default") : nullptr;
    if (a == nullptr || a->frames.empty()) continue;
    const int n = static_cast<int>(a->frames.size());
    // Neighbouring fires are three frames apart: with 8 frames and the first at 6, the second
    // shows 1 and the third 4.
    const int f = (static_cast<int>(std::floor(seconds_ * a->fps)) + static_cast<int>(i) * 3) % n;
    SpriteDraw how;
    how.offset = Vec2(0.0, -20.0);  // the flames rise from the point
    how.tint = alpha_tint(alpha);
    list_.add_frame(b.pos.y, *fire, a->frames[static_cast<size_t>(f)], b.pos + b.fires[i], how);
  }
}

// A tint can only darken, so brightening is split in two. The largest factor k goes into a
// brightened copy of the frame, and the tint carries each channel's share of k. The red blink
// (1.8, 0.5, 0.45) on white gives k = 1.8 and a tint of 255, 71, 64.
void WorldView::add_lit(double sort_y, const SpriteFrame& f, Rect dst, Color tint, bool flip, Shine shine) {
  if (!f.image || !(f.rect.w > 0.0) || !(f.rect.h > 0.0)) return;
  const double k = std::max({1.0, shine.r, shine.g, shine.b});
  auto part_of = [k](uint8_t v, double m) {
    return static_cast<uint8_t>(std::clamp(std::lround(v * m / k), 0L, 255L));
  };
  Color t = tint;
  t.r = part_of(tint.r, shine.r);
  t.g = part_of(tint.g, shine.g);
  t.b = part_of(tint.b, shine.b);
  // An unlit sprite needs no copy and is drawn straight from its own picture.
  if (k <= 1.0) {
    list_.add_image(sort_y, *f.image, f.rect, dst, t, flip);
    return;
  }
  BrightFrames::Lit lit = bright_.get(f, k);
  if (!lit.image) return;
  const double sx = dst.w / f.rect.w, sy = dst.h / f.rect.h;
  // The copy holds only part of the frame, and a flip mirrors where that part lies: in a 100 px
  // frame, a 30 px part at 10 moves to 100 - 10 - 30 = 60.
  const double px = flip ? f.rect.w - lit.part.x - lit.part.w : lit.part.x;
  const Rect d(dst.x + px * sx, dst.y + lit.part.y * sy, lit.part.w * sx, lit.part.h * sy);
  keep_alive_.push_back(lit.image);  // the copy must outlive the frame even if the cache is emptied
  list_.add_image(sort_y, *lit.image, Rect(0, 0, lit.part.w, lit.part.h), d, t, flip);
}

// Called twice per unit, before and after the rider's body, so the rider sits between the two
// layers. A unit without a mount has no mount frames and returns at once.
void WorldView::add_mount(const Unit& u, const Look& look, bool front, Shine shine, double alpha) {
  const SpriteFrames* set = look.mount.frames().get();
  const SpriteFrame* back = look.mount.current_frame();
  if (set == nullptr || back == nullptr) return;
  const SpriteFrame* f = back;
  if (front) {
    // The front layer shows the same frame as the back one.
    const std::string name = look.mount.animation() + "_front";
    // If the front layer has fewer frames its first one is used; a set without a front layer draws
    // only the back.
    f = set->frame(name, look.mount.frame());
    if (f == nullptr) f = set->frame(name, 0);
    if (f == nullptr) return;
  }
  const bool pig = u.faction == "goblin";
  SpriteDraw how;
  how.offset = pig ? Vec2(0.0, -40.0) : Vec2(0.0, Art::HORSE_SPRITE_Y);
  how.scale = pig ? 1.15 : 1.0;
  how.flip_h = look.facing_left;
  add_lit(u.pos.y, *f, set->frame_rect(*f, u.pos, how), alpha_tint(alpha), how.flip_h, shine);
}

// Places the body for both add_unit() and body_top(), so the reported top stays in line with the
// drawn figure.
SpriteDraw WorldView::body_draw(const Unit& u, const Look& look) {
  const bool lancer_mounted = u.mounted && u.kind == "lancer";
  SpriteDraw how;
  how.offset = u.sprite_offset;
  // Goblin art stands on its own line; a pig rider sits on top of that.
  if (u.faction == "goblin" && !lancer_mounted && Art::goblin_unit(u.kind) != nullptr) {
    how.offset = Vec2(0.0, Art::goblin_offset(u.kind));
  }
  // The lift is added last, so it applies to the unit's own offset and to the goblin one.
  how.offset.y += u.rider_lift;
  how.scale = u.sprite_scale;
  how.flip_h = look.facing_left;
  return how;
}

// Gives the world y of the highest opaque row of the body, 0 for an unknown id or a non-unit, and
// the feet when no frame is loaded.
double WorldView::body_top(EntityId id) const {
  auto it = looks_.find(id);
  const Entity* e = match_.get_entity(id);
  if (it == looks_.end() || e == nullptr || !e->is_unit()) return 0.0;
  const Look& look = it->second;
  const SpriteFrame* f = look.body.current_frame();
  if (f == nullptr || !look.body.frames()) return e->pos.y;
  const SpriteDraw how = body_draw(static_cast<const Unit&>(*e), look);
  const Rect r = look.body.frames()->frame_rect(*f, e->pos, how);
  // Skips the transparent rows above the figure: a frame top at 100 with the first opaque row at
  // 20 and scale 1.5 gives 130.
  return r.y + Art::opaque_rect(*f).y * how.scale;
}

void WorldView::add_unit(const Unit& u, Look& look) {
  const SpriteFrame* f = look.body.current_frame();
  const SpriteFrames* set = look.body.frames().get();
  // The ground marks lie under the body, the rest over it.
  UnitOverlay over = UnitOverlay::of(u);
  // Switching overlays off keeps the selection ring and health bar, which the player needs to give
  // orders.
  if (!overlays) over = UnitOverlay::ring_and_bar_only(over);
  if (over.has_ground()) list_.add(u.pos.y, [over](Canvas& c) { over.draw_ground(c); });
  if (f != nullptr && set != nullptr) {
    const Shine shine = shine_of(u);
    const SpriteDraw how = body_draw(u, look);
    // Horse behind the rider, its front layer over the rider's legs.
    add_mount(u, look, false, shine, look.alpha);
    add_lit(u.pos.y, *f, set->frame_rect(*f, u.pos, how), alpha_tint(look.alpha), how.flip_h, shine);
    add_mount(u, look, true, shine, look.alpha);
  } else {
    // Stand-in figure: shadow, body and head in the clan's colour.
    const Color clan = Color::hex(Defs::clan_tint(u.owner_id));
    const Vec2 p = u.pos;
    // The drawn size has a floor of 8 px so that small units stay visible; a radius of 16 gives
    // 12.8.
    const double r = std::max(8.0, u.radius * 0.8);
    // The drawing runs later, in list_.draw(), so the values are captured by copy and not by
    // reference to the locals.
    list_.add(p.y, [p, r, clan](Canvas& c) {
      c.fill_circle(p + Vec2(0, -2), r, Color::rgba(16, 20, 16, 96));
      c.fill_circle(p + Vec2(0, -r - 4), r, Color::rgba(36, 28, 26));
      c.fill_circle(p + Vec2(0, -r - 4), r - 2.0, clan);
      c.fill_circle(p + Vec2(0, -2 * r - 8), r * 0.6, Color::rgba(232, 184, 142));
    });
  }
  if (over.has_over()) list_.add(u.pos.y, [over](Canvas& c) { over.draw_over(c); });
}

// The ring is queued before the picture and the health bar after it, so one lies under the node
// and the other over it.
void WorldView::add_node(const ResourceNode& r, Look& look) {
  add_marks(r, true);
  const bool meat = r.kind == "sheep" && r.butchered;
  if (r.kind == "gold" || meat) {
    // The remainder maps any non-negative variant to pictures 1 to 6: variant 5 takes number 6,
    // variant 6 takes number 1 again.
    std::string path = meat ? std::string("assets/environment/resources/meat_resource.png")
                            : strf("assets/environment/resources/gold_stone_%d.png", static_cast<int>(r.variant % 6 + 1));
    Picture pic = Art::assets() != nullptr ? Art::assets()->load_image(path) : nullptr;
    if (pic) {
      Vec2 c = r.pos + (meat ? Vec2(0.0, -16.0) : r.sprite_offset);
      Rect dst(c.x - pic->width() / 2.0, c.y - pic->height() / 2.0, pic->width(), pic->height());
      keep_alive_.push_back(pic);
      add_lit(r.pos.y, SpriteFrame{pic, Rect(0, 0, pic->width(), pic->height())}, dst, alpha_tint(look.alpha),
              r.mirrored, shine_of(r));
    }
  } else if (const SpriteFrame* f = look.body.current_frame()) {
    SpriteDraw how;
    how.offset = r.sprite_offset;
    // Animals turn with their movement; trees use the fixed mirroring stored in the node.
    how.flip_h = r.kind == "sheep" || r.kind == "horse" ? look.facing_left : r.mirrored;
    if (look.grow >= 0.0) how.scale = grow_in_scale(look.grow);
    add_lit(r.pos.y, *f, look.body.frames()->frame_rect(*f, r.pos, how), alpha_tint(look.alpha), how.flip_h,
            shine_of(r));
  }
  add_marks(r, false);
}

void WorldView::add_stump(const ResourceNode& r) {
  // A picture number of 0 or less means that nothing is drawn for this stump.
  if (r.stump_picture <= 0) return;
  Picture pic = picture(strf("assets/environment/resources/stump_%d.png", r.stump_picture));
  if (!pic) return;
  keep_alive_.push_back(pic);
  const Vec2 c = r.pos + r.sprite_offset;
  const Rect dst(c.x - pic->width() / 2.0, c.y - pic->height() / 2.0, pic->width(), pic->height());
  // Stumps come from match_.stumps and are handled without a Look, so the node's own alpha sets
  // how strongly they show.
  list_.add_image(r.pos.y, *pic, Rect(0, 0, pic->width(), pic->height()), dst, alpha_tint(r.alpha), r.mirrored);
  ++drawn_stumps_;
}

void WorldView::draw_ruins(Canvas& canvas, const Rect& view) {
  // Ruins lie under every object, lifted by half their height less 16 px.
  for (const RuinRecord& ruin : match_.ruins) {
    if (!view.contains(ruin.pos)) continue;
    Picture pic = picture(ruin.picture, true);
    if (!pic) continue;
    const double w = pic->width(), h = pic->height();
    // The bottom edge ends 16 px below the position: at height 100 the centre moves up 34 and the
    // edge lies 50 lower.
    const Vec2 c = ruin.pos - Vec2(0.0, h / 2.0 - 16.0);
    canvas.draw_image(*pic, Rect(0, 0, w, h), Rect(c.x - w / 2.0, c.y - h / 2.0, w, h));
  }
}

// draw() calls this twice: with `shadows` before the objects, so shadows fall beneath them, and
// without it afterwards, so missiles fly above them.
void WorldView::draw_missiles(Canvas& canvas, const Rect& view, bool shadows) {
  // Only the second pass counts, so a missile is not counted once more for its shadow.
  if (!shadows) drawn_missiles_ = 0;
  for (const auto& item : match_.projectiles) {
    const auto* p = dynamic_cast<const Projectile*>(item.get());
    if (p == nullptr || !p->pos.is_finite() || !view.contains(p->pos)) continue;
    // The point on the straight line between start and target at progress t. Fog is tested here
    // and not at the raised position, so a high arc does not change whether the missile shows.
    const Vec2 ground = p->start + (p->target_pos - p->start) * std::clamp(p->t, 0.0, 1.0);
    if (!shown_at(ground)) continue;
    const MissileLook* look = missile_look(p->kind);
    if (look == nullptr) continue;
    if (shadows) {
      // A small shadow where the missile would land now, paler the higher it flies.
      const double height = std::max(0.0, ground.y - p->pos.y);
      // A height of 60 px gives 0.25; from 138 px up the shadow stays at its faintest, 0.12.
      const double a = std::clamp(0.35 - height / 600.0, 0.12, 0.35);
      fill_ellipse(canvas, ground + Vec2(0.0, 24.0), 7.0, 3.0, Color::rgba(10, 14, 10, alpha_of(a)));
      continue;
    }
    ++drawn_missiles_;
    if (look->path == nullptr) {
      // A spark: a pulsing glow around a white core.
      const double pulse = 1.0 + 0.25 * std::sin(30.0 * p->t);
      canvas.fill_circle(p->pos, 9.0 * pulse, Color::rgba(255, 217, 89, 89));
      canvas.fill_circle(p->pos, 5.0, Color::rgba(255, 237, 153, 230));
      canvas.fill_circle(p->pos, 2.5, kWhite);
      continue;
    }
    Picture pic = picture(look->path);
    if (!pic) continue;
    const MissileKind* row = Projectile::kind_row(p->kind);
    if (p->kind == "arrow") {
      Picture turned = turned_.get(pic, p->heading);
      keep_alive_.push_back(turned);
      const double s = look->scale, w = turned->width() * s, h = turned->height() * s;
      canvas.draw_image(*turned, Rect(0, 0, turned->width(), turned->height()),
                        Rect(p->pos.x - w / 2.0, p->pos.y - h / 2.0, w, h));
      continue;
    }
    const int frames = row != nullptr ? std::max(1, row->frames) : 1;
    // Whole pixels per frame, so a cut never falls between columns: a 196 px strip with 3 frames
    // gives 65.
    const double fw = std::floor(pic->width() / static_cast<double>(frames));
    const int frame = std::clamp(p->frame, 0, frames - 1);
    const double w = fw * look->scale, h = pic->height() * look->scale;
    canvas.draw_image(*pic, Rect(frame * fw, 0, fw, pic->height()), Rect(p->pos.x - w / 2.0, p->pos.y - h / 2.0, w, h));
  }
}

// Handles either the ring or the health bar, depending on `ring_pass`, so that callers can queue
// other things between the two. Nothing is queued when neither applies.
void WorldView::add_marks(const Entity& e, bool ring_pass) {
  const bool enemy = e.is_enemy_of(Defs::LOCAL);
  const bool ring = ring_pass && e.selected && e.ring_at_feet();
  const bool bar = !ring_pass && (e.selected || (e.hp < e.max_hp && e.owner_id != Defs::NEUTRAL));
  if (!ring && !bar) return;
  const Vec2 p = e.pos;
  const double radius = e.radius;
  const double frac = e.max_hp > 0.0 ? std::clamp(e.hp / e.max_hp, 0.0, 1.0) : 0.0;
  const double bar_y = e.bar_offset;
  // Captured by value, since the entity is not consulted again when the list is drawn.
  list_.add(p.y, [=](Canvas& c) {
    if (ring) overlay::ellipse_outline(c, p + Vec2(0.0, 2.0), radius * 1.3, radius * 0.55, 40, enemy ? kRingEnemy : kRingFriend, 2.5);
    if (bar) overlay::health_bar(c, p, radius, bar_y, frac);
  });
}

void WorldView::draw(Canvas& canvas, const CameraRig& cam) {
  cam.apply_to(canvas);
  canvas.set_world_space(true);
  terrain_->draw(canvas, seconds_);

  // Objects are culled by their position alone, so the view is widened by 256 px; otherwise a tall
  // picture would vanish while part of it was still on screen.
  const Rect view = canvas.view_rect().grown(256.0);
  // Pictures from the previous draw are released together with the list entries that refer to
  // them. Clearing keep_alive_ between filling and drawing the list would leave those entries
  // dangling.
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
    // Each record's own start frame shifts the shared clock, so equal props need not move in step.
    const int frame = (d.frame + static_cast<int>(std::floor(seconds_ * a->fps))) % n;
    SpriteDraw how;
    if (d.type == "bush") how.offset = Vec2(0, -28);
    if (d.type == "rock") how.offset = Vec2(0, -14);
    // Only decoration in the object layer is sorted with units and buildings; the rest is painted
    // at once and so lies below everything in the list.
    if (d.in_object_layer) {
      list_.add_frame(p.y, *set, a->frames[static_cast<size_t>(frame)], p, how);
    } else {
      set->draw_frame(canvas, a->frames[static_cast<size_t>(frame)], p, how);
    }
  }

  draw_ruins(canvas, view);
  draw_missiles(canvas, view, true);

  drawn_ = 0;
  drawn_stumps_ = 0;
  for (const auto& stump : match_.stumps) {
    if (stump && view.contains(stump->pos)) add_stump(*stump);
  }
  for (const auto& item : match_.entities) {
    const Entity* e = item.value.get();
    if (e == nullptr || e->dead || is_hidden(*e)) continue;
    if (!view.contains(e->pos)) continue;
    auto it = looks_.find(e->id);
    // An entity created after the last frame() has no Look yet. It gets a default one here, so a
    // new unit appears as the plain figure until frame() loads its set.
    if (it == looks_.end()) it = looks_.try_emplace(e->id).first;
    Look& look = it->second;
    if (e->is_unit()) {
      add_unit(static_cast<const Unit&>(*e), look);
    } else if (e->is_building()) {
      add_building(static_cast<const Building&>(*e), look);
    } else if (e->is_resource()) {
      add_node(static_cast<const ResourceNode&>(*e), look);
    }
    ++drawn_;
  }
  // Everything queued so far is painted here, while keep_alive_ still holds the pictures.
  list_.draw(canvas);

  // Effects and missiles above the objects, then the clouds.
  effects_.draw(canvas, view, [this](Vec2 p) { return shown_at(p); });
  draw_missiles(canvas, view, false);
  for (const CloudRecord& c : clouds_) {
    Picture pic = Art::assets() != nullptr
                      ? Art::assets()->load_image(strf("assets/environment/props/clouds_0%d.png", c.texture))
                      : nullptr;
    if (!pic) continue;
    Rect dst(c.pos.x - pic->width() / 2.0, c.pos.y - pic->height() / 2.0, pic->width(), pic->height());
    if (!dst.intersects(view)) continue;
    canvas.draw_image(*pic, Rect(0, 0, pic->width(), pic->height()), dst, Color::rgba(255, 255, 255, alpha_of(CLOUD_ALPHA)));
  }
  // Back to screen space, so that the night shade below covers the canvas whatever the camera
  // shows.
  canvas.set_world_space(false);

  // Night: dims the whole world picture by how far the tint is from white.
  const double light = (night.r + night.g + night.b) / (3.0 * 255.0);
  // Only the average of the three channels counts, not the hue: a night tint of 128, 128, 160
  // gives a light of about 0.544 and a shade alpha of 116.
  if (light < 1.0) {
    Color shade = kNightShade;
    shade.a = alpha_of(1.0 - light);
    Vec2 size = canvas.size();
    canvas.fill_rect(Rect(0, 0, size.x, size.y), shade);
  }
}

}  // namespace ewt
