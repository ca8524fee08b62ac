// The smallest forms of the construction, production and field operations
// that the peasants' work and the match services call. The buildings' own
// tick (construction, queue countdown, growth, fire) replaces this file.
#include <algorithm>

#include "core/format.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {

// A site works only as far as its materials reach: with 40 of 100 delivered it asks for more once
// progress gets to about 0.4. The 0.001 slack lets a progress that rounding left just under the
// share still count as having reached it.
bool Building::needs_materials() const {
  if (complete || mat_total <= 0.0 || mat_in >= mat_total) return false;
  return progress >= mat_in / mat_total - 0.001;
}

void Building::deliver(double amount) {
  if (!(amount > 0.0)) return;
  mat_in = std::min(mat_total, mat_in + amount);
}

void Building::add_build_progress(double delta, Unit* /*worker*/) {
  if (complete || needs_materials() || def == nullptr || game == nullptr) return;
  if (!(delta > 0.0) || !(def->time > 0.0)) return;
  double step = delta / def->time * game->build_speed;
  // Caps the step at the delivered share, so one long tick cannot build past the materials: at
  // progress 0.38 with 40 of 100 in, at most 0.02 is added.
  if (mat_total > 0.0) step = std::min(step, mat_in / mat_total - progress);
  if (!(step > 0.0)) return;
  progress += step;
  // Health grows with the work, 90 percent of max_hp over a whole build, and damage taken
  // meanwhile is kept.
  hp = std::min(max_hp, hp + max_hp * 0.9 * step);
  if (progress >= 1.0) {
    complete = true;
    game->on_building_done(*this);
  }
}

void Building::repair(double delta, Unit* /*worker*/) {
  if (!complete || game == nullptr || !(delta > 0.0) || !(hp < max_hp)) return;
  const double amount = max_hp * 0.025 * delta;
  // Wood is paid in whole units and the fraction carried over: 1.3 owed pays 1 and keeps 0.3. A
  // failed payment returns before the debt or the health changes.
  const double owed = _repair_wood + amount * Defs::REPAIR_WOOD_PER_HP;
  if (owed >= 1.0) {
    const double whole = static_cast<double>(static_cast<int64_t>(owed));
    if (!game->pay(owner_id, ResourceBundle{{"wood", static_cast<int64_t>(whole)}})) return;
    _repair_wood = owed - whole;
  } else {
    _repair_wood = owed;
  }
  heal(amount);
}

bool Building::can_train(const std::string& walker) const {
  return complete && Defs::train_row(kind, walker) != nullptr;
}

bool Building::can_take(const Unit& u) const {
  if (!can_train(u.kind)) return false;
  return !(def != nullptr && def->horses > 0 && u.mounted);
}

bool Building::trains_pawns() const { return complete && def != nullptr && def->trains_pawns; }

void Building::order_pawn() {
  pawn_orders += 1;
  // One "pawn" entry stands for all outstanding orders, so later orders only raise the count.
  if (pawn_orders == 1 && game != nullptr) {
    const double t = Defs::pawn_time(game->pawn_count(owner_id));
    queue.push_back(QueueEntry{"pawn", "", t, t});
  }
  _update_badge();
}

void Building::enter_unit(const std::string& result, double seconds) {
  queue.push_back(QueueEntry{result, "", seconds, seconds});
  _update_badge();
}

void Building::release_garrison() {
  if (game == nullptr) return;
  const std::vector<GarrisonEntry> inside = std::move(garrison);
  garrison.clear();
  for (const GarrisonEntry& g : inside) {
    Unit* u = game->spawn_unit(owner_id, g.kind, door());
    if (u == nullptr) continue;
    // Mounting comes before the health is restored, so the cap is the max_hp the unit has once
    // mounted.
    if (g.mounted) u->mount();
    u->hp = std::min(u->max_hp, g.hp);
  }
  game->recount_pop();
}

void Building::_update_badge() {
  // A peasant maker counts its orders, since its queue holds one entry for them all. With horses
  // in the rules row, 2 horses and one queued entry read "2 horses  x1".
  const int64_t n = def != nullptr && def->trains_pawns ? pawn_orders : static_cast<int64_t>(queue.size());
  const std::string count = n > 0 ? strf("x%lld", static_cast<long long>(n)) : std::string();
  if (def != nullptr && def->horses > 0) {
    badge = strf("%lld horse%s", static_cast<long long>(horses), horses == 1 ? "" : "s");
    if (n > 0) badge += "  " + count;
  } else {
    badge = count;
  }
}

void Building::set_field_owner(int p) {
  owner_id = p;
  hp = max_hp;
  growth = 0.0;
  ripe_food = 0;
  water_level = 0.0;
}

void Building::add_water(int64_t amount) {
  if (owner_id == Defs::NEUTRAL || amount <= 0) return;  // a wild field keeps no water
  water_level = std::min(100.0, water_level + static_cast<double>(amount) * 3.4);
}

bool Building::needs_water() const { return complete && ripe_food <= 0 && water_level < 60.0; }

int64_t Building::harvest(int64_t want) {
  const int64_t taken = std::clamp<int64_t>(want, 0, ripe_food);
  ripe_food -= taken;
  // Growth restarts only when this call took the last food, so asking an unripe field leaves its
  // crop growing.
  if (ripe_food <= 0 && taken > 0) growth = 0.0;
  return taken;
}

}  // namespace ewt
