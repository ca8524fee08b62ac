/*
 * Stages game situations and saves pictures of them, and checks that the starts of the skirmish
 * maps are joined by land. Most runs are coroutines over one live match: start a skirmish, place
 * units or buildings, aim the camera, wait, take the picture and end the run with an exit code.
 * While a routine waits, the game goes on, and the match or an entity can be gone afterwards. So
 * the routines fetch run.match() again after waits and carry entity ids, not pointers, across
 * them. The map check needs no match: it generates each map directly and sends the pathfinder
 * between its starts.
 */
#include "runner/scenarios_shots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/format.h"
#include "core/text_codec.h"
#include "core/value.h"
#include "platform/app.h"
#include "platform/image.h"
#include "runner/run.h"
#include "runner/tester.h"
#include "runner/scenario_kit.h"
#include "sim/map/world_map.h"
#include "session/session.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/match_hooks.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "core/pmath.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "world/camera_rig.h"
#include "world/fog.h"
#include "world/minimap_picture.h"

namespace ewt {

bool land_path_reaches(WorldMap& map, Cell from, Cell to) {
  // The start is moved to its nearest walkable cell only to learn whether there is any ground to
  // start from; the path search below still gets the centre of `from` itself.
  const Cell a = map.nearest_walkable(from);
  if (!map.walkable(a)) return false;
  Cell b = to;
  // The goal is clamped into the map first, because an offset added to a start can lie past the
  // edge. On a map 60 cells wide, x = 61 becomes 59. The inner max keeps the upper bound at 0 or
  // more, since std::clamp needs low <= high.
  b.x = std::clamp(b.x, 0, std::max(0, map.W - 1));
  b.y = std::clamp(b.y, 0, std::max(0, map.H - 1));
  // The second argument makes the search prefer cells toward the start. `b` must be the cell at
  // which find_path ends for the same solid goal, or a good path would fail the comparison below.
  if (!map.walkable(b)) b = map.nearest_walkable(b, a);
  if (!map.walkable(b)) return false;
  const std::vector<Vec2> path = map.find_path(WorldMap::cell_center(from), WorldMap::cell_center(to));
  // A path that isn't empty proves little, since the pathfinder can return one that stops short.
  // Only the cell of its last point shows that the goal was reached.
  return !path.empty() && WorldMap::cell_of(path.back()) == b;
}

bool starts_connected(WorldMap& map) {
  // With this check first, base_cells[0] to base_cells[3] exist for the loop. A map with three
  // starts fails here without a path search.
  if (map.base_cells.size() < 4) return false;
  const Cell door{2, 4};
  // Testing from start 0 alone is enough to show that the four are connected: if 0 reaches 1, 2
  // and 3, a walk between 1 and 3 can go by way of 0.
  for (size_t i = 1; i <= 3; ++i) {
    if (!land_path_reaches(map, map.base_cells[0] + door, map.base_cells[i] + door)) return false;
  }
  return true;
}

std::string map_line(bool ok, const std::string& size, const std::string& name, const std::vector<Cell>& starts) {
  Value list{Array()};
  for (Cell c : starts) list.push(Value(c));
  // "ok" carries two extra spaces to match the width of "FAIL", and size and name are padded to 6
  // and 18 characters, so the lines stand in columns. Longer names aren't cut; they push the rest
  // to the right.
  return strf("%s %-6s %-18s starts %s", ok ? "ok  " : "FAIL", size.c_str(), name.c_str(),
              TextCodec::encode(list).c_str());
}

// Leaves `out` untouched whenever it returns false. A null text, meaning the variable isn't set,
// is refused without a warning, so a caller that wants to stay quiet about it should test for null
// first, as select_shot does.
bool parse_hud_scale(const char* text, double* out, std::string* warning) {
  if (text == nullptr) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // The whole text has to be a number: `end` must have moved and must stand on the terminator.
  // "1.5" passes, "1.5x" stops at the x, and "" never moves. strtod also accepts "inf" and "nan",
  // which isfinite turns away.
  const bool number = *text != '\0' && end != text && *end == '\0' && std::isfinite(v);
  // 0 is a separate case outside the range, so 0.3 is refused though 0 is accepted. Both ends
  // count: 0.5 and 3 pass.
  if (!number || !(v == 0.0 || (v >= 0.5 && v <= 3.0))) {
    if (warning != nullptr) *warning = strf("HUD_SCALE \"%s\" is neither 0 (automatic) nor 0.5 to 3: unchanged", text);
    return false;
  }
  *out = v;
  return true;
}

namespace {


// ---------------------------------------------------------------- shared steps

// The first cell of rings a..b around `around` where a footprint fits.
std::optional<Cell> ring_search(const WorldMap& map, Cell around, Cell size, int a, int b) {
  // Walks outward, so the result lies on the smallest ring that has a fit among the cells tried.
  // 24 steps of 0.26 radians make 6.24, just under a full turn. At r = 4, k = 0 gives the offset
  // (4, 0) and k = 6 gives (0, 4). At r = 13 neighbouring tries are about 3.4 cells apart, so an
  // outer ring is sampled and a free cell between two tries can be missed.
  for (int r = a; r <= b; ++r) {
    for (int k = 0; k < 24; ++k) {
      const double ang = 0.26 * k;
      const Cell c{around.x + static_cast<int>(pmath::round_half_away(pmath::cos(ang) * r)),
                   around.y + static_cast<int>(pmath::round_half_away(pmath::sin(ang) * r))};
      if (map.can_place(c, size)) return c;
    }
  }
  return std::nullopt;
}

void select(Match* m, const std::vector<Entity*>& list) {
  // Without controls the selection silently stays as it is; the picture is still taken.
  if (Controls* c = scenkit::controls(m)) c->set_selection(list);
}

void look_at(Run& run, Vec2 at, std::optional<double> zoom = std::nullopt) {
  if (CameraRig* cam = run.camera()) {
    // The zoom is set before the snap, so the camera is placed with the zoom the picture will
    // have. Without a zoom argument the last one stays in force, which is why later steps pass 1.0
    // after a close-up.
    if (zoom) cam->zoom = *zoom;
    cam->snap_to(at);
  }
}

Value order_for(const std::string& type, const std::vector<EntityId>& ids) { return Command::with_ids(type, 0, ids); }

// A picture of part of the window, once the frame is drawn.
Routine region_shot(Run& run, const std::string& folder, const std::string& name, Rect area) {
  // No folder means no picture, but the run still goes through its steps and prints its lines.
  if (folder.empty()) co_return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // The flag is shared with the callback, which holds its own reference. If this coroutine is
  // destroyed while the picture is pending, the callback still writes to living memory. `path` is
  // copied into it for the same reason.
  auto done = std::make_shared<bool>(false);
  const std::string path = (std::filesystem::path(folder) / (name + ".png")).string();
  run.app().request_screenshot(path, area, [done, path](bool ok, std::string reason) {
    *done = true;
    if (!ok) Console::warn("picture %s not saved: %s", path.c_str(), reason.c_str());
  });
  while (!*done) co_await run.scope().next_frame();
}

Routine drawn_shot(Run& run, const std::string& folder, const std::string& name) {
  // One frame passes first, so that a selection or camera move made just before is drawn before
  // the picture is asked for.
  co_await run.scope().next_frame();
  co_await run.shot(folder, name);
}

// True means that the run has already been ended with code 1 and the caller has only to return.
bool no_match(Run& run, Match* m) {
  if (m != nullptr) return false;
  Tester::line("FAIL no skirmish started");
  run.end(1);
  return true;
}

// ---------------------------------------------------------------- stable

Routine stable_shots(Run& run, std::string folder) {
  run.session().start_skirmish("easy", 77);
  co_await run.scope().wait(0.5);
  Match* m = run.match();
  if (no_match(run, m)) co_return;
  m->ais.clear();
  ResourceBundle& res = m->players[0].res;
  res.set("wood", 900);
  res.set("gold", 600);
  res.set("food", 600);
  res.set("water", 300);
  Building* castle = scenkit::castle_of(*m, 0);
  // The site is looked for on rings 4 to 13 around the castle. A missing castle and a full
  // neighbourhood both come out as an empty `site`, and so as one message below.
  const std::optional<Cell> site =
      castle != nullptr ? ring_search(m->map, WorldMap::cell_of(castle->pos), Cell{3, 2}, 4, 13) : std::nullopt;
  Building* stable = site ? m->spawn_building(0, "stable", *site, true) : nullptr;
  if (stable == nullptr) {
    Tester::line("stable-shots: no site for a stable beside the castle");
    run.end(0);
    co_return;
  }
  const EntityId stable_id = stable->id;
  // Four horses for the four units spawned below, three warriors and a monk, and for the four
  // recruit commands. The badge is refreshed by hand because the count is written straight into
  // the field.
  stable->horses = 4;
  stable->_update_badge();
  const Vec2 door = stable->door();
  for (int i = 0; i < 3; ++i) m->spawn_unit(0, "warrior", door + Vec2(-120.0 + 50.0 * i, 140.0));
  m->spawn_unit(0, "monk", door + Vec2(40.0, 140.0));
  look_at(run, stable->pos + Vec2(0.0, 40.0), 1.1);
  select(m, {stable});
  co_await run.scope().wait(0.4);
  co_await drawn_shot(run, folder, "stable");
  m = run.match();
  if (m == nullptr) co_return;
  for (int i = 0; i < 4; ++i) {
    Value cmd = Command::make("recruit", 0);
    cmd.set("target", Value(stable_id));
    // "any" leaves the choice of unit open, so the same command can be sent four times without
    // naming who is to ride.
    cmd.set("walker", Value("any"));
    m->issue_command(cmd);
  }
  co_await run.scope().wait(0.2);
  run.speed(3.0, 16);
  co_await run.scope().wait(30.0);
  run.speed(1.0, 8);
  m = run.match();
  if (m == nullptr) co_return;
  std::vector<EntityId> riders;
  std::string kinds;
  for (auto item : m->units_by_id) {
    const Unit* u = item.value;
    if (u == nullptr || u->dead || !u->mounted) continue;
    // Ids are collected, not pointers, because this list is used again after several waits, when a
    // rider may have died.
    riders.push_back(u->id);
    kinds += (kinds.empty() ? "" : ", ") + u->kind;
  }
  Entity* st = m->get_entity(stable_id);
  auto* stable_now = st != nullptr && st->is_building() ? static_cast<Building*>(st) : nullptr;
  Tester::line("mounted riders: %zu (%s), horses left: %lld", riders.size(), kinds.c_str(),
               static_cast<long long>(stable_now != nullptr ? stable_now->horses : 0));
  // Looks everything up again at each call, so it can be used after any wait. It gives null when
  // the match is gone, when nobody is mounted, or when the first rider is dead; it doesn't go on
  // to the second.
  auto first_rider = [&]() -> Entity* {
    Match* mm = run.match();
    if (mm == nullptr || riders.empty()) return nullptr;
    Entity* e = mm->get_entity(riders.front());
    return e != nullptr && !e->dead ? e : nullptr;
  };
  if (Entity* r = first_rider()) {
    std::vector<Entity*> list;
    for (EntityId id : riders) {
      if (Entity* e = m->get_entity(id)) list.push_back(e);
    }
    select(m, list);
    Value cmd = order_for("move", riders);
    // The riders are sent 300 to the right while the camera aims 150 along that way, so the group
    // is caught on the move.
    cmd.set("pos", Value(r->pos + Vec2(300.0, 0.0)));
    m->issue_command(cmd);
    look_at(run, r->pos + Vec2(150.0, -20.0));
  }
  co_await run.scope().wait(0.8);
  co_await drawn_shot(run, folder, "riders");
  if (Entity* r = first_rider()) {
    look_at(run, r->pos + Vec2(0.0, -40.0), 2.2);
    co_await run.scope().wait(0.5);
    co_await drawn_shot(run, folder, "riders_close");
    m = run.match();
    if (m == nullptr) co_return;
    m->issue_command(order_for("stop", riders));
    co_await run.scope().wait(0.6);
    if (Entity* again = first_rider()) look_at(run, again->pos + Vec2(0.0, -40.0));
    co_await run.scope().wait(0.3);
    co_await drawn_shot(run, folder, "riders_still");
  }
  m = run.match();
  if (m == nullptr) co_return;
  st = m->get_entity(stable_id);
  if (st == nullptr || st->dead) {
    Tester::line("stable-shots: the stable is gone, no rally picture");
    run.end(0);
    co_return;
  }
  // Goes back to zoom 1.0 after the 2.2 of the close-up, to leave room for both buildings.
  look_at(run, st->pos, 1.0);
  const std::optional<Cell> site2 = ring_search(m->map, WorldMap::cell_of(st->pos), Cell{3, 2}, 4, 13);
  Building* barracks = site2 ? m->spawn_building(0, "barracks", *site2, true) : nullptr;
  if (barracks == nullptr) {
    Tester::line("stable-shots: no site for a barracks beside the stable");
    run.end(0);
    co_return;
  }
  const EntityId barracks_id = barracks->id;
  select(m, {barracks});
  // The rally point is put 60 above the stable's position, not given as a building. The check on
  // rally_res below then shows whether set_rally recognised the stable under that point.
  if (Controls* c = scenkit::controls(m)) c->set_rally(st->pos + Vec2(0.0, -60.0));
  look_at(run, (st->pos + barracks->pos) / 2.0);
  co_await run.scope().wait(0.6);
  m = run.match();
  if (m == nullptr) co_return;
  Entity* b = m->get_entity(barracks_id);
  const bool linked = b != nullptr && b->is_building() && static_cast<Building*>(b)->rally_res == stable_id;
  Tester::line("rally linked to stable: %s", linked ? "true" : "false");
  co_await drawn_shot(run, folder, "rally");
  run.end(0);
}

// ---------------------------------------------------------------- objectives

Routine objectives_shots(Run& run, std::string folder) {
  run.session().start_skirmish("easy", 77);
  co_await run.scope().wait(0.6);
  Match* m = run.match();
  if (no_match(run, m)) co_return;
  m->ais.clear();
  const std::vector<ObjectiveItem> rows = {{"wood", "Gather 150 wood", true}, {"barracks", "Build a Barracks", false}};
  auto* hud = dynamic_cast<Hud*>(m->hud.get());
  if (hud == nullptr) {
    Tester::line("objectives-shots: the match has no HUD");
    run.end(0);
    co_return;
  }
  hud->set_objectives("Rerav or Urirarozu", rows);
  co_await run.scope().wait(0.3);
  co_await region_shot(run, folder, "obj_open", Rect(0, 0, 640, 300));
  m = run.match();
  hud = m != nullptr ? dynamic_cast<Hud*>(m->hud.get()) : nullptr;
  if (hud == nullptr) co_return;
  // The flag changes before the same rows are set again, so the two pictures differ in the open
  // state and not in content.
  hud->objectives_open = false;
  hud->set_objectives("Rerav or Urirarozu", rows);
  co_await run.scope().wait(0.3);
  co_await region_shot(run, folder, "obj_closed", Rect(0, 0, 640, 300));
  run.end(0);
}

// ---------------------------------------------------------------- rally

Routine rally_shot(Run& run, std::string folder) {
  run.session().sandbox_next = true;
  run.session().start_skirmish("easy", 4242, 1);
  co_await run.two_frames();
  Match* m = run.match();
  if (no_match(run, m)) co_return;
  m->ais.clear();
  Building* house = nullptr;
  for (auto item : m->buildings_by_id) {
    if (item.value != nullptr && !item.value->dead && item.value->owner_id == 0 && item.value->kind == "house") {
      house = item.value;
      break;
    }
  }
  if (house == nullptr) {
    Tester::line("rally-shot: clan 0 has no house, no rally picture");
  } else {
    // The id and the position are copied before the first wait; `house` itself isn't used after
    // it. The rally point lies 260 to the right, so aiming the camera 130 to the right centres the
    // line horizontally.
    const EntityId house_id = house->id;
    const Vec2 at = house->pos;
    Value cmd = Command::make("rally", 0);
    cmd.set("target", Value(house_id));
    cmd.set("pos", Value(at + Vec2(260.0, 140.0)));
    m->issue_command(cmd);
    co_await run.scope().next_frame();
    m = run.match();
    if (m == nullptr) co_return;
    if (Entity* h = m->get_entity(house_id)) select(m, {h});
    look_at(run, at + Vec2(130.0, 0.0));
    co_await run.scope().wait(1.0);
    co_await drawn_shot(run, folder, "rally");
  }
  m = run.match();
  if (m == nullptr) co_return;
  Building* castle = scenkit::castle_of(*m, 0);
  if (castle == nullptr) {
    Tester::line("rally-shot: clan 0 has no castle, no ring picture");
  } else {
    select(m, {castle});
    look_at(run, castle->pos + Vec2(0.0, -60.0));
    co_await run.scope().wait(0.6);
    co_await drawn_shot(run, folder, "castle_ring");
  }
  run.end(0);
}

// ---------------------------------------------------------------- selections

template <class Table>
Entity* nearest_in(const Table& table, Vec2 to, bool (*fits)(const Entity&)) {
  Entity* best = nullptr;
  double best_d = std::numeric_limits<double>::infinity();
  for (auto item : table) {
    Entity* e = item.value;
    if (e == nullptr || e->dead || !fits(*e)) continue;
    const double d = e->pos.distance_squared_to(to);
    if (d < best_d) {
      best_d = d;
      best = e;
    }
  }
  return best;
}

Routine select_shot(Run& run, std::string folder) {
  run.session().start_skirmish("easy", 4242, 1);
  co_await run.two_frames();
  Match* m = run.match();
  if (no_match(run, m)) co_return;
  scenkit::quiet(*m);
  if (const char* text = std::getenv("HUD_SCALE")) {
    double v = 0.0;
    std::string warning;
    if (parse_hud_scale(text, &v, &warning)) {
      // The size is stored before the signal goes out, so a listener that reads the session finds
      // the new value.
      run.session().ui_size = v;
      run.session().ui_size_changed.emit();
    } else {
      Console::warn("%s", warning.c_str());
    }
  }
  struct Pick {
    std::string name;
    std::vector<Entity*> list;
    Vec2 at;
  };
  // Steps 0 to 3 are clan 0's units, its castle, the nearest tree and the nearest sheep. The match
  // and castle are looked up anew in each round because the picture at the end of a round waits. A
  // step without a target prints a line and the next one still runs.
  for (int step = 0; step < 4; ++step) {
    m = run.match();
    if (m == nullptr) co_return;
    Building* castle = scenkit::castle_of(*m, 0);
    Pick pick;
    if (step == 0) {
      pick.name = "sel_peasants";
      // Takes every living unit of clan 0 whatever its kind; the camera goes to the first one, not
      // to the middle of the group.
      for (auto item : m->units_by_id) {
        if (item.value != nullptr && !item.value->dead && item.value->owner_id == 0) pick.list.push_back(item.value);
      }
      if (!pick.list.empty()) pick.at = pick.list.front()->pos;
    } else if (castle == nullptr) {
      Tester::line("select-shot: clan 0 has no castle, no picture %s", step == 1 ? "sel_castle" : step == 2 ? "sel_tree" : "sel_sheep");
      continue;
    } else if (step == 1) {
      pick = {"sel_castle", {castle}, castle->pos + Vec2(0.0, -80.0)};
    } else if (step == 2) {
      std::vector<Entity*> trees;
      Entity* tree = nullptr;
      double best = std::numeric_limits<double>::infinity();
      for (auto [id, e] : m->entities) {
        if (!e || e->dead || !e->is_resource()) continue;
        auto* node = dynamic_cast<ResourceNode*>(e.get());
        if (node == nullptr || node->res != "wood") continue;
        const double d = e->pos.distance_squared_to(castle->pos);
        if (d < best) {
          best = d;
          tree = e.get();
        }
      }
      pick.name = "sel_tree";
      if (tree != nullptr) pick = {"sel_tree", {tree}, tree->pos};
    } else {
      Entity* animal = nearest_in(m->sheep_by_id, castle->pos, [](const Entity&) { return true; });
      pick.name = "sel_sheep";
      if (animal != nullptr) pick = {"sel_sheep", {animal}, animal->pos};
    }
    if (pick.list.empty()) {
      Tester::line("select-shot: nothing to select for %s", pick.name.c_str());
      continue;
    }
    select(m, pick.list);
    look_at(run, pick.at);
    co_await run.scope().wait(0.5);
    co_await drawn_shot(run, folder, pick.name);
  }
  run.end(0);
}

// ---------------------------------------------------------------- overview

Routine map_overview(Run& run, std::string folder) {
  for (const char* size : {"small", "medium", "large"}) {
    for (int k = 0; k < 5; ++k) {
      Session& session = run.session();
      // The map is chosen through last_map, so both fields are filled in before start_skirmish is
      // called.
      session.last_map.size = size;
      session.last_map.index = k;
      session.start_skirmish("easy", 100 + k, 3, true);
      co_await run.two_frames();
      Match* m = run.match();  // this start's match; the previous one is gone
      if (no_match(run, m)) co_return;
      scenkit::quiet(*m);
      const Vec2 w = m->map.world_size();
      if (auto* fog = dynamic_cast<Fog*>(m->fog.get())) {
        // W + H is longer than the map's diagonal counted in cells, so a watch from the centre
        // with that reach takes in the corners too.
        fog->add_watched(w / 2.0, static_cast<double>(m->map.W + m->map.H));
      }
      if (auto* hud = dynamic_cast<Hud*>(m->hud.get()); hud != nullptr && hud->root) hud->root->visible = false;
      if (CameraRig* cam = run.camera()) {
        const Vec2 v = cam->screen_size;
        // The bounds get a margin of one whole map on each side before the camera moves. At the
        // zoom below the view is usually larger than the map along one axis, which bounds as tight
        // as the map would leave no room for.
        cam->bounds = Rect(-w.x, -w.y, 3.0 * w.x, 3.0 * w.y);
        // The smaller ratio makes the whole map fit. A world of 4000 by 2000 on a screen of 1000
        // by 800 gives 0.25 and 0.4; with 0.4 the width would run off the screen.
        cam->zoom = std::min(v.x / w.x, v.y / w.y);
        cam->snap_to(w / 2.0);
      }
      co_await run.scope().wait(0.8);
      co_await drawn_shot(run, folder, strf("map_%s_%d", size, k));
      m = run.match();
      if (m == nullptr) co_return;
      const Cell you = m->map.base_cells.empty() ? Cell{0, 0} : m->map.base_cells[0];
      Tester::line("shot %s %d %s %s you at %s", size, k, m->map_name.c_str(), m->map.style.c_str(),
                   TextCodec::encode(Value(you)).c_str());
    }
  }
  run.end(0);
}

// ---------------------------------------------------------------- map pictures

Routine map_shots(Run& run, std::string folder) {
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
  }
  int failed = 0;
  for (const WorldMap::NamedMap& entry : WorldMap::MAPS) {
    for (int start_seed = 1; start_seed <= 3; ++start_seed) {
      auto map = std::make_unique<WorldMap>();
      map->generate(entry.seed, "skirmish", entry.size, true, entry.style, start_seed);
      // One picture per map, from start seed 1, while the land check below runs for all three
      // seeds, with or without a folder.
      if (start_seed == 1 && !folder.empty()) {
        Image picture = MinimapPicture::build(*map);
        for (size_t i = 0; i < map->base_cells.size(); ++i) {
          const Cell c = map->base_cells[i];
          // Cells serve directly as pixels here, so the marks have to be drawn before the
          // enlargement. A 5 by 3 mark ends up 15 by 9. Start 0 is white and the others are red.
          picture.fill_rect(c.x, c.y, 5, 3, i == 0 ? Color{255, 255, 255, 255} : Color{230, 40, 40, 255});
        }
        const Image big = picture.resized(picture.width() * 3, picture.height() * 3, false);
        // Size and style are printed with an explicit length because their data needn't end in a
        // zero byte.
        const std::string path = strf("%s/map_%.*s_%.*s.png", folder.c_str(), static_cast<int>(entry.size.size()),
                                      entry.size.data(), static_cast<int>(entry.style.size()), entry.style.data());
        std::string reason;
        if (!big.save_png(path, reason)) Console::warn("picture %s not saved: %s", path.c_str(), reason.c_str());
      }
      const bool ok = starts_connected(*map);
      if (!ok) ++failed;
      Tester::line("%s", map_line(ok, std::string(entry.size), std::string(entry.name), map->base_cells).c_str());
    }
  }
  if (failed == 0) {
    Tester::line("MAP SHOTS OK");
  } else {
    Tester::line("MAP SHOTS FAILED: %d", failed);
  }
  run.end(0);
  // Nothing above waits, so this statement is what makes the function a coroutine. Without it
  // there would be no Routine to return.
  co_return;
}

// The returned lambda outlives this call, so it holds its own copy of `sw`. The folder is passed
// on by value, which puts it in the coroutine's frame, where it lasts through every wait.
Tester::Scenario with_folder(const std::string& sw, Routine (*fn)(Run&, std::string)) {
  return [sw, fn](Run& run) { return fn(run, Tester::value_after(run.args(), sw)); };
}

}  // namespace

void add_shots_scenarios() {
  // The switch is given twice: once as the name that starts the scenario and once as the word
  // whose following argument is the folder.
  Tester::add_scenario("--stable-shots", with_folder("--stable-shots", stable_shots));
  Tester::add_scenario("--objectives-shots", with_folder("--objectives-shots", objectives_shots));
  Tester::add_scenario("--rally-shot", with_folder("--rally-shot", rally_shot));
  Tester::add_scenario("--select-shot", with_folder("--select-shot", select_shot));
  Tester::add_scenario("--map-overview", with_folder("--map-overview", map_overview));
  Tester::add_scenario("--map-shots", with_folder("--map-shots", map_shots));
}

}  // namespace ewt
