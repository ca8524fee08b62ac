/*
 * Builds a match from a fixed seed, spawns units and buildings around the camera's starting point
 * and poses them, then lets a caller run time and take pictures. The constructor does all the
 * posing: match first, then the view built on it, then the layout. After that step() moves match
 * and view forward together in fixed ticks, and shot() draws the present state without moving
 * time. Spawned units are remembered by id, not by pointer, and looked up in the match again when
 * needed.
 */
#include "world/skirmish_showcase.h"

#include <cmath>

#include "platform/canvas.h"
#include "platform/image.h"
#include "sim/building.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "world/world_view.h"

namespace ewt {

namespace {

constexpr const char* kKinds[] = {"pawn", "warrior", "archer", "monk", "lancer", "king", "raider", "siege"};

}  // namespace

// centre_ is read after enter_scene(), and both layouts measure their positions from it, so it
// must be set before they run. The 3 or 7 passed to setup fits the clan numbers they spawn for: 0
// to 3 and 0 to 7. The closing frame of zero seconds comes after the layout, so the view has met
// the new entities before the first draw.
SkirmishShowcase::SkirmishShowcase(Assets& assets, const MatchHooks& hooks, Layout layout, Vec2 screen) {
  Defs::LOCAL = 0;
  SetupChoices choices;
  choices.enemy_faction = layout == Layout::Battle ? "mixed" : "human";
  choices.bandits = "medium";
  match.setup("skirmish", SEED, "medium", Value(), layout == Layout::Battle ? 3 : 7, choices, hooks);
  view_ = std::make_unique<WorldView>(match, assets);
  cam.take_state(match.cam);
  cam.screen_size = screen;
  cam.zoom = 1.0;
  cam.keyboard_pan = false;
  cam.enter_scene();
  centre_ = cam.position;
  if (layout == Layout::Battle) {
    lay_out_battle();
  } else {
    lay_out_colours();
  }
  cam.snap_to(centre_);
  view_->frame(0.0, cam);
}

// Defined here because the unique_ptr needs WorldView complete to delete it. The view goes first,
// while the match it was built on still exists.
SkirmishShowcase::~SkirmishShowcase() { view_.reset(); }

Vec2 SkirmishShowcase::free_spot(Vec2 want) const {
  const Cell c0 = WorldMap::cell_of(want);
  // Searches square rings outward, r = 0 being the wanted cell; the max test skips cells that a
  // smaller ring has tried. A free wanted cell keeps the exact point, any other gives its centre.
  // With nothing free within 5 cells, want itself comes back.
  for (int r = 0; r <= 5; ++r) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        const Cell c = c0 + Cell(dx, dy);
        if (match.map.walkable(c) && match.map.blocker_at(c) < 0) {
          return r == 0 ? want : WorldMap::cell_center(c);
        }
      }
    }
  }
  return want;
}

Cell SkirmishShowcase::free_site(Cell want, Cell size) const {
  for (int r = 0; r <= 8; ++r) {
    for (int dy = -r; dy <= r; ++dy) {
      for (int dx = -r; dx <= r; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        const Cell c = want + Cell(dx, dy);
        if (match.map.can_place(c, size)) return c;
      }
    }
  }
  // No room within 8 cells; place() recognises this by the negative x.
  return Cell(-1, -1);
}

