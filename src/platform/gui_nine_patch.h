#pragma once
// A nine-patch panel style: a picture (or a region of it) whose four border
// bands keep their size while the middle stretches, plus the inner space a
// container leaves around its content. Margins are in interface units; a
// texture pixel is one interface unit.
#include <array>
#include <memory>

#include "core/geometry.h"
#include "platform/color.h"
#include "platform/image.h"

namespace ewt {
class Canvas;
}

namespace ewt::gui {

enum Side { LEFT = 0, TOP = 1, RIGHT = 2, BOTTOM = 3 };

struct NinePatch {
  std::shared_ptr<const Image> texture;
  Rect region;                               // w or h <= 0: the whole picture
  std::array<double, 4> margin{};            // border bands of the texture, by Side
  std::array<double, 4> content{};           // inner space around the content, by Side
  Color modulate{255, 255, 255, 255};
  bool draw_center = true;

  Rect source() const;
  // Draws the style over dst (screen pixels); `scale` is screen pixels per
  // interface unit, alpha multiplies the modulate's alpha.
  //
  // The nine pieces are put together once per size on screen and kept
  // (a few sizes per style), so a frame draws one picture per panel: nine
  // stretched, blended copies a frame cost the software renderer dearly.
  void draw(Canvas& canvas, Rect dst, double scale, double alpha) const;
  // The picture of the style at w x h screen pixels.
  std::shared_ptr<const Image> bake(int w, int h, double scale) const;

 private:
  struct Baked {
    int w = 0, h = 0;
    double scale = 0.0;
    uint64_t generation = 0;
    std::shared_ptr<const Image> image;
  };
  mutable std::array<Baked, 4> baked_{};
  mutable size_t next_bake_ = 0;
};

}  // namespace ewt::gui
