#pragma once
// The one-shot effects of a battle as the eye sees them: dust, explosions,
// deaths, heals and splashes, each an animation played once at a world point
// above the objects and dropped when it ends. Fed by the view's presenter
// from the match's effect() calls; it keeps only its own time and never
// touches the match.
//
//   "explosion"  effects/explosion_01.png, 192 px frames, 14 per second
//   "dead"       effects/dead.png, 128 px, 10 per second, row 0, 7 frames, 30 px higher
//   "heal"       sprites/units/blue/monk/heal_effect.png, 192 px, 18 per second
//   "splash"     effects/water_splash.png, 192 px, 18 per second, at 60 % size
//   "dust"       effects/dust_01.png, 64 px, 14 per second
//
// Any other kind shows nothing. A burst of more than MAX_RUNNING effects
// drops the oldest ones first.
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "world/art.h"

namespace ewt {

class Canvas;

struct EffectKind {
  const char* kind;
  const char* path;
  int size;       // frame width and height, px
  double fps;
  int row;
  int count;      // -1: as many as the sheet is wide
  double lift;    // px drawn above the point
  double scale;
};

class EffectList {
 public:
  static constexpr size_t MAX_RUNNING = 400;

  struct Running {
    const EffectKind* row = nullptr;
    SpriteSet set;
    Vec2 pos;
    double t = 0.0;  // seconds since it started
  };

  static const EffectKind* kind_row(std::string_view kind);

  // False (and nothing shown) for an unknown kind, a non-finite point or
  // missing art.
  bool add(std::string_view kind, Vec2 pos);
  // Frame time; finished effects are dropped.
  void advance(double dt);
  // Draws the running effects inside `view` (world space); `shown` may hide
  // some (fog).
  template <class Shown>
  void draw(Canvas& canvas, const Rect& view, Shown shown) const {
    for (const Running& r : running_) {
      if (view.contains(r.pos) && shown(r.pos)) draw_one(canvas, r);
    }
  }
  void clear() { running_.clear(); }

  const std::vector<Running>& running() const { return running_; }
  // The frame an effect shows now; -1 once it has ended.
  static int frame_of(const Running& r);

 private:
  static void draw_one(Canvas& canvas, const Running& r);
  std::vector<Running> running_;
};

}  // namespace ewt
