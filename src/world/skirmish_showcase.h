#pragma once
// A headless skirmish laid out to be looked at: four clans (0 and 2 human,
// 1 and 3 goblin) with the bandit camps on, and in front of clan 0's castle
// two armies of every unit kind of both factions (the mounted ones on horse
// and pig, the bandits' torch and bomb goblins among them) that meet and
// fight under the real tick, with peasants at work, a burning house, a
// ruin, stumps and selections, and clan 0's buildings showing their marks
// and alerts (a supplied site, a manned tower, a queue, horses, a field) and
// its veterans their ranks. The eight-clan line-up shows every clan's
// colours side by side (clans 5 to 7 wear the recoloured blue art).
//
// Used by the screenshot tool and the tests: step() runs the real tick and
// the view's frame, shot() draws one picture through the camera.
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "sim/match.h"
#include "world/camera_rig.h"

namespace ewt {

class Assets;
class Canvas;
class Image;
class WorldView;

class SkirmishShowcase {
 public:
  static constexpr double TICK = 1.0 / 60.0;
  static constexpr int64_t SEED = 20;

  enum class Layout { Battle, Colours };

  // Sets the match up and spawns the layout; the view draws with `assets`.
  // hooks: the computer players and camps the caller wires in.
  SkirmishShowcase(Assets& assets, const MatchHooks& hooks, Layout layout = Layout::Battle,
                   Vec2 screen = Vec2(1280, 720));
  ~SkirmishShowcase();
  SkirmishShowcase(const SkirmishShowcase&) = delete;
  SkirmishShowcase& operator=(const SkirmishShowcase&) = delete;

  Match match;
  CameraRig cam;
  WorldView& view() { return *view_; }
  double seconds() const { return seconds_; }
  // Where the show stands (the camera looks there).
  Vec2 centre() const { return centre_; }
  // Ids of the units spawned for the show, by side (0: human, 1: goblin).
  const std::vector<EntityId>& shown(int side) const { return side == 0 ? humans_ : goblins_; }

  // Runs the real tick and the view's frame for `seconds` of game time.
  void step(double seconds);
  // Draws the world (canvas cleared first) and copies it into out.
  bool shot(Canvas& canvas, Image& out);

 private:
  Vec2 free_spot(Vec2 want) const;
  Cell free_site(Cell want, Cell size) const;
  void lay_out_battle();
  void lay_out_colours();

  std::unique_ptr<WorldView> view_;
  Vec2 centre_;
  std::vector<EntityId> humans_, goblins_;
  double seconds_ = 0.0;
};

}  // namespace ewt
