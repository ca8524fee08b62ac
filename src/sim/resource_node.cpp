/*
 * Runs trees, gold stones, sheep and wild horses through one class that branches on kind. setup()
 * fills in the values of the kind and places the blocker of a tree or stone; harvest() takes from
 * amount and tells the match when nothing is left, and become_stump() marks the node dead and
 * clears that blocker. sim() moves only living animals: both wander around home, and a horse
 * follows its leader while it has one.
 */
#include "sim/resource_node.h"

#include <algorithm>
#include <cmath>

#include "sim/match.h"
#include "sim/unit.h"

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
  // A negative draw would give negative remainders below, and so picture numbers under 1.
  variant = variant_draw < 0 ? 0 : variant_draw;  // used as "variant mod n"
  owner_id = Defs::NEUTRAL;
  hp = max_hp = 1.0;
  pos = g->map.cell_center(c);
  if (type == "tree") {
    res = "wood";
    amount = Defs::TREE_WOOD;
    // Variant 6 gives picture 3, start frame 6 and the -60 offset.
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
    facing_left = mirrored;  // it stands as its picture is mirrored until it walks
    radius = 24.0;
    bar_offset = -80.0;
    home = move_to = pos;
    wander_t = 3.0 + static_cast<double>(variant % 6);
  } else {
    return false;
  }
  return true;
}

int64_t ResourceNode::harvest(int64_t want) {
  if (dead) return 0;
  if (kind == "sheep" && !butchered) butcher();
  // Asking for 10 with 3 left takes 3; a negative want takes nothing.
  const int64_t taken = std::clamp<int64_t>(want, 0, amount);
  amount -= taken;
  if (amount <= 0 && game != nullptr) game->on_resource_gone(*this);
  return taken;
}

void ResourceNode::butcher() {
  butchered = true;
  anim = "meat";
  sprite_offset = Vec2(0.0, -16.0);
}

void ResourceNode::grow_in() { grow_t = 0.0; }

void ResourceNode::become_stump() {
  dead = true;
  if (game != nullptr && (kind == "tree" || kind == "gold")) game->map.clear_blocker(cell);
  if (kind == "tree") {
    // Adding 4 before the second remainder keeps a negative id in range: id 7 and id -1 both give
    // picture 4.
    stump_picture = static_cast<int>(((id % 4) + 4) % 4) + 1;
    sprite_offset = Vec2(0.0, -88.0);
    alpha = 0.9;
  }
}

void ResourceNode::_walk_to(Vec2 goal, double px_per_s, double delta, double near) {
  const Vec2 d = goal - pos;
  const double dist = d.length();
  // Written as a negation so that a NaN distance also stops the animal, where dist <= near would
  // let it walk.
  if (!(dist > near)) {
    anim = "idle";
    return;
  }
  // The step is cut to the distance left, so the animal cannot overshoot and turn back and forth
  // around its goal.
  pos += d.normalized() * std::min(dist, px_per_s * delta);
  if (d.x < 0.0) facing_left = true;
  if (d.x > 0.0) facing_left = false;
  anim = kind == "sheep" ? "move" : "walk";
}

void ResourceNode::_new_wander(double base, double spread, double rx, double ry) {
  // Three draws, in this order, whether or not the cell is walkable: the
  // timer, then x, then y.
  const double t = game->rng.randf();
  wander_t = base + spread * t;
  const double x = game->rng.randf_range(-rx, rx);
  const double y = game->rng.randf_range(-ry, ry);
  const Vec2 to = home + Vec2(x, y);
  // An unwalkable cell keeps the old target, while the new timer still runs, so the next try comes
  // only after it.
  if (game->map.walkable(WorldMap::cell_of(to))) move_to = to;
}

void ResourceNode::sim(double delta) {
  if (dead || game == nullptr || !std::isfinite(delta) || delta < 0.0) return;
  if (grow_t >= 0.0) {
    grow_t += delta;
    if (grow_t >= GROW_IN_SECONDS) grow_t = -1.0;
  }
  if (kind == "sheep") {
    if (butchered) return;  // meat stays where the sheep stood
    wander_t -= delta;
    if (wander_t <= 0.0) _new_wander(3.0, 5.0, 90.0, 70.0);
    _walk_to(move_to, SHEEP_WALK, delta, 4.0);
    return;
  }
  if (kind != "horse") return;
  if (led_by >= 0) {
    Entity* e = game->get_entity(led_by);
    if (e != nullptr && e->is_unit()) {
      const auto* leader = static_cast<const Unit*>(e);
      // Behind the leader: 70 px to his right when he faces left, to his left otherwise.
      const Vec2 goal = leader->pos + Vec2(leader->facing_left ? LEAD_GAP : -LEAD_GAP, -4.0);
      const double v = std::max(Defs::LEAD_SPEED, leader->speed);
      _walk_to(goal, v, delta, 10.0);
      // _walk_to() leaves "idle" when the horse is close enough, so only a moving horse changes to
      // "run".
      if (anim == "walk") anim = "run";
      return;
    }
    led_by = -1;  // the leader died: free where it stands, home unchanged
  }
  wander_t -= delta;
  if (wander_t <= 0.0) _new_wander(4.0, 6.0, 140.0, 100.0);
  _walk_to(move_to, HORSE_WALK, delta, 4.0);
}

}  // namespace ewt
