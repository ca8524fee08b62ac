// The field side of Building: owner changes, growth, water and harvest.
//
// A field grows only while a clan owns it. Farmers count as tenders during
// the tick they tend it; units act before buildings in a tick, so the count
// taken at the start of the field's own step is this tick's.
#include <algorithm>
#include <cmath>

#include "sim/building.h"
#include "sim/match.h"

namespace ewt {

namespace {

constexpr double WATER_PER_UNIT = 3.4;   // one load of 10 gives 34
constexpr double WATER_FULL = 100.0;
constexpr double THIRSTY_BELOW = 60.0;
constexpr double DRY_SHARE = 0.6;        // a full field dries out in 75 s
constexpr double MIN_TENDERS = 0.5;      // nobody tending grows at half speed
constexpr double MAX_TENDERS = 4.0;

}  // namespace

void Building::set_field_owner(int p) {
  owner_id = p;
  hp = max_hp;
  growth = 0.0;
  ripe_food = 0;
  water_level = 0.0;
  _crop_stage = -1;
  bar_offset = 30.0 - picture_height(kind, game != nullptr ? game->faction_of(p) : "human");
  _update_fires();
}

void Building::_sim_field(double delta) {
  tenders = _tenders_now;
  _tenders_now = 0;
  if (owner_id == Defs::NEUTRAL) return;
  if (ripe_food <= 0) {
    double rate = 1.0 / Defs::FARM_GROW_TIME;
    if (water_level <= 0.0) rate /= Defs::FARM_DRY_SLOW;
    rate *= std::clamp(static_cast<double>(tenders), MIN_TENDERS, MAX_TENDERS);
    growth += rate * delta;
    if (water_level > 0.0) {
      water_level = std::max(0.0, water_level - delta * 100.0 / Defs::FARM_GROW_TIME * DRY_SHARE);
    }
    if (growth >= 1.0) {
      growth = 1.0;
      ripe_food = crop_food();
    }
  }
  _crop_stage = crop_stage();
}

void Building::add_water(int64_t amount) {
  // Water poured on a wild field would only be lost at the next claim.
  if (owner_id == Defs::NEUTRAL || amount <= 0) return;
  water_level = std::min(WATER_FULL, water_level + static_cast<double>(amount) * WATER_PER_UNIT);
}

bool Building::needs_water() const {
  return complete && owner_id != Defs::NEUTRAL && ripe_food <= 0 && water_level < THIRSTY_BELOW;
}

int64_t Building::harvest(int64_t want) {
  if (want <= 0 || ripe_food <= 0) return 0;
  const int64_t taken = std::min(want, ripe_food);
  ripe_food -= taken;
  if (ripe_food <= 0) {
    ripe_food = 0;
    growth = 0.0;
  }
  _crop_stage = crop_stage();
  return taken;
}

int64_t Building::crop_food() const {
  const int factor = def != nullptr && def->crop > 0 ? def->crop : 1;
  return static_cast<int64_t>(Defs::FARM_CROP) * factor;
}

int Building::crop_stage() const {
  if (!complete) return 0;
  if (ripe_food > 0) return 4;
  if (growth > 0.66) return 3;
  if (growth > 0.33) return 2;
  return 1;
}

}  // namespace ewt
