#include "sim/building.h"

#include <algorithm>
#include <cmath>

#include "sim/match.h"

namespace ewt {

std::string Building::display_name() const {
  std::string faction = game != nullptr ? game->faction_of(owner_id) : "human";
  return Defs::name_for(kind, faction);
}

bool Building::setup(Match* g, EntityId new_id, int owner, const std::string& b_kind, Cell c, bool built) {
  game = g;
  id = new_id;
  owner_id = owner;
  kind = b_kind;
  def = Defs::building_def(kind);
  if (def == nullptr) return false;
  cell = c;
  size = Cell(def->w, def->h);
  max_hp = static_cast<double>(def->hp);
  complete = built;
  hp = built ? max_hp : max_hp * 0.1;
  radius = static_cast<double>(size.x) * 32.0 * 0.8;

  const double tile = Defs::TILE;
  pos = Vec2((static_cast<double>(cell.x) + static_cast<double>(size.x) / 2.0) * tile,
             static_cast<double>(cell.y + size.y) * tile);
  rally = door() + Vec2(0.0, 60.0);

  // The sim has no texture: the health bar sits at the height a picture of
  // 150 px would give (30 - height x scale).
  bar_offset = -120.0;

  _place_blockers();

  mat_total = 0.0;
  for (const auto& k : def->cost.keys()) mat_total += static_cast<double>(def->cost.get(k));
  mat_in = built ? mat_total : 0.0;

  auto_pawns = kind == "house" && g->is_human(owner);
  return true;
}

void Building::sim(double /*delta*/) {}

Rect Building::footprint() const {
  const double tile = Defs::TILE;
  return Rect(cell.x * tile, cell.y * tile, size.x * tile, size.y * tile);
}

double Building::distance_from(Vec2 p) const {
  Rect r = footprint();
  double dx = std::max({r.left() - p.x, 0.0, p.x - r.right()});
  double dy = std::max({r.top() - p.y, 0.0, p.y - r.bottom()});
  return std::sqrt(dx * dx + dy * dy);
}

void Building::_place_blockers() {
  if (game == nullptr) return;
  bool wall = kind == "wall";
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) game->map.set_blocker(cell + Cell(x, y), id, true, wall, false);
  }
}

void Building::remove_from_map() {
  if (game == nullptr) return;
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) game->map.clear_blocker(cell + Cell(x, y));
  }
}

}  // namespace ewt

#include "sim/unit.h"

namespace ewt {

int Building::garrison_room() const {
  if (!complete || def == nullptr) return 0;
  return std::max(0, def->garrison - static_cast<int>(garrison.size()));
}

bool Building::add_to_garrison(const Unit& u) {
  if (garrison_room() <= 0) return false;
  garrison.push_back(GarrisonEntry{u.kind, u.hp, u.mounted});
  return true;
}

}  // namespace ewt
