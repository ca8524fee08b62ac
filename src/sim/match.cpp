// The match itself: set-up by mode (map, clans, bases, features, camps,
// the sandbox and stress layouts), the entity registry (spawning, lookup,
// taking entities out and freeing them at the end of the frame) and the
// state fingerprint. The services game objects use live beside it, one
// file per concern: match_queries.cpp, match_rewards.cpp, match_powers.cpp,
// match_population.cpp and match_combat.cpp; the commands in
// match_commands.cpp and the tick in match_tick.cpp.
#include "sim/match.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/format.h"
#include "sim/building.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

namespace {

NullPresenter& silent_presenter() {
  static NullPresenter p;
  return p;
}

std::string capitalised(const std::string& s) {
  std::string out = s;
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

bool is_decoration(const std::string& type) {
  return type == "bush" || type == "rock" || type == "water_rock" || type == "duck";
}

bool is_node_type(const std::string& type) {
  return type == "tree" || type == "gold" || type == "sheep" || type == "horse";
}

// Whole part toward zero for the fingerprint. A non-finite value counts 0 and
// a huge one is held within +-2^53, so the 64-bit sums can never overflow.
int64_t hash_real(double v) {
  constexpr double LIMIT = 9007199254740992.0;  // 2^53
  if (!std::isfinite(v)) return 0;
  v = std::clamp(v, -LIMIT, LIMIT);
  return static_cast<int64_t>(v);
}
int64_t hash_int(int64_t v) {
  constexpr int64_t LIMIT = int64_t{1} << 53;
  return std::clamp(v, -LIMIT, LIMIT);
}

}  // namespace

Match::Match() : presenter_(&silent_presenter()) {}
Match::~Match() = default;

void Match::set_presenter(Presenter* p) { presenter_ = p != nullptr ? p : &silent_presenter(); }

void Match::play_sfx(const std::string& sound, std::optional<Vec2> at) {
  if (at && !presenter_->can_hear(*at)) return;
  presenter_->play(sound, at);
}

// ---------------------------------------------------------------- set-up

void Match::setup(const std::string& match_mode, int64_t map_seed, const std::string& level, const Value& save,
                  int opponents, const SetupChoices& choices, const MatchHooks& hooks) {
  const bool has_save = save.is_dict() && save.size() > 0;
  hooks_ = hooks;
  save_slot = hooks.save_slot();

  // 1. Mode, seed, level and the number of opponents.
  mode = match_mode;
  seed_value = map_seed;
  ai_level = Defs::ai_level(level) != nullptr ? level : "medium";
  int64_t opp = opponents;
  if (has_save && save.get("ai_count").is_int()) opp = save.get_int("ai_count", opponents);
  ai_count = static_cast<int>(std::clamp<int64_t>(opp, 1, Defs::MAX_CLANS - 1));
  rng.seed(static_cast<uint64_t>(seed_value));

  const bool skirmish = mode == "skirmish";
  const bool tutorial = choices.session_mode == "tutorial";

  // 2. Map choice.
  if (has_save) {
    map_size = save.get_string("map_size", "medium");
    map_index = static_cast<int>(std::clamp<int64_t>(save.get_int("map_index", -1), -1, 1 << 20));
    random_starts = save.get_bool("random_starts", false);
  } else if (skirmish && !tutorial) {
    if (map_size.empty()) map_size = SetupChoices::map_for(ai_count + 1, choices.map_size);
    if (map_index < 0) map_index = static_cast<int>(((seed_value % 5) + 5) % 5);
    random_starts = true;
  }

  // 3. Bandits. An unknown level reads as "medium".
  if (has_save) {
    bandits = save.get_string("bandits", "medium");
  } else if (skirmish && !tutorial && bandits.empty()) {
    bandits = choices.bandits;
  }
  if (bandits.empty()) bandits = "medium";
  if (bandits != "off" && Defs::bandits(bandits) == nullptr) bandits = "medium";

  // 4. The map: a named one when the size has that index, else generated.
  if (const WorldMap::NamedMap* named = WorldMap::named_map(map_size, map_index)) {
    map_name = std::string(named->name);
    map.generate(named->seed, "skirmish", map_size, random_starts, named->style, seed_value);
  } else {
    map_name.clear();
    std::string size = SetupChoices::spots_for(map_size) > 0 ? map_size : "medium";
    map.generate(seed_value, mode == "mission1" ? "mission1" : "skirmish", size, random_starts);
  }

  // 5. Visuals: only the clouds are the rules' business (their draws).
  _add_clouds();

  // 6. Network game: the slots decide the clans and who plays them. The slots
  // were checked where they arrived (validate_net_setup); here they are only
  // held within the clan tables.
  const bool network = !net_slots.empty();
  if (network) {
    if (net_slots.size() > static_cast<size_t>(Defs::MAX_CLANS)) net_slots.resize(Defs::MAX_CLANS);
    ai_count = std::clamp(static_cast<int>(net_slots.size()) - 1, 1, Defs::MAX_CLANS - 1);
    humans.clear();
    for (size_t i = 0; i < net_slots.size(); ++i) {
      if (net_slots[i].human) humans.push_back(static_cast<int>(i));
    }
  }

  // 7. Clans and their factions.
  const int clans = skirmish ? 1 + ai_count : 2;
  const std::string foe = skirmish ? choices.enemy_faction : "human";
  players.clear();
  for (int p = 0; p < clans; ++p) {
    std::string faction = "human";
    if (network) {
      if (static_cast<size_t>(p) < net_slots.size()) faction = net_slots[static_cast<size_t>(p)].faction;
    } else if (p == 0) {
      if (skirmish) faction = choices.player_faction;
    } else if (foe == "goblin" || (foe == "mixed" && p % 2 == 1)) {
      faction = "goblin";
    }
    if (faction != "goblin") faction = "human";
    players.push_back(PlayerState::fresh(faction));
  }

  // 8. Population ceiling.
  if (skirmish) pop_limit = Defs::pop_limit(clans);

  // 9. Map features; a restored match takes only the decoration.
  _spawn_features(has_save);

  // 10. Camera bounds.
  Vec2 world = map.world_size();
  cam.bounds = Rect(0.0, 0.0, world.x, world.y);

  // 11. Bases and computer players.
  if (skirmish) {
    if (!has_save) {
      for (int p = 0; p < clans; ++p) {
        if (_has_start(p)) _start_base(p, map.base_cells[static_cast<size_t>(p)]);
      }
    }
    const auto* lvl = Defs::ai_level(ai_level);
    for (int p = 0; p < clans; ++p) {
      if (is_human(p)) continue;
      add_ai(p);
      if (has_save || lvl == nullptr || !_has_start(p)) continue;
      for (int i = 0; i < lvl->bonus; ++i) {
        spawn_unit(p, "warrior", _start_center(p) + Vec2(-80.0 + 60.0 * i, 200.0));
        players[static_cast<size_t>(p)].res.add("gold", 50);
      }
    }
    if (_has_start(Defs::LOCAL)) cam.snap_to(_start_center(Defs::LOCAL) + Vec2(160.0, 40.0));
  } else if (mode == "title") {
    if (_has_start(0)) {
      cam.snap_to(_start_center(0) + Vec2(160.0, 40.0));
      _start_base(0, map.base_cells[0]);
    }
  }

  // 12. Goblin camps and raids.
  horde = hooks.horde();
  horde->level = bandits;
  const bool camps_on = bandits != "off";
  horde->setup(*this, skirmish && camps_on, (skirmish || mode == "mission1") && camps_on, Defs::BANDIT_FIRST_RAID);

  // 13. Restore a save.
  if (has_save && hooks.restore) hooks.restore(*this, save);

  // 14. Lockstep.
  if (network) {
    lockstep = hooks.lockstep();
    lockstep->setup(*this, net_slots, net_epoch);
  }

  // 15. Fog.
  if (skirmish) {
    fog = hooks.fog();
    fog->setup(*this, has_save ? save.get("fog") : Value());
  }

  // 16. Input and HUD.
  if (mode != "title") {
    controls = hooks.controls();
    controls->setup(*this);
    hud = hooks.hud();
    hud->setup(*this);
    if (!map_name.empty() && !has_save) {
      presenter_->toast(strf("Map: %s (%s)", map_name.c_str(), capitalised(map_size).c_str()));
    }
  }

  // 17. Debug layouts (the session clears its one-shot flags).
  if (skirmish && !has_save) {
    if (choices.sandbox_next) setup_sandbox();
    if (choices.stress_next) setup_stress(choices.stress_scale);
  }

  // 18.
  recount_pop();
}

Vec2 Match::_start_center(int p) const { return map.cell_center(map.base_cells[static_cast<size_t>(p)]); }

void Match::_start_base(int p, Cell c) {
  Building* castle = spawn_building(p, "castle", c, true);
  if (castle == nullptr) return;
  const Vec2 door = castle->door();
  const bool parked = is_human(p) && mode != "title";
  for (int i = 0; i < Defs::START_PAWNS; ++i) {
    Unit* u = spawn_unit(p, "pawn", door + Vec2(-100.0 + 50.0 * i, 50.0));
    if (u == nullptr) continue;
    if (parked) {
      u->order_stop();
      continue;
    }
    // Three woodcutters and two shepherds, each to its nearest node.
    ResourceNode* r = nearest_resource(i < 3 ? "wood" : "food", u->pos, 1400.0);
    if (r != nullptr) u->order_gather(*r);
  }
}

void Match::_spawn_features(bool decor_only) {
  for (const MapFeature& f : map.features) {
    if (is_decoration(f.type)) {
      _decor(f.type, f.cell);
      continue;
    }
    if (decor_only) continue;
    if (is_node_type(f.type)) {
      int64_t variant = rng.randi();
      auto node = std::make_unique<ResourceNode>();
      EntityId nid = _new_id();
      if (node->setup(this, nid, f.type, f.cell, variant)) add_entity(std::move(node));
    } else if (f.type == "camp") {
      if (bandits != "off") spawn_camp(f.cell, f.tower);
    } else if (f.type == "field") {
      spawn_building(Defs::NEUTRAL, f.big ? "big_farm" : "farm", f.cell, true);
    }
  }
}

void Match::_decor(const std::string& type, Cell c) {
  // Whole-number draws, in this order: variant 1..4, offset x -16..16,
  // offset y -10..10, start frame 0..3.
  DecorRecord d;
  d.type = type;
  d.cell = c;
  d.variant = static_cast<int>(rng.randi_range(1, 4));
  int64_t ox = rng.randi_range(-16, 16);
  int64_t oy = rng.randi_range(-10, 10);
  d.offset = Vec2(static_cast<double>(ox), static_cast<double>(oy));
  d.frame = static_cast<int>(rng.randi_range(0, 3));
  d.in_object_layer = type == "bush" || type == "rock";
  decor.push_back(d);
}

void Match::_add_clouds() {
  // Real draws per cloud, in this order: x over the map's width, y over its
  // height, drift speed 8..18 px/s.
  const Vec2 world = map.world_size();
  clouds.clear();
  for (int i = 0; i < CLOUD_COUNT; ++i) {
    CloudRecord c;
    c.texture = (i % 8) + 1;
    double x = rng.randf() * world.x;
    double y = rng.randf() * world.y;
    c.pos = Vec2(x, y);
    c.speed = rng.randf_range(8.0, 18.0);
    clouds.push_back(c);
  }
}

void Match::spawn_camp(Cell c, bool with_tower) {
  Building* hut = spawn_building(Defs::GOBLINS, "goblin_house", c, true);
  if (hut == nullptr) return;
  if (with_tower) spawn_building(Defs::GOBLINS, "goblin_tower", c + Cell(3, -1), true);
  const Vec2 centre = map.cell_center(c + Cell(1, 2));
  const int guards = with_tower ? 4 : 3;
  for (int i = 0; i < guards; ++i) {
    // Whole-number offsets: x -90..90, then y 20..90.
    int64_t x = rng.randi_range(-90, 90);
    int64_t y = rng.randi_range(20, 90);
    Unit* u = spawn_unit(Defs::GOBLINS, i == 2 ? "goblin_tnt" : "goblin_torch",
                         centre + Vec2(static_cast<double>(x), static_cast<double>(y)));
    if (u == nullptr) continue;
    u->guard_pos = u->pos;
    u->home_camp = hut->id;
  }
}

void Match::setup_sandbox() {
  sandbox = true;
  if (players.size() < 2 || !_has_start(0) || !_has_start(1)) return;
  for (int p = 0; p < 2; ++p) {
    auto& ps = players[static_cast<size_t>(p)];
    for (const char* k : ResourceBundle::RESOURCES) ps.res.add(k, 2000);
    ps.honour += 300;
  }
  const Vec2 home = _start_center(0) + Vec2(160.0, 260.0);
  const Vec2 front = home + (_start_center(1) - home).normalized() * 620.0;

  const Cell start = map.base_cells[0];
  for (int r = 0; r < 8; ++r) {
    Cell c = start + Cell(-4 + r, 5);
    if (map.can_place(c, Cell(2, 2))) {
      spawn_building(0, "house", c, true);
      break;
    }
  }

  struct Squad {
    const char* kind;
    int count;
    bool veteran;
    bool mounted;
  };
  static constexpr std::array<Squad, 5> ARMY = {{{"warrior", 12, false, false},
                                                 {"warrior", 4, true, false},
                                                 {"archer", 8, false, false},
                                                 {"monk", 3, false, false},
                                                 {"lancer", 4, false, true}}};
  for (int side = 0; side < 2; ++side) {
    const Vec2 at = side == 0 ? home : front;
    int n = 0;
    for (const Squad& s : ARMY) {
      for (int j = 0; j < s.count; ++j, ++n) {
        Vec2 pt = at + Vec2((n % 8) * 46.0 - 160.0, (n / 8) * 52.0);
        Cell cc = map.nearest_walkable(map.cell_of(pt));
        Unit* u = spawn_unit(side, s.kind, map.cell_center(cc));
        if (u == nullptr) continue;
        if (s.veteran) u->add_xp(Defs::RANK_XP[2]);
        if (s.mounted) u->mount();
        u->guard_pos = u->pos;
      }
    }
  }
  cam.snap_to(home);
}

void Match::setup_stress(double scale) {
  ais.clear();
  if (horde) horde->next_raid = std::numeric_limits<double>::infinity();
  stress = true;
  // The counts scale at most tenfold; a scale that is not a number makes none.
  double s = scale >= 0.0 ? std::min(scale, 10.0) : 0.0;

  struct Squad {
    const char* kind;
    int count;
    bool mounted;
  };
  static constexpr std::array<Squad, 5> ARMY = {
      {{"warrior", 24, false}, {"archer", 10, false}, {"monk", 4, false}, {"lancer", 6, true}, {"siege", 2, false}}};
  stress_homes.clear();
  for (size_t p = 0; p < players.size(); ++p) {
    const int clan = static_cast<int>(p);
    if (!_has_start(clan)) {
      stress_homes.push_back(Vec2());
      continue;
    }
    const Vec2 home = _start_center(clan) + Vec2(160.0, 300.0);
    stress_homes.push_back(home);
    int n = 0;
    for (const Squad& q : ARMY) {
      const int count = static_cast<int>(std::round(q.count * s));  // halves away from zero
      for (int j = 0; j < count; ++j, ++n) {
        Vec2 pt = home + Vec2((n % 10) * 46.0 - 220.0, (n / 10) * 50.0);
        Cell cc = map.nearest_walkable(map.cell_of(pt));
        Unit* u = spawn_unit(clan, q.kind, map.cell_center(cc));
        if (u == nullptr) continue;
        if (q.mounted) u->mount();
        u->guard_pos = u->pos;
      }
    }
  }
  if (!stress_homes.empty() && _has_start(0)) cam.snap_to(stress_homes[0]);
}

// ---------------------------------------------------------------- registry

Unit* Match::spawn_unit(int p, const std::string& kind, Vec2 at) {
  constexpr double FAR = 1e9;
  if (!at.is_finite() || std::fabs(at.x) > FAR || std::fabs(at.y) > FAR) return nullptr;
  if (Defs::unit_def(kind, faction_of(p)) == nullptr) return nullptr;
  const Cell c = map.cell_of(at);
  const Cell w = map.nearest_walkable(c);
  if (!(w == c)) at = map.cell_center(w);
  auto u = std::make_unique<Unit>();
  Unit* raw = u.get();
  if (!u->setup(this, _new_id(), p, kind, at)) return nullptr;
  return add_entity(std::move(u)) != nullptr ? raw : nullptr;
}

Building* Match::spawn_building(int p, const std::string& kind, Cell c, bool built) {
  if (Defs::building_def(kind) == nullptr) return nullptr;
  auto b = std::make_unique<Building>();
  Building* raw = b.get();
  if (!b->setup(this, _new_id(), p, kind, c, built)) return nullptr;
  if (add_entity(std::move(b)) == nullptr) return nullptr;
  clear_footprint(*raw);
  recount_pop();
  return raw;
}

namespace {

bool in_area(Cell c, Cell at, Cell size) {
  return c.x >= at.x && c.y >= at.y && c.x < at.x + size.x && c.y < at.y + size.y;
}

// Whether the way a unit has left runs through the area. The way runs from
// cell to neighbouring cell; a diagonal step also brushes the two cells at
// its corner.
bool way_crosses(const Unit& u, Cell at, Cell size) {
  if (u.path_wait || u.path.empty() || !u.pos.is_finite()) return false;
  Cell from = WorldMap::cell_of(u.pos);
  for (size_t i = static_cast<size_t>(std::max(u.path_i, 0)); i < u.path.size(); ++i) {
    const Cell to = WorldMap::cell_of(u.path[i]);
    if (in_area(to, at, size) || in_area(Cell(from.x, to.y), at, size) || in_area(Cell(to.x, from.y), at, size)) {
      return true;
    }
    from = to;
  }
  return false;
}

}  // namespace

void Match::clear_footprint(const Building& b) {
  for (auto item : units_by_id) {
    Unit* u = item.value;
    if (u->dead || !u->pos.is_finite()) continue;
    const Cell at = WorldMap::cell_of(u->pos);
    if (in_area(at, b.cell, b.size)) {
      const Cell out = map.nearest_walkable(at);
      if (map.walkable(out)) u->pos = WorldMap::cell_center(out);
    }
    // A full search for every unit crossing a new site at once would stall
    // the tick (a house dropped in front of an army): the re-plans wait
    // their turn, a few per tick, while the units walk on. One that reaches
    // the site first plans again there by itself (see _follow_path).
    if (way_crosses(*u, b.cell, b.size)) replan_queue.push_back({u->id, b.cell, b.size});
  }
}

void Match::_replan_around_sites() {
  int budget = REPLANS_PER_TICK;
  while (budget > 0 && !replan_queue.empty() && path_budget_left()) {
    const Replan r = replan_queue.front();
    replan_queue.pop_front();
    Unit* const* slot = units_by_id.find(r.unit);
    if (slot == nullptr) continue;
    Unit* u = *slot;
    // Since queued the unit may have died, arrived, or taken a new way.
    if (u->dead || !way_crosses(*u, r.cell, r.size)) continue;
    u->_path_to(u->path.back());
    --budget;
  }
}

Entity* Match::add_entity(std::unique_ptr<Entity> e) {
  if (!e) return nullptr;
  const EntityId eid = e->id;
  Entity* raw = e.get();
  if (entities.contains(eid)) return nullptr;
  entities.insert(eid, std::move(e));
  if (raw->is_unit()) {
    units_by_id.insert(eid, static_cast<Unit*>(raw));
  } else if (raw->is_building()) {
    buildings_by_id.insert(eid, static_cast<Building*>(raw));
  } else if (raw->is_resource() && (raw->kind == "sheep" || raw->kind == "horse")) {
    sheep_by_id.insert(eid, static_cast<ResourceNode*>(raw));
  }
  return raw;
}

Entity* Match::get_entity(EntityId eid) const {
  const std::unique_ptr<Entity>* slot = entities.find(eid);
  if (slot == nullptr || !*slot || (*slot)->dead) return nullptr;
  return slot->get();
}

std::vector<Entity*> Match::actors() const {
  std::vector<Entity*> out;
  out.reserve(units_by_id.size() + buildings_by_id.size());
  for (auto item : units_by_id) out.push_back(item.value);
  for (auto item : buildings_by_id) out.push_back(item.value);
  return out;
}

bool Match::has_hero(int p) const {
  for (Entity* a : actors()) {
    if (a->dead || a->owner_id != p) continue;
    if (a->is_unit() && a->kind == "king") return true;
    if (a->is_building()) {
      for (const QueueEntry& q : static_cast<Building*>(a)->queue) {
        if (q.result == "king") return true;
      }
    }
  }
  return false;
}

std::string Match::faction_of(int p) const { return is_clan(p) ? players[static_cast<size_t>(p)].faction : "human"; }

bool Match::is_human(int p) const { return std::find(humans.begin(), humans.end(), p) != humans.end(); }

void Match::add_ai(int p) {
  std::unique_ptr<AiPlayerBase> ai = hooks_.ai();
  ai->setup(*this, p, ai_level);
  ais.push_back(std::move(ai));
}

// ---------------------------------------------------------------- leaving the match

void Match::_remove(Entity& e) {
  e.dead = true;
  const EntityId eid = e.id;
  std::unique_ptr<Entity>* slot = entities.find(eid);
  if (slot == nullptr || slot->get() != &e) return;  // not ours
  units_by_id.erase(eid);
  buildings_by_id.erase(eid);
  sheep_by_id.erase(eid);
  presenter_->forget(eid);
  if (controls) controls->forget(eid);
  _graveyard.push_back(std::move(*slot));
  entities.erase(eid);
}

void Match::remove_entity(EntityId eid) {
  Entity* e = get_entity(eid);
  if (e == nullptr) return;
  // Taken off the map too, so no blocker outlives its entity.
  if (e->is_building()) {
    static_cast<Building*>(e)->remove_from_map();
  } else if (e->is_resource() && (e->kind == "tree" || e->kind == "gold")) {
    map.clear_blocker(static_cast<ResourceNode*>(e)->cell);
  }
  _remove(*e);
  recount_pop();
}

void Match::end_frame() {
  _grid_live = false;  // the grid may point at what is freed now
  _graveyard.clear();
  entities.compact();
  units_by_id.compact();
  buildings_by_id.compact();
  sheep_by_id.compact();
}

// ---------------------------------------------------------------- fingerprint

int64_t Match::state_hash() const {
  constexpr int64_t M = 2147483647;
  int64_t h = 17;
  for (const auto& ps : players) {
    for (const char* k : ResourceBundle::RESOURCES) h = (h * 31 + hash_int(ps.res.get(k))) % M;
  }
  for (const Entity* a : actors()) {
    h = (h * 31 + hash_int(a->id)) % M;
    h = (h * 31 + hash_real(a->pos.x * 4.0) + hash_real(a->pos.y * 4.0) * 7) % M;
    h = (h * 31 + hash_real(a->hp * 4.0)) % M;
  }
  return h;
}

}  // namespace ewt
