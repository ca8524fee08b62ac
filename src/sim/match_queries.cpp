// Match services: the searches game objects and computer players make.
// Resources, drop-offs, enemies (the nearest, or the nearest few), wild
// horses and fields, sites, stables, wells, thirsty fields, who works or
// waters a building, the line at a training door, and a monk's or a
// soldier's look for friends to heal or help.
//
// Determinism: every search walks a registry in registration order and keeps
// the first candidate on equal measures (strict less-than); lists are sorted
// stably with an id tie-break. None of them draws from the match generator.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/format.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

namespace {

// Crowding room of a resource node: gatherers it takes before a search
// prefers another one.
int gather_room(const std::string& res) {
  // From this many gatherers on, nearest_resource treats the node as farther away than it is; it
  // is not closed to more.
  if (res == "gold") return 4;
  return 2;
}

// The first building of the registry (in order) that passes `keep` and has
// the least measure below `bound`.
template <class Keep, class Measure>
Building* nearest_building(const IdMap<Building*>& all, double bound, Keep keep, Measure measure) {
  Building* best = nullptr;
  // Starting from the bound makes it exclusive: a measure equal to it fails, and null comes back
  // when nothing lies below.
  double best_d = bound;
  for (auto item : all) {
    Building* b = item.value;
    // The def test comes before keep, so the callers' keep and measure functions may read b.def
    // without testing it.
    if (b == nullptr || b->dead || b->def == nullptr || !keep(*b)) continue;
    const double d = measure(*b);
    if (d < best_d) {
      best = b;
      best_d = d;
    }
  }
  return best;
}

// Each finite distance lies below infinity, so this turns the range limit off.
constexpr double ANY_DISTANCE = std::numeric_limits<double>::infinity();
constexpr double WELL_RANGE = 2400.0;
constexpr double THIRSTY_RANGE = 1800.0;
constexpr int STABLE_LIMIT = 5;

}  // namespace

// ---------------------------------------------------------------- resources and buildings

ResourceNode* Match::nearest_resource(const std::string& res, Vec2 from, double range_px) const {
  ResourceNode* best = nullptr;
  double best_d = range_px;
  for (auto item : entities) {
    Entity* e = item.value.get();
    if (e == nullptr || e->dead || !e->is_resource()) continue;
    auto* r = static_cast<ResourceNode*>(e);
    // A node marked unreachable is passed over, so a gatherer is not sent to it again while the
    // mark stands.
    if (r->res != res || r->unreachable) continue;
    double d = from.distance_to(r->pos);
    auto it = gatherers.find(r->id);
    // A crowded node counts as 260 farther. At 100 it measures 360 and loses to a free one at 300.
    // The extra also counts against the range: with a range of 500, a crowded node at 300 measures
    // 560 and is not found.
    if (it != gatherers.end() && it->second >= gather_room(res)) d += 260.0;
    if (d < best_d) {
      best = r;
      best_d = d;
    }
  }
  return best;
}

// There is no range limit, so null means the clan has no finished drop-off left. Sites under
// construction do not count.
Building* Match::nearest_dropoff(int p, Vec2 pos) const {
  Building* best = nullptr;
  double best_d = std::numeric_limits<double>::infinity();
  for (auto item : buildings_by_id) {
    Building* b = item.value;
    if (b->dead || b->owner_id != p || !b->complete || b->def == nullptr || !b->def->dropoff) continue;
    const double d = pos.distance_to(b->pos);
    if (d < best_d) {
      best_d = d;
      best = b;
    }
  }
  return best;
}

// Finds the clan's own sites only; a finished but damaged building is not returned.
Building* Match::nearest_unfinished(int p, Vec2 pos, double range_px) const {
  return nearest_building(
      buildings_by_id, range_px, [p](const Building& b) { return b.owner_id == p && !b.complete; },
      [pos](const Building& b) { return pos.distance_to(b.pos); });
}

