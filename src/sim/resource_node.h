#pragma once
// What peasants take resources from: trees (wood), gold stones (gold), sheep
// (food) and wild horses, which are caught and led to a stable rather than
// gathered. Nodes belong to nobody and cannot be hurt.
#include <cstdint>
#include <string>

#include "core/geometry.h"
#include "sim/entity.h"

namespace ewt {

class ResourceNode : public Entity {
 public:
  std::string res = "wood";   // "wood", "gold", "food" or "horse"
  int64_t amount = 0;
  Cell cell;
  Vec2 home;                  // centre of an animal's wandering; its respawn cell
  double wander_t = 0.0;
  Vec2 move_to;
  bool butchered = false;
  int64_t variant = 0;        // picture variant, drawn by the creator from the match generator
  bool unreachable = false;   // every resource search skips it
  EntityId led_by = -1;

  // Presentation data derived from the variant; the rules never read it.
  int picture = 1;            // texture number in its file name
  int start_frame = 0;
  Vec2 sprite_offset;
  bool mirrored = false;

  bool is_resource() const override { return true; }
  std::string display_name() const override;
  bool ring_at_feet() const override { return kind == "sheep" || kind == "horse"; }
  // Nodes cannot be hurt.
  void take_damage(double, Entity*) override {}

  // type is "tree", "gold", "sheep" or "horse"; returns false for any other
  // (the node then places no blocker and must not be registered).
  bool setup(Match* g, EntityId new_id, const std::string& type, Cell c, int64_t variant_draw);

  // Per tick for sheep and wild horses: wandering, or following the leader.
  void sim(double delta);
  // Takes up to want (never negative); the first cut butchers a sheep; the
  // last one reports the node used up to the match.
  int64_t harvest(int64_t want);
  void butcher();
  // A regrown tree: its picture grows in (presentation).
  void grow_in();
  // Used up: dead, and the blocker it placed cleared; a tree shows a stump.
  void become_stump();

  static constexpr double SHEEP_WALK = 28.0;   // px per second
  static constexpr double HORSE_WALK = 34.0;
  static constexpr double LEAD_GAP = 70.0;     // px behind the leader
  static constexpr double GROW_IN_SECONDS = 2.5;

  // More presentation: what the body shows and how it stands.
  std::string anim = "idle";
  bool facing_left = false;
  double grow_t = -1.0;       // seconds into growing in; below 0 when fully grown
  int stump_picture = 0;      // stump_%d once used up (trees)
  double alpha = 1.0;

 private:
  // Straight towards goal at up to px_per_s; stops within `near`.
  void _walk_to(Vec2 goal, double px_per_s, double delta, double near);
  // A new wander timer and target around home.
  void _new_wander(double base, double spread, double rx, double ry);
};

}  // namespace ewt
