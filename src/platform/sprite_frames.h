#pragma once
// A set of named frame animations (idle, run, attack...), each with a frame
// rate, a loop flag and an ordered list of frames. A frame is a rectangle of
// a picture: usually one sheet of equal frames, or a picture of its own for
// sets drawn in code. Sets are built once and shared by every object of a
// kind (hold them by shared_ptr); the pictures are shared the same way.
//
// Placement: a frame is drawn so that its horizontal centre and its feet
// line (feet_y, in frame pixels from the top; by default the middle of the
// frame) sit on the given point, then moved by `offset` (world units, before
// scaling). Flipping mirrors the frame about its centre (and the x offset).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "platform/color.h"
#include "platform/image.h"

namespace ewt {

class Canvas;

struct SpriteFrame {
  std::shared_ptr<const Image> image;
  Rect rect;  // in image pixels
};

struct SpriteAnimation {
  std::string name;
  double fps = 10.0;
  bool loop = true;
  std::vector<SpriteFrame> frames;
};

struct SpriteDraw {
  Vec2 offset{};
  double scale = 1.0;
  Color tint{255, 255, 255, 255};
  bool flip_h = false;
};

class SpriteFrames {
 public:
  // Adds (or replaces) an animation and returns it for filling.
  SpriteAnimation& add_animation(std::string_view name, double fps, bool loop);
  // Appends one frame to an animation (made with fps 10, looping, if absent).
  void add_frame(std::string_view name, std::shared_ptr<const Image> image, Rect rect);
  void add_frame(std::string_view name, std::shared_ptr<const Image> image);  // the whole picture
  // Cuts an animation from a sheet of equal frames: frame i is the rectangle
  // at (i * frame_w, row * frame_h). count < 0 takes as many whole frames as
  // the sheet is wide. False (and nothing added) for an empty sheet, bad
  // sizes or a row below the sheet.
  bool add_strip(std::string_view name, std::shared_ptr<const Image> sheet, int frame_w, int frame_h, double fps,
                 bool loop, int row = 0, int count = -1);

  bool has(std::string_view name) const { return find(name) != nullptr; }
  const SpriteAnimation* find(std::string_view name) const;  // null when absent
  const std::vector<SpriteAnimation>& animations() const { return anims_; }
  std::vector<std::string> names() const;
  int frame_count(std::string_view name) const;
  const SpriteFrame* frame(std::string_view name, int index) const;  // null when absent

  void set_feet_y(double y) { feet_y_ = y; }
  double feet_y(const SpriteFrame& f) const { return feet_y_ >= 0 ? feet_y_ : f.rect.h / 2.0; }

  // The same set with every picture passed through fn (e.g. recoloured);
  // pictures shared by several frames are mapped once.
  SpriteFrames mapped(const std::function<std::shared_ptr<const Image>(const std::shared_ptr<const Image>&)>& fn) const;

  // Where a frame lands when drawn at pos (in the canvas' current space).
  Rect frame_rect(const SpriteFrame& f, Vec2 pos, const SpriteDraw& how) const;
  void draw(Canvas& canvas, std::string_view name, int index, Vec2 pos, const SpriteDraw& how = {}) const;
  void draw_frame(Canvas& canvas, const SpriteFrame& f, Vec2 pos, const SpriteDraw& how = {}) const;

 private:
  SpriteAnimation* find_mut(std::string_view name);
  std::vector<SpriteAnimation> anims_;  // in the order added
  double feet_y_ = -1.0;
};

}  // namespace ewt