void SkirmishShowcase::lay_out_battle() {
  // Two lines 420 px apart, humans (clan 0) on the left, goblins (clan 1) on
  // the right; each line holds every kind, the riders behind it.
  const Vec2 c = centre_;
  auto line = [&](int clan, double x, std::vector<EntityId>& ids) {
    for (size_t i = 0; i < std::size(kKinds); ++i) {
      const Vec2 at = free_spot(c + Vec2(x, -250.0 + 70.0 * static_cast<double>(i)));
      if (Unit* u = match.spawn_unit(clan, kKinds[i], at)) ids.push_back(u->id);
    }
    const double back = x < 0 ? x - 110.0 : x + 110.0;
    for (const char* kind : {"warrior", "lancer", "archer"}) {
      // The row follows the number of ids so far: with all eight foot units spawned, the riders
      // get 8 % 3 = 2, then 0, then 1, so y offsets 70, -150 and -40.
      const Vec2 at = free_spot(c + Vec2(back, -150.0 + 110.0 * static_cast<double>(ids.size() % 3)));
      if (Unit* u = match.spawn_unit(clan, kind, at)) {
        u->mount();
        ids.push_back(u->id);
      }
    }
  };
  line(0, -260.0, humans_);
  line(1, 260.0, goblins_);
  // The bandits' own kinds join the goblin side.
  for (int i = 0; i < 2; ++i) {
    const char* kind = i == 0 ? "goblin_torch" : "goblin_tnt";
    if (Unit* u = match.spawn_unit(Defs::GOBLINS, kind, free_spot(c + Vec2(420.0, -60.0 + 120.0 * i)))) {
      goblins_.push_back(u->id);
    }
  }
  // Clan 2 and 3 scouts, for their colours.
  if (Unit* u = match.spawn_unit(2, "warrior", free_spot(c + Vec2(-60.0, 290.0)))) humans_.push_back(u->id);
  if (Unit* u = match.spawn_unit(3, "warrior", free_spot(c + Vec2(60.0, 290.0)))) goblins_.push_back(u->id);

  // Buildings in view: a goblin war hut and a house of clan 0, both badly
  // damaged (their fire points burn), and a tower of clan 2 knocked down to
  // a ruin.
  auto place = [&](int clan, const char* kind, Vec2 near) -> Building* {
    const BuildingDef* def = Defs::building_def(kind);
    if (def == nullptr) return nullptr;
    // near marks the middle of the footprint's bottom row: a 3 x 2 building starts one cell left
    // of it and one above.
    const Cell site = free_site(WorldMap::cell_of(near) - Cell(def->w / 2, def->h - 1), Cell(def->w, def->h));
    return site.x >= 0 ? match.spawn_building(clan, kind, site, true) : nullptr;
  };
  if (Building* b = place(1, "barracks", c + Vec2(480.0, -190.0))) b->take_damage(b->max_hp * 0.7, nullptr);
  if (Building* b = place(0, "house", c + Vec2(-500.0, 140.0))) b->take_damage(b->max_hp * 0.85, nullptr);
  if (Building* b = place(2, "tower", c + Vec2(-330.0, 300.0))) match.on_killed(*b, nullptr);
  // What clan 0's buildings show: a site half supplied, a manned tower, a
  // barracks at work, a stable with horses and a watered field; the
  // veterans wear their ranks.
  if (Building* b = place(0, "house", c + Vec2(-620.0, -120.0))) {
    b->complete = false;
    b->progress = 0.2;
    b->hp = b->max_hp * 0.3;
    b->mat_in = b->mat_total * 0.5;
  }
  if (Building* b = place(0, "tower", c + Vec2(-520.0, -330.0))) {
    b->garrison.push_back(GarrisonEntry{"archer", 60.0, false});
    b->garrison.push_back(GarrisonEntry{"pawn", 30.0, false});
  }
  if (Building* b = place(0, "barracks", c + Vec2(-120.0, -420.0))) b->enter_unit("warrior", 20.0);
  if (Building* b = place(0, "stable", c + Vec2(140.0, -430.0))) {
    b->horses = 2;
    // horses was written directly, so the badge is brought up to date by hand.
    b->_update_badge();
  }
  if (Building* b = place(0, "farm", c + Vec2(-640.0, 330.0))) {
    b->growth = 0.7;
    b->water_level = 60.0;
  }
  // Entries 1 to 3 get ranks 1 to 3. The cast gives null for an id that is gone or is no unit.
  for (size_t i = 1; i < humans_.size() && i < 4; ++i) {
    if (auto* u = dynamic_cast<Unit*>(match.get_entity(humans_[i]))) {
      u->rank = static_cast<int>(i);
      u->apply_rank();
    }
  }
  // Two trees cut down near the castle, and a selection of each sort.
  int felled = 0;
  ResourceNode* tree_sel = nullptr;
  for (const auto& item : match.entities) {
    auto* r = dynamic_cast<ResourceNode*>(item.value.get());
    // Distances are compared squared, which saves a root: 900 px becomes 810000. The first two
    // trees that pass are emptied, the third is kept for selection.
    if (r == nullptr || r->dead || r->kind != "tree" || r->pos.distance_squared_to(c) > 900.0 * 900.0) continue;
    if (felled < 2) {
      r->harvest(r->amount);
      ++felled;
    } else if (tree_sel == nullptr) {
      tree_sel = r;
    }
  }
  if (tree_sel != nullptr) tree_sel->selected = true;
  for (const auto& item : match.buildings_by_id) {
    if (item.value != nullptr && item.value->owner_id == 0 && item.value->kind == "castle") item.value->selected = true;
  }
  if (!humans_.empty()) {
    if (Entity* e = match.get_entity(humans_[1])) e->selected = true;
  }
  match.end_frame();
}

void SkirmishShowcase::lay_out_colours() {
  // One column per clan: a warrior, an archer, a rider and a lancer on horseback.
  const Vec2 c = centre_;
  for (int clan = 0; clan < 8; ++clan) {
    // Columns run from -490 for clan 0 to 490 for clan 7, even about the centre. Ids of both
    // factions land in humans_, so shown(1) stays empty in this layout.
    const double x = -490.0 + 140.0 * clan;
    const char* kinds[] = {"warrior", "archer", "warrior", "lancer"};
    for (int i = 0; i < 4; ++i) {
      Unit* u = match.spawn_unit(clan, kinds[i], free_spot(c + Vec2(x, -200.0 + 120.0 * i)));
      if (u == nullptr) continue;
      if (i >= 2) u->mount();
      humans_.push_back(u->id);
    }
  }
}

void SkirmishShowcase::step(double seconds) {
  // Rounded to whole ticks: 0.5 s runs 30, and less than half a tick runs none. seconds_ counts
  // the ticks run, not the time asked for.
  const int ticks = static_cast<int>(std::lround(seconds / TICK));
  for (int i = 0; i < ticks; ++i) {
    match._tick(TICK);
    match.frame(TICK);
    view_->frame(TICK, cam);
    match.end_frame();
    seconds_ += TICK;
  }
}

bool SkirmishShowcase::shot(Canvas& canvas, Image& out) {
  canvas.clear(Color::rgba(0, 0, 0));
  cam.screen_size = canvas.size();
  view_->draw(canvas, cam);
  return canvas.read_pixels(Rect(0, 0, canvas.size().x, canvas.size().y), out);
}

}  // namespace ewt