// A stable qualifies while it holds fewer horses than its def allows: with a def of 5, one holding
// 4 is found and one holding 5 is not.
Building* Match::stable_with_room(int p, Vec2 pos) const {
  return nearest_building(
      buildings_by_id, ANY_DISTANCE,
      [p](const Building& b) {
        const int64_t limit = b.def->horses > 0 ? b.def->horses : STABLE_LIMIT;
        return b.owner_id == p && b.complete && b.def->horses > 0 && b.horses < limit;
      },
      [pos](const Building& b) { return pos.distance_to(b.pos); });
}

// workers_on walks all units, so it is tested last, after the cheap farm and owner tests have
// ruled most buildings out. A neutral field that already has a worker is skipped, which spreads
// peasants over several fields.
Building* Match::nearest_wild_field(Vec2 pos, double range_px) const {
  return nearest_building(
      buildings_by_id, range_px,
      [this](const Building& b) { return b.def->farm && b.owner_id == Defs::NEUTRAL && workers_on(b) == 0; },
      [pos](const Building& b) { return pos.distance_to(b.pos); });
}

// A well must belong to the clan and be finished, and it must lie closer than WELL_RANGE;
// otherwise the answer is null.
Building* Match::nearest_well(int p, Vec2 pos) const {
  return nearest_building(
      buildings_by_id, WELL_RANGE, [p](const Building& b) { return b.owner_id == p && b.complete && b.def->water; },
      [pos](const Building& b) { return pos.distance_to(b.pos); });
}

// Each unit of water left counts as 6 of extra distance, so a dry field can win over a nearer one.
// A dry field at 500 measures 500, while one at 250 with water 50 measures 550. The sum, not the
// distance alone, must stay below THIRSTY_RANGE.
Building* Match::thirsty_farm(int p, Vec2 pos) const {
  return nearest_building(
      buildings_by_id, THIRSTY_RANGE, [p](const Building& b) { return b.owner_id == p && b.def->farm && b.needs_water(); },
      [pos](const Building& b) { return pos.distance_to(b.pos) + 6.0 * b.water_level; });
}

// Horses share the sheep registry, hence the test on res. One with led_by at 0 or above is already
// being led and is left alone.
ResourceNode* Match::nearest_wild_horse(Vec2 pos, double range_px) const {
  ResourceNode* best = nullptr;
  double best_d = range_px;
  for (auto item : sheep_by_id) {
    ResourceNode* r = item.value;
    if (r->dead || r->res != "horse" || r->led_by >= 0) continue;
    const double d = pos.distance_to(r->pos);
    if (d < best_d) {
      best_d = d;
      best = r;
    }
  }
  return best;
}

// ---------------------------------------------------------------- enemies and friends

Entity* Match::nearest_enemy(const Entity& from, double range_px) const {
  Entity* best = nullptr;
  double best_d = range_px;
  for (Entity* e : _actors_near(from.pos, range_px)) {
    if (e->dead || e->is_resource() || !e->is_enemy_of(from.owner_id)) continue;
    // A building is measured with distance_from plus 40, so a unit at 130 is chosen before a
    // building at 100, which counts as 140. The 40 also shortens the range for buildings: with
    // range 200, one at 170 is not found.
    const double d =
        e->is_building() ? static_cast<Building*>(e)->distance_from(from.pos) + 40.0 : from.pos.distance_to(e->pos);
    if (d < best_d) {
      best_d = d;
      best = e;
    }
  }
  return best;
}

