#include "sim/resource_node.h"

#include "sim/match.h"

namespace ewt {

std::string ResourceNode::display_name() const {
  if (kind == "tree") return "Tree";
  if (kind == "gold") return "Gold Stone";
  if (kind == "horse") return "Wild Horse";
  if (kind == "sheep") return butchered ? "Meat" : "Sheep";
  return Entity::display_name();
}

bool ResourceNode::setup(Match* g, EntityId new_id, const std::string& type, Cell c, int64_t variant_draw) {
  game = g;
  id = new_id;
  cell = c;
  kind = type;
  variant = variant_draw < 0 ? 0 : variant_draw;  // used as "variant mod n"
  owner_id = Defs::NEUTRAL;
  hp = max_hp = 1.0;
  pos = g->map.cell_center(c);
  if (type == "tree") {
    res = "wood";
    amount = Defs::TREE_WOOD;
    picture = static_cast<int>(variant % 4) + 1;
    start_frame = static_cast<int>(variant % 8);
    sprite_offset = picture <= 2 ? Vec2(0.0, -88.0) : Vec2(0.0, -60.0);
    radius = 24.0;
    bar_offset = -150.0;
    g->map.set_blocker(c, id, false, false, true);  // soft: walkable at extra cost
  } else if (type == "gold") {
    res = "gold";
    amount = Defs::GOLD_STONE;
    picture = static_cast<int>(variant % 6) + 1;
    sprite_offset = Vec2(0.0, -24.0);
    radius = 26.0;
    bar_offset = -60.0;
    g->map.set_blocker(c, id, false, false, false);  // solid, not a building cell
  } else if (type == "sheep") {
    res = "food";
    amount = Defs::SHEEP_FOOD;
    start_frame = static_cast<int>(variant % 6);
    sprite_offset = Vec2(0.0, -26.0);
    radius = 16.0;
    bar_offset = -60.0;
    home = move_to = pos;
    wander_t = 2.0 + static_cast<double>(variant % 5);
  } else if (type == "horse") {
    res = "horse";
    amount = 1;
    sprite_offset = Vec2(0.0, -49.0);
    mirrored = variant % 2 == 0;
    radius = 24.0;
    bar_offset = -80.0;
    home = move_to = pos;
    wander_t = 3.0 + static_cast<double>(variant % 6);
  } else {
    return false;
  }
  return true;
}

void ResourceNode::sim(double /*delta*/) {}

}  // namespace ewt
