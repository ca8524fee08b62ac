/*
 * Turns a match into one Value record and builds a match up again from such a record. capture()
 * makes the record and write() hands it to the shared SaveWriter; parse() and decode_payload()
 * bring it back and pass it through check(), which judges its overall shape. restore() then fills
 * a match that already has the right number of clans, using Restorer to clamp numbers and to drop
 * and count entity records it cannot use. Its order matters: clans come before entities, whose
 * checks look up owners and factions, and entities come before jobs, which refer to them by id.
 */
#include "sim/save/save_game.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "core/binary_codec.h"
#include "core/format.h"
#include "core/gzip.h"
#include "core/text_codec.h"
#include "core/user_files.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

namespace {

// ---------------------------------------------------------------- typed reads

bool is_number(const Value& v) { return v.is_int() || v.is_real(); }

// A finite number of the record, else def.
double finite(const Value& rec, std::string_view key, double def) {
  const Value& v = rec.get(key);
  if (!is_number(v)) return def;
  const double d = v.as_real(def);
  return std::isfinite(d) ? d : def;
}

// A number that may be infinite but not NaN, else def.
double number_or_inf(const Value& rec, std::string_view key, double def) {
  // Infinity passes here, unlike in finite(): the regrowth and raid clocks may hold it. NaN gives
  // def, because every comparison with it is false.
  const Value& v = rec.get(key);
  if (!is_number(v)) return def;
  const double d = v.as_real(def);
  return std::isnan(d) ? def : d;
}

int64_t int_in(const Value& rec, std::string_view key, int64_t def, int64_t lo, int64_t hi) {
  const Value& v = rec.get(key);
  // A number stored as a real gives def and is not rounded. Only a stored integer is clamped, def
  // is returned as it is; with limits 0 to 1000, a stored 5000 gives 1000.
  if (!v.is_int()) return def;
  return std::clamp(v.as_int(def), lo, hi);
}

Vec2 point_or(const Value& rec, std::string_view key, Vec2 def) {
  const Value& v = rec.get(key);
  if (!v.is_point()) return def;
  const Vec2 p = v.as_point(def);
  return p.is_finite() ? p : def;
}

// A plain value counts 0 and an empty list or record 1, so a record holding a list of numbers has
// depth 2.
int depth_of(const Value& v) {
  int deepest = 0;
  if (v.is_array()) {
    for (const Value& item : v.array()) deepest = std::max(deepest, depth_of(item));
    return deepest + 1;
  }
  if (v.is_dict()) {
    for (const auto& [k, item] : v.dict().entries()) deepest = std::max(deepest, depth_of(item));
    return deepest + 1;
  }
  return 0;
}

std::string capitalised(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

// The local clan plus the computer players: ai_count 3 means 4 clans, and a missing count means 2.
// The mission has 2 whatever ai_count says.
int expected_clans(const Value& data) {
  if (data.get_string("mode") == "mission1") return 2;
  return 1 + static_cast<int>(int_in(data, "ai_count", 1, 1, Defs::MAX_CLANS - 1));
}

// Goblins are accepted although they have no row in players. Neutral is accepted for buildings
// only. Other owners must index players, so with two clans only 0 and 1 pass.
bool valid_owner(const Match& m, int64_t owner, bool buildings) {
  if (owner == Defs::GOBLINS) return true;
  if (buildings && owner == Defs::NEUTRAL) return true;
  return owner >= 0 && owner < static_cast<int64_t>(m.players.size());
}

// ---------------------------------------------------------------- capture

Value queue_value(const std::vector<QueueEntry>& queue) {
  Array out;
  out.reserve(queue.size());
  for (const QueueEntry& q : queue) out.push_back(q.to_value());
  return Value(std::move(out));
}

// Units inside a building are stored without an id; kind, health and the mounted flag are all that
// is kept of them.
Value garrison_value(const std::vector<GarrisonEntry>& garrison) {
  Array out;
  out.reserve(garrison.size());
  for (const GarrisonEntry& g : garrison) {
    Value v;
    v.set("kind", Value(g.kind));
    v.set("hp", Value(g.hp));
    v.set("mounted", Value(g.mounted));
    out.push_back(std::move(v));
  }
  return Value(std::move(out));
}

// Picture, offsets, radius and blocker are not stored, because setup() works them out again from
// type, cell and variant. A horse's leader is not stored either, so a led horse comes back free. A
// new key here also has to be read in Restorer::resource().
Value resource_record(const ResourceNode& r) {
  Value v{Dict()};
  v.dict_mut().reserve(9);
  v.set("id", Value(r.id));
  v.set("type", Value(r.kind));
  v.set("cell", Value(r.cell));
  v.set("variant", Value(r.variant));
  v.set("amount", Value(r.amount));
  v.set("butchered", Value(r.butchered));
  v.set("pos", Value(r.pos));
  v.set("home", Value(r.home));
  v.set("unreachable", Value(r.unreachable));
  return v;
}

// Several keys are shorter than their fields: auto, wet, ripe and water stand for auto_pawns,
// wet_t, ripe_food and water_level. Restorer::building() reads these same spellings, so a change
// has to be made on both sides.
Value building_record(const Building& b) {
  Value v{Dict()};
  v.dict_mut().reserve(20);
  v.set("id", Value(b.id));
  v.set("kind", Value(b.kind));
  v.set("owner", Value(b.owner_id));
  v.set("cell", Value(b.cell));
  v.set("hp", Value(b.hp));
  v.set("complete", Value(b.complete));
  v.set("progress", Value(b.progress));
  v.set("flipped", Value(b.flipped));
  v.set("queue", queue_value(b.queue));
  v.set("pawn_orders", Value(b.pawn_orders));
  v.set("rally", Value(b.rally));
  v.set("rally_res", Value(b.rally_res));
  v.set("auto", Value(b.auto_pawns));
  v.set("wet", Value(b.wet_t));
  v.set("horses", Value(b.horses));
  v.set("growth", Value(b.growth));
  v.set("ripe", Value(b.ripe_food));
  v.set("water", Value(b.water_level));
  v.set("mat_in", Value(b.mat_in));
  v.set("garrison", garrison_value(b.garrison));
  return v;
}

// The job is kept as a word and some ids, not as a state in progress; Restorer::reissue() turns
// them into a fresh order after loading.
Value unit_record(const Unit& u) {
  Value v{Dict()};
  v.dict_mut().reserve(18);
  v.set("id", Value(u.id));
  v.set("kind", Value(u.kind));
  v.set("owner", Value(u.owner_id));
  v.set("pos", Value(u.pos));
  v.set("hp", Value(u.hp));
  v.set("res_kind", Value(u.res_kind));
  v.set("cargo", Value(u.cargo));
  v.set("job", Value(u.job));
  v.set("job_id", Value(u.job_id));
  v.set("res_target", Value(u.res_target));
  v.set("home_camp", Value(u.home_camp));
  v.set("guard", Value(u.guard_pos));
  v.set("build", Value(u.build_target));
  v.set("parked", Value(u.parked));
  v.set("mounted", Value(u.mounted));
  v.set("horse_hp", Value(u.horse_hp));
  v.set("xp", Value(u.xp));
  v.set("rank", Value(static_cast<int64_t>(u.rank)));
  return v;
}

// ---------------------------------------------------------------- restore

struct Restorer {
  Match& m;
  // The version of the record being read, not of the running program; building() uses it to fill
  // in what older records lack.
  int64_t version;
  std::set<EntityId> ids;
  int dropped = 0;
  EntityId largest = 1;

  // A fresh id of the record, or 0 for a missing, out-of-range or repeated one.
  EntityId claim_id(const Value& rec) {
    const Value& v = rec.get("id");
    if (!v.is_int()) return 0;
    const EntityId id = v.as_int();
    if (id < 2 || id > SaveGame::MAX_ID || ids.count(id) != 0 || m.entities.contains(id)) return 0;
    return id;
  }
  // Called only after add_entity() has accepted the entity, so a dropped record does not use up
  // its id for a later one. The largest id seen goes into next_id at the end of restore().
  void keep(EntityId id) {
    ids.insert(id);
    largest = std::max(largest, id);
  }

  void resource(const Value& rec) {
    const EntityId id = claim_id(rec);
    const std::string type = rec.get_string("type");
    const Value& cell_v = rec.get("cell");
    const bool known = type == "tree" || type == "gold" || type == "sheep" || type == "horse";
    if (id == 0 || !known || !cell_v.is_cell() || !m.map.inside(cell_v.as_cell())) {
      dropped += 1;
      return;
    }
    auto node = std::make_unique<ResourceNode>();
    ResourceNode* r = node.get();
    if (!node->setup(&m, id, type, cell_v.as_cell(), int_in(rec, "variant", 0, 0, int64_t{1} << 62))) {
      dropped += 1;
      return;
    }
    // A missing amount keeps the full one that setup() has just given.
    r->amount = int_in(rec, "amount", r->amount, 0, int64_t{1} << 40);
    r->unreachable = rec.get_bool("unreachable", false);
    // Only animals leave their cell. Trees and stones stay at the cell centre, where their blocker
    // is, so a saved position is not read for them.
    if (type == "sheep" || type == "horse") {
      const Vec2 world = m.map.world_size();
      Vec2 p = point_or(rec, "pos", r->pos);
      // The far edges are already outside: in a world 6400 px wide, x = 6400 puts the animal back
      // at its cell centre.
      if (p.x < 0.0 || p.y < 0.0 || p.x >= world.x || p.y >= world.y) p = r->pos;
      r->pos = p;
      r->home = point_or(rec, "home", p);
      // With the target on its own position the animal stands still until its wander timer draws a
      // new one.
      r->move_to = p;
      if (type == "sheep" && rec.get_bool("butchered", false)) r->butcher();
    }
    if (m.add_entity(std::move(node)) == nullptr) {
      dropped += 1;
      return;
    }
    keep(id);
  }

  void building(const Value& rec) {
    const EntityId id = claim_id(rec);
    const std::string kind = rec.get_string("kind");
    const BuildingDef* def = Defs::building_def(kind);
    const Value& owner_v = rec.get("owner");
    const Value& cell_v = rec.get("cell");
    bool ok = id != 0 && def != nullptr && owner_v.is_int() && valid_owner(m, owner_v.as_int(), true) &&
              cell_v.is_cell();
    if (ok) {
      const Cell c = cell_v.as_cell();
      // Two opposite corners are enough for a rectangle: a 3 by 2 building at (10, 5) is also
      // tested at (12, 6).
      ok = m.map.inside(c) && m.map.inside(Cell(c.x + def->w - 1, c.y + def->h - 1));
    }
    if (!ok) {
      dropped += 1;
      return;
    }
    auto b = std::make_unique<Building>();
    Building* raw = b.get();
    const bool complete = rec.get_bool("complete", true);
    if (!b->setup(&m, id, static_cast<int>(owner_v.as_int()), kind, cell_v.as_cell(), complete)) {
      dropped += 1;
      return;
    }
    raw->hp = std::clamp(finite(rec, "hp", raw->hp), 0.0, raw->max_hp);
    raw->progress = std::clamp(finite(rec, "progress", raw->progress), 0.0, 1.0);
    raw->queue.clear();
    for (const Value& q : rec.get_array("queue")) {
      // Entries past 64 and entries that are not records are passed over without counting as
      // dropped, since the building itself is kept.
      if (!q.is_dict() || raw->queue.size() >= 64) continue;
      QueueEntry e = QueueEntry::from_value(q);
      if (!std::isfinite(e.time) || e.time < 0.0) e.time = 0.0;
      // Comes after the line above so that total falls back on a time already known to be finite
      // and not negative.
      if (!std::isfinite(e.total) || e.total < 0.0) e.total = e.time;
      if (e.result.empty() && e.research.empty()) continue;
      raw->queue.push_back(std::move(e));
    }
    raw->pawn_orders = int_in(rec, "pawn_orders", 0, 0, 1000);
    raw->rally = point_or(rec, "rally", raw->rally);
    raw->rally_res = int_in(rec, "rally_res", -1, -1, SaveGame::MAX_ID);
    // Version 2 knew no "auto": it reads as false, then the migration below.
    raw->auto_pawns = rec.get_bool("auto", false);
    if (version < 3 && kind == "house" && raw->owner_id == Defs::LOCAL) raw->auto_pawns = true;
    raw->growth = std::clamp(finite(rec, "growth", 0.0), 0.0, 1.0);
    raw->ripe_food = int_in(rec, "ripe", 0, 0, 100000);
    raw->water_level = std::clamp(finite(rec, "water", 0.0), 0.0, 100.0);
    raw->wet_t = std::max(0.0, finite(rec, "wet", 0.0));
    raw->horses = int_in(rec, "horses", 0, 0, 1000);
    // The upper limit comes from setup(), so it has to run first. A missing value counts as all
    // material delivered.
    raw->mat_in = std::clamp(finite(rec, "mat_in", raw->mat_total), 0.0, raw->mat_total);
    raw->garrison.clear();
    for (const Value& g : rec.get_array("garrison")) {
      if (!g.is_dict() || raw->garrison.size() >= 64) continue;
      GarrisonEntry e;
      e.kind = g.get_string("kind");
      e.hp = finite(g, "hp", 0.0);
      e.mounted = g.get_bool("mounted", false);
      // The kind is looked up in the faction of the owner, which is why the clans are restored
      // before any building. The negated test also turns away a NaN health.
      if (Defs::unit_def(e.kind, m.faction_of(raw->owner_id)) == nullptr || !(e.hp > 0.0)) continue;
      raw->garrison.push_back(std::move(e));
    }
    raw->set_flipped(rec.get_bool("flipped", false));
    if (m.add_entity(std::move(b)) == nullptr) {
      raw->remove_from_map();
      dropped += 1;
      return;
    }
    raw->_update_badge();
    // A site's health comes from building, not from damage: no flames.
    if (raw->complete) raw->_update_fires();
    keep(id);
  }

  Unit* unit(const Value& rec) {
    const EntityId id = claim_id(rec);
    const std::string kind = rec.get_string("kind");
    const Value& owner_v = rec.get("owner");
    const Value& pos_v = rec.get("pos");
    // A missing or non-finite hp reads as full health; none left is a dead unit.
    const double hp = finite(rec, "hp", INFINITY);
    bool ok = id != 0 && owner_v.is_int() && valid_owner(m, owner_v.as_int(), false) && pos_v.is_point() &&
              pos_v.as_point().is_finite() && hp > 0.0;
    // Asked only after the tests above, because it needs a real, finite point to find a cell.
    if (ok) ok = m.map.inside(m.map.cell_of(pos_v.as_point()));
    if (!ok) {
      dropped += 1;
      return nullptr;
    }
    auto u = std::make_unique<Unit>();
    Unit* raw = u.get();
    if (!u->setup(&m, id, static_cast<int>(owner_v.as_int()), kind, pos_v.as_point())) {
      dropped += 1;
      return nullptr;
    }
    // Infinity can only be the default here, since finite() does not let a stored one through.
    raw->hp = std::isinf(hp) ? raw->max_hp : hp;
    std::string res = rec.get_string("res_kind");
    // An unknown resource is cleared, and the cargo goes to 0 with it, so no unit carries a load
    // without a kind.
    if (res != "wood" && res != "gold" && res != "food" && res != "water") res.clear();
    raw->res_kind = res;
    raw->cargo = res.empty() ? 0 : int_in(rec, "cargo", 0, 0, 100000);
    raw->home_camp = int_in(rec, "home_camp", -1, -1, SaveGame::MAX_ID);
    raw->guard_pos = point_or(rec, "guard", raw->pos);
    raw->parked = rec.get_bool("parked", false);
    raw->xp = int_in(rec, "xp", 0, 0, int64_t{1} << 40);
    // The upper limit is the last index of RANK_XP, so a rank beyond the table becomes the highest
    // one.
    raw->rank = static_cast<int>(int_in(rec, "rank", 0, 0, static_cast<int64_t>(Defs::RANK_XP.size()) - 1));
    // The saved hp already holds the rank's bonus: set the maximum, never heal.
    raw->apply_rank(true);
    if (rec.get_bool("mounted", false)) {
      raw->mount();
      // Set after mount(), so that the saved figure is the one that stays. A record without it
      // gets MOUNT_HP.
      raw->horse_hp = std::max(0.0, finite(rec, "horse_hp", static_cast<double>(Defs::MOUNT_HP)));
    }
    // Limited only now that rank and mount have been applied. If a rank lifts the maximum from 100
    // to 120, a saved 115 survives here; limiting it before apply_rank() would cut it to 100.
    raw->hp = std::min(raw->hp, raw->max_hp);
    if (m.add_entity(std::move(u)) == nullptr) {
      dropped += 1;
      return nullptr;
    }
    keep(id);
    return raw;
  }

  // Step 7: the standing jobs, once every entity exists.
  void reissue(Unit& u, const Value& rec) {
    // The first match wins: a job at a building, then a building site, then gathering. All three
    // are for pawns only; other units keep the guard position set in unit() and get no order.
    const std::string job = rec.get_string("job");
    Entity* job_e = m.get_entity(int_in(rec, "job_id", -1, -1, SaveGame::MAX_ID));
    Building* job_b = job_e != nullptr && job_e->is_building() ? static_cast<Building*>(job_e) : nullptr;
    if (job_b != nullptr && job_b->def != nullptr && u.is_pawn()) {
      // The word must fit what the building offers. If it does not, the code falls through to the
      // site and the gathering below.
      if (job == "farm" && job_b->def->farm) {
        u.order_farm(*job_b);
        return;
      }
      if (job == "water" && job_b->def->water) {
        u.order_water(*job_b);
        return;
      }
      if (job == "horses" && job_b->def->horses > 0) {
        u.order_horses(*job_b);
        return;
      }
    }
    Entity* site = m.get_entity(int_in(rec, "build", -1, -1, SaveGame::MAX_ID));
    if (site != nullptr && site->is_building() && u.is_pawn()) {
      u.order_build(*static_cast<Building*>(site));
      return;
    }
    // Water has no resource node to go to, so a pawn carrying it gets no gathering order.
    if (!u.is_pawn() || u.res_kind.empty() || u.res_kind == "water") return;
    // Copied before order_gather() and written back after it, so the load in hand survives
    // whatever the order does to these fields.
    const std::string res = u.res_kind;
    const int64_t cargo = u.cargo;
    Entity* t = m.get_entity(int_in(rec, "res_target", -1, -1, SaveGame::MAX_ID));
    ResourceNode* node = nullptr;
    // The saved target counts only if it still yields the same resource; otherwise a near one of
    // that kind takes its place.
    if (t != nullptr && t->is_resource() && static_cast<ResourceNode*>(t)->res == res) {
      node = static_cast<ResourceNode*>(t);
    } else {
      node = m.nearest_resource(res, u.pos, 1200.0);
    }
    if (node == nullptr) return;
    u.order_gather(*node);
    u.res_kind = res;
    u.cargo = cargo;
  }
};

}  // namespace

// ---------------------------------------------------------------- the slot

std::string SaveGame::folder() { return UserFiles::folder(); }

bool SaveGame::exists() { return UserFiles::exists(FILE_NAME); }

Value SaveGame::read() {
  std::string text, reason;
  if (!UserFiles::read_text(FILE_NAME, text, reason)) return Value();
  return parse(text);
}

Value SaveGame::parse(const std::string& text) {
  // The size is tested before any decoding work is done. Every failure here gives the same empty
  // Value, and the reason is not passed on.
  if (text.size() > MAX_FILE) return Value();
  Value v;
  std::string reason;
  if (!TextCodec::decode(text, v, reason)) return Value();
  if (!check(v, reason)) return Value();
  return v;
}

void SaveGame::delete_save(bool background) {
  const std::string dir = folder();
  if (dir.empty()) return;
  if (background) {
    SaveWriter::shared().remove_async(dir, FILE_NAME);
  } else {
    SaveWriter::shared().remove(dir, FILE_NAME);
  }
}

std::string SaveGame::describe(const Value& data) {
  double t = finite(data, "time", 0.0);
  // Limited before the cast, because converting a double too large for int64 is undefined. A time
  // of 754.9 becomes 754 and shows as 12:34; minutes run on past 60, so 3723 s shows as 62:03.
  t = std::clamp(t, 0.0, 1e12);
  const int64_t whole = static_cast<int64_t>(t);
  const std::string clock = strf("%lld:%02lld", static_cast<long long>(whole / 60), static_cast<long long>(whole % 60));
  if (data.get_string("mode") == "mission1") return strf("Rerav or Urirarozu (%s)", clock.c_str());
  const long long count = static_cast<long long>(int_in(data, "ai_count", 1, -1000000, 1000000));
  return strf("Skirmish, %s vs %lld (%s)", capitalised(data.get_string("ai_level", "medium")).c_str(), count,
              clock.c_str());
}

// ---------------------------------------------------------------- saving

Value SaveGame::capture(const Match& m) {
  Value v;
  v.set("version", Value(VERSION));
  v.set("map_gen", Value(MAP_GENERATOR));
  v.set("mode", Value(m.mode));
  v.set("seed", Value(m.seed_value));
  v.set("ai_level", Value(m.ai_level));
  v.set("ai_count", Value(m.ai_count));
  v.set("map_size", Value(m.map_size));
  v.set("map_index", Value(m.map_index));
  v.set("random_starts", Value(m.random_starts));
  v.set("bandits", Value(m.bandits));
  v.set("time", Value(m.time));
  v.set("next_id", Value(m.next_id));

  // The clans, with every prepaid training given back: the walk to the
  // building is not saved, so the payment would otherwise be lost.
  std::vector<PlayerState> players = m.players;
  // The refunds go into the local copy, not into the match, which plays on after saving. A clan
  // with 40 gold and a prepaid 30 is saved with 70 and still has 40 in play.
  for (auto item : m.units_by_id) {
    const Unit* u = item.value;
    // The is_clan() test also guards the index below, since goblins and neutral have no row in
    // players.
    if (u == nullptr || u->dead || u->train_paid.empty() || !m.is_clan(u->owner_id)) continue;
    ResourceBundle& res = players[static_cast<size_t>(u->owner_id)].res;
    for (const auto& e : u->train_paid.entries()) res.add(e.key, e.amount);
  }
  Array clans;
  clans.reserve(players.size());
  for (const PlayerState& ps : players) clans.push_back(ps.to_value());
  v.set("players", Value(std::move(clans)));

  Array resources, buildings, units;
  for (auto item : m.entities) {
    const Entity* e = item.value.get();
    if (e == nullptr || e->dead) continue;
    if (e->is_resource()) {
      const auto* r = static_cast<const ResourceNode*>(e);
      if (r->kind == "tree" && r->amount <= 0) continue;  // a stump waiting to grow back
      resources.push_back(resource_record(*r));
    } else if (e->is_building()) {
      buildings.push_back(building_record(*static_cast<const Building*>(e)));
    } else if (e->is_unit()) {
      units.push_back(unit_record(*static_cast<const Unit*>(e)));
    }
  }
  v.set("resources", Value(std::move(resources)));
  v.set("buildings", Value(std::move(buildings)));
  v.set("units", Value(std::move(units)));

  Array regrow;
  regrow.reserve(m._regrow.size());
  for (const RegrowEntry& r : m._regrow) {
    Value e;
    e.set("t", Value(r.t));
    e.set("cell", Value(r.cell));
    e.set("type", Value(r.type));
    regrow.push_back(std::move(e));
  }
  v.set("regrow", Value(std::move(regrow)));

  // A view, when there is one, knows the current camera; without one the match's own fields are
  // used.
  const Vec2 cam_pos = m.view != nullptr ? m.view->view_position() : m.cam.pos;
  const double zoom = m.view != nullptr ? m.view->view_zoom() : m.view_zoom;
  v.set("camera", Value::array_of({Value(cam_pos), Value(zoom)}));

  v.set("horde", m.horde ? m.horde->to_value() : Value(Dict()));

  Array ais;
  for (const auto& ai : m.ais) {
    Value a = ai->to_value();
    // The player number is added below, so a state that is not a record is replaced by an empty
    // one that can hold it.
    if (!a.is_dict()) a = Value(Dict());
    a.set("player", Value(ai->player()));
    ais.push_back(std::move(a));
  }
  v.set("ais", Value(std::move(ais)));

  if (m.fog) {
    Value seen = m.fog->saved_fog();
    if (seen.is_bytes()) v.set("fog", std::move(seen));
  }
  Value story = Value(Dict());
  if (m.story) {
    Value s = m.story->save_state();
    if (s.is_dict()) story = std::move(s);
  }
  v.set("story", std::move(story));
  return v;
}

// An empty string means saving is allowed. Only save_game() asks this; write() saves without it,
// so a direct caller has to decide for itself.
std::string SaveGame::refusal(const Match& m) {
  if (m.game_over) return "Can't save: the match is over";
  if (m.mode == "title") return "Can't save here";
  if (m.lockstep || !m.net_slots.empty()) return "Can't save a network game";
  if (m.story && !m.story->can_save()) return "Can't save right now";
  return "";
}

SaveResult SaveGame::write(Match& m, bool background) {
  SaveResult r;
  const std::string dir = folder();
  if (dir.empty()) {
    r.reason = "no folder for the save";
    return r;
  }
  // The record is complete before it is handed over, so a background write works on a snapshot and
  // the match may change at once.
  Value record = capture(m);
  if (background) {
    SaveWriter::shared().write_async(dir, FILE_NAME, std::move(record));
    // In the background, ok means handed to the writer, not written; a later failure does not come
    // back through this result.
    r.ok = true;
    return r;
  }
  return SaveWriter::shared().write(dir, FILE_NAME, std::move(record));
}

SaveResult SaveGame::save_game(Match& m) {
  SaveResult r;
  r.reason = refusal(m);
  if (!r.reason.empty()) return r;
  r = write(m, false);
  if (!r.ok) r.reason = "Save failed: " + r.reason;
  return r;
}

// ---------------------------------------------------------------- loading

bool SaveGame::check(const Value& data, std::string& reason) {
  // Stops at the first failure and names it in reason; on success reason is left untouched, which
  // restore() relies on to tell its two refusals apart.
  if (!data.is_dict()) {
    reason = "not a record";
    return false;
  }
  const Value& version = data.get("version");
  if (!version.is_int() || version.as_int() < OLDEST_VERSION) {
    reason = "no usable version";
    return false;
  }
  const Value& gen = data.get("map_gen");
  // The terrain is not in the record, only the seed and map settings, so another generator would
  // lay different ground under the saved cells. A record without the key is accepted.
  if (data.has("map_gen") && (!gen.is_int() || gen.as_int() != MAP_GENERATOR)) {
    reason = "made with another map generator";
    return false;
  }
  if (depth_of(data) > MAX_DEPTH) {
    reason = "nested too deeply";
    return false;
  }
  const std::string mode = data.get_string("mode");
  if (mode != "skirmish" && mode != "mission1") {
    reason = "unknown mode";
    return false;
  }
  if (!data.get("seed").is_int()) {
    reason = "no seed";
    return false;
  }
  const Value& players = data.get("players");
  if (!players.is_array() || static_cast<int>(players.size()) != expected_clans(data)) {
    reason = "the clan list does not match the number of clans";
    return false;
  }
  for (const Value& p : players.array()) {
    if (!p.is_dict()) {
      reason = "a clan is not a record";
      return false;
    }
  }
  for (const char* key : {"resources", "buildings", "units", "regrow"}) {
    if (data.get_array(key).size() > MAX_RECORDS) {
      reason = std::string("too many ") + key;
      return false;
    }
  }
  return true;
}

bool SaveGame::restore(Match& m, const Value& data, std::string* reason, int* dropped) {
  std::string why;
  // Refused before anything is written, so the match stays as it was when this returns false.
  // Later trouble with single records only raises the dropped count.
  if (!check(data, why) || data.get_array("players").size() != m.players.size()) {
    if (why.empty()) why = "the clan list does not match the match";
    if (reason != nullptr) *reason = why;
    return false;
  }
  Restorer r{m, data.get_int("version", VERSION), {}, 0, 1};

  // 1-2. Time and clans.
  m.time = std::max(0.0, finite(data, "time", 0.0));
  const Array& clans = data.get_array("players");
  for (size_t i = 0; i < clans.size(); ++i) {
    PlayerState ps = PlayerState::from_value(clans[i]);
    if (ps.faction != "goblin") ps.faction = "human";
    for (const char* k : ResourceBundle::RESOURCES) {
      // get() would answer 0 for a missing key anyway; setting it makes all four resources appear
      // among the keys of the stock.
      if (!ps.res.has(k)) ps.res.set(k, 0);
    }
    m.players[i] = std::move(ps);
  }

  // 3-5. Entities, each with its saved id.
  for (const Value& rec : data.get_array("resources")) {
    if (rec.is_dict()) r.resource(rec); else r.dropped += 1;
  }
  for (const Value& rec : data.get_array("buildings")) {
    if (rec.is_dict()) r.building(rec); else r.dropped += 1;
  }
  std::vector<std::pair<Unit*, const Value*>> restored;
  for (const Value& rec : data.get_array("units")) {
    Unit* u = rec.is_dict() ? r.unit(rec) : nullptr;
    if (u != nullptr) {
      // rec points into data, which does not change during the call, so the pointer is still good
      // when the jobs are given out.
      restored.emplace_back(u, &rec);
    } else if (!rec.is_dict()) {
      // unit() has already counted the records it refused, so only entries that never reached it
      // are counted here.
      r.dropped += 1;
    }
  }

  // 6. Ids go on after the largest one in play.
  const EntityId saved_next = int_in(data, "next_id", 1, 1, MAX_ID);
  // The match's own counter takes part too, so it cannot go backwards. With 5 in the match, 120
  // saved and 118 as the largest id restored, it becomes 120.
  m.next_id = std::max({m.next_id, saved_next, r.largest});

  // 7. Standing jobs.
  for (auto& [u, rec] : restored) r.reissue(*u, *rec);

  // 8. Regrowth.
  for (const Value& rec : data.get_array("regrow")) {
    const std::string type = rec.get_string("type");
    const Value& cell_v = rec.get("cell");
    // The default NAN makes a missing time look like a NaN one, and both drop the entry; an
    // infinite time is kept. Gold is not among the kinds that regrow.
    if ((type != "tree" && type != "sheep" && type != "horse") || !cell_v.is_cell() ||
        !m.map.inside(cell_v.as_cell()) || std::isnan(number_or_inf(rec, "t", NAN))) {
      r.dropped += 1;
      continue;
    }
    RegrowEntry e;
    e.t = number_or_inf(rec, "t", m.time);
    e.cell = cell_v.as_cell();
    e.type = type;
    m._regrow.push_back(e);
  }

  // 9. The goblin camps' timer.
  const Value& horde = data.get("horde");
  if (m.horde && horde.is_dict()) {
    // Only numbers that mean something: a NaN clock would never come due.
    Value clean;
    // Only these two keys are passed on, and a value that cannot be used falls back to what the
    // horde has now.
    clean.set("next_raid", Value(number_or_inf(horde, "next_raid", m.horde->next_raid)));
    clean.set("raid_n", Value(int_in(horde, "raid_n", m.horde->raid_n, 0, int64_t{1} << 40)));
    m.horde->from_value(clean);
  }

  // 10. Each computer player's memory, into the player of the same clan.
  for (const Value& rec : data.get_array("ais")) {
    const Value& who = rec.get("player");
    if (!rec.is_dict() || !who.is_int()) continue;
    for (const auto& ai : m.ais) {
      // Matched by clan number and not by place in the list, so the order of the records does not
      // matter. A record with no matching player is ignored.
      if (ai->player() == who.as_int()) {
        ai->from_value(rec);
        break;
      }
    }
  }

  // 11. Camera: a finite position held inside the map, a sane zoom.
  const Array& camera = data.get_array("camera");
  if (!camera.empty() && camera[0].is_point() && camera[0].as_point().is_finite()) {
    const Vec2 p = camera[0].as_point();
    const Rect& b = m.cam.bounds;
    // std::clamp needs its lower limit not to exceed the upper one, so a negative width or height
    // counts as 0. With x from 0 and a width of 2000, a saved 2500 becomes 2000.
    m.cam.snap_to(Vec2(std::clamp(p.x, b.x, b.x + std::max(0.0, b.w)), std::clamp(p.y, b.y, b.y + std::max(0.0, b.h))));
  }
  if (camera.size() > 1 && is_number(camera[1])) {
    const double z = camera[1].as_real(0.0);
    // A zoom outside the range is ignored, not clamped, and the match keeps the one it has.
    if (std::isfinite(z) && z >= 0.05 && z <= 10.0) m.view_zoom = z;
  }

  // 12.
  m.recount_pop();
  if (dropped != nullptr) *dropped = r.dropped;
  if (reason != nullptr) reason->clear();
  return true;
}

// ---------------------------------------------------------------- resync

std::vector<uint8_t> SaveGame::encode_payload(const Value& record) {
  // Encoded first and compressed second; decode_payload() undoes the two in reverse order.
  return Gzip::compress(BinaryCodec::encode(record));
}

bool SaveGame::decode_payload(const std::vector<uint8_t>& payload, Value& out, std::string& reason) {
  if (payload.size() > MAX_PAYLOAD) {
    reason = "resync payload too large";
    return false;
  }
  std::vector<uint8_t> raw;
  // The limit is applied twice, above to the packed bytes and here to the unpacked ones, since a
  // small payload can grow large.
  if (!Gzip::decompress(payload, raw, reason, MAX_PAYLOAD)) return false;
  Value v;
  if (!BinaryCodec::decode(raw, v, reason)) return false;
  if (!check(v, reason)) return false;
  // Written only after every step has passed, so the caller's value is untouched on failure.
  out = std::move(v);
  return true;
}

// ---------------------------------------------------------------- wiring

void SaveGame::Slot::write(Match& match, bool background) { SaveGame::write(match, background); }

std::string SaveGame::Slot::save_now(Match& match) {
  SaveResult r = SaveGame::save_game(match);
  if (r.ok) return "";
  // The caller takes an empty string as success, so a failure without a reason still has to return
  // some text.
  return r.reason.empty() ? "Save failed" : r.reason;
}

void SaveGame::Slot::remove() { SaveGame::delete_save(true); }

void SaveGame::install(MatchHooks& hooks) {
  // The hook drops the result and the reason, so a refused record leaves the match unchanged
  // without any message from here.
  hooks.restore = [](Match& m, const Value& data) { SaveGame::restore(m, data); };
  hooks.make_save_slot = [] { return std::make_unique<SaveGame::Slot>(); };
}

void SaveGame::shutdown() { SaveWriter::shared().shutdown(); }

}  // namespace ewt