// Walks all actors and measures buildings by their pos, without the extra 40 of nearest_enemy, so
// the two can disagree on which enemy is closest.
std::vector<Entity*> Match::enemies_near(const Entity& from, double range_px, int n) const {
  struct Near {
    Entity* e;
    double d;
  };
  std::vector<Near> found;
  for (Entity* a : actors()) {
    if (a->dead || a->is_resource() || !a->is_enemy_of(from.owner_id)) continue;
    const double d = from.pos.distance_to(a->pos);
    if (d < range_px) found.push_back({a, d});
  }
  // Only the distance is compared; the stable sort leaves equal ones in the order of actors(),
  // which keeps the result repeatable.
  std::stable_sort(found.begin(), found.end(), [](const Near& x, const Near& y) { return x.d < y.d; });
  // An n of 0 or less still returns one enemy if there is one in range.
  const size_t keep = static_cast<size_t>(std::max(1, n));
  std::vector<Entity*> out;
  for (size_t i = 0; i < found.size() && i < keep; ++i) out.push_back(found[i].e);
  return out;
}

Unit* Match::most_hurt_ally(const Unit& from, double range_px) const {
  Unit* best = nullptr;
  // Starting at 0.95 leaves out allies that are barely scratched: 95 of 100 is not picked, 94 of
  // 100 is.
  double best_share = 0.95;
  for (auto item : units_by_id) {
    Unit* u = item.value;
    // The test on max_hp keeps the division below from dividing by zero. The asking unit is never
    // its own answer.
    if (u == &from || u->dead || u->owner_id != from.owner_id || !(u->max_hp > 0.0)) continue;
    if (!(from.pos.distance_to(u->pos) < range_px)) continue;
    // The share decides, not the points: 50 of 100 (0.5) is chosen before 20 of 30 (about 0.67).
    const double share = u->hp / u->max_hp;
    if (share < best_share) {
      best = u;
      best_share = share;
    }
  }
  return best;
}

// Returns the foe of the first fighting friend that fits, in the order of _grid_units, which need
// not be the nearest fight.
Entity* Match::ally_fight_near(const Unit& from, double range_px) const {
  for (Unit* u : _grid_units(from.pos, range_px)) {
    if (u == &from || u->dead || u->owner_id != from.owner_id || u->state != S::ATTACK) continue;
    if (!(from.pos.distance_to(u->pos) < range_px)) continue;
    // The friend's target may have left the match or may not be an enemy of this clan; either way
    // the search goes on with the next friend.
    Entity* foe = get_entity(u->target_id);
    if (foe == nullptr || !foe->is_enemy_of(from.owner_id)) continue;
    // The foe may stand up to 300 beyond the friend's range: with range_px 400, a foe at 650 is
    // still returned and one at 700 is not.
    if (from.pos.distance_to(foe->pos) < range_px + 300.0) return foe;
  }
  return nullptr;
}

// ---------------------------------------------------------------- who works where

int Match::workers_on(const Building& b) const {
  int n = 0;
  for (auto item : units_by_id) {
    const Unit* u = item.value;
    // Counts by the job held, not by state or distance from the building. job_id means something
    // only while job is set, so both are tested.
    if (!u->dead && !u->job.empty() && u->job_id == b.id) ++n;
  }
  return n;
}

// Only units in the deliver state with this field as their target are counted, whatever their
// distance.
int Match::carriers_for(const Building& field) const {
  int n = 0;
  for (auto item : units_by_id) {
    const Unit* u = item.value;
    if (!u->dead && u->state == S::DELIVER && u->target_id == field.id) ++n;
  }
  return n;
}

// A negative wait_since marks a trainee that is not waiting yet, so it has no place in the line.
// The longest wait comes first and equal waits go by id: waits since 12, 9, 9 with ids 4, 7, 6
// give 6, 7, 4.
std::vector<Unit*> Match::training_line(const Building& b) const {
  std::vector<Unit*> line;
  for (auto item : units_by_id) {
    Unit* u = item.value;
    if (!u->dead && u->state == S::TRAIN_GO && u->target_id == b.id && u->wait_since >= 0.0) line.push_back(u);
  }
  std::stable_sort(line.begin(), line.end(), [](const Unit* x, const Unit* y) {
    if (x->wait_since != y->wait_since) return x->wait_since < y->wait_since;
    return x->id < y->id;
  });
  return line;
}

}  // namespace ewt
