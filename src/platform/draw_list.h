#pragma once
// Collects the world's draws for one frame and plays them back ordered by
// their sort key (a ground y: things lower on screen cover things above).
// The sort is stable, so draws with equal keys keep the order they were
// added in. Pictures are held by pointer: they must outlive the frame
// (sprite sets and cached pictures do).
#include <functional>
#include <vector>

#include "core/geometry.h"
#include "platform/color.h"
#include "platform/image.h"
#include "platform/sprite_frames.h"

namespace ewt {

class Canvas;

class DrawList {
 public:
  void add_image(double sort_y, const Image& img, Rect src, Rect dst, Color tint = {255, 255, 255, 255},
                 bool flip_h = false);
  // One sprite frame placed as SpriteFrames::draw_frame would place it.
  void add_frame(double sort_y, const SpriteFrames& set, const SpriteFrame& f, Vec2 pos, const SpriteDraw& how = {});
  void add(double sort_y, std::function<void(Canvas&)> draw);  // any custom drawing
  // Sorts and draws everything in the canvas' current space, then empties the list.
  void draw(Canvas& canvas);
  void clear();
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }

  // The order draw() will use: indices in the order the items were added.
  std::vector<size_t> order() const;

 private:
  struct Item {
    double y;
    const Image* image;  // null for a custom draw
    Rect src, dst;
    Color tint;
    bool flip_h;
    int custom;  // index into custom_, or -1
  };
  static double key(double y) { return y == y ? y : 0.0; }  // NaN sorts as 0
  std::vector<Item> items_;
  std::vector<std::function<void(Canvas&)>> custom_;
  std::vector<size_t> sorted_;
};

}  // namespace ewt
