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

  // Does nothing yet: wandering comes with the herd animals' tick.
  void sim(double delta);
};

}  // namespace ewt
