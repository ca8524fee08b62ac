/*
 * Keeps named animations in a vector searched by name, fills them from single pictures or sheet
 * strips, and works out where a frame lands on a canvas. Adding goes through find_mut and
 * add_animation, so a name occurs once; drawing goes from name and index to a frame, then to a
 * rectangle, then to the canvas. Lookups hand out pointers into the vectors, which hold only until
 * the set is next changed.
 */
#include "platform/sprite_frames.h"

#include <cmath>
#include <map>

#include "platform/canvas.h"

namespace ewt {

SpriteAnimation* SpriteFrames::find_mut(std::string_view name) {
  for (auto& a : anims_)
    if (a.name == name) return &a;
  return nullptr;
}

const SpriteAnimation* SpriteFrames::find(std::string_view name) const {
  for (const auto& a : anims_)
    if (a.name == name) return &a;
  return nullptr;
}

SpriteAnimation& SpriteFrames::add_animation(std::string_view name, double fps, bool loop) {
  SpriteAnimation* a = find_mut(name);
  if (!a) {
    // Growing the vector may move the animations, so a reference returned earlier must not be used
    // after another name is added.
    anims_.push_back({});
    a = &anims_.back();
    a->name = std::string(name);
  }
  // Infinite, NaN and negative rates become 0.
  a->fps = std::isfinite(fps) && fps >= 0 ? fps : 0.0;
  a->loop = loop;
  // An existing name keeps its place in the order but loses its old frames.
  a->frames.clear();
  return *a;
}

void SpriteFrames::add_frame(std::string_view name, std::shared_ptr<const Image> image, Rect rect) {
  SpriteAnimation* a = find_mut(name);
  if (!a) a = &add_animation(name, 10.0, true);
  a->frames.push_back({std::move(image), rect});
}

void SpriteFrames::add_frame(std::string_view name, std::shared_ptr<const Image> image) {
  // The size must be read before the pointer is moved on below; a null picture gives an empty
  // rectangle.
  Rect r{0, 0, image ? static_cast<double>(image->width()) : 0.0, image ? static_cast<double>(image->height()) : 0.0};
  add_frame(name, std::move(image), r);
}

bool SpriteFrames::add_strip(std::string_view name, std::shared_ptr<const Image> sheet, int frame_w, int frame_h,
                             double fps, bool loop, int row, int count) {
  // The checks come before add_animation, which would clear an existing animation of this name
  // even if the strip were then refused.
  if (!sheet || sheet->empty() || frame_w <= 0 || frame_h <= 0 || row < 0) return false;
  if (static_cast<long long>(row + 1) * frame_h > sheet->height()) return false;
  // Integer division drops a partial frame at the right edge: a sheet 200 wide with frames of 64
  // gives 3.
  int n = count < 0 ? sheet->width() / frame_w : count;
  if (n <= 0) return false;
  SpriteAnimation& a = add_animation(name, fps, loop);
  for (int i = 0; i < n; ++i)
    a.frames.push_back({sheet, Rect(static_cast<double>(i) * frame_w, static_cast<double>(row) * frame_h, frame_w,
                                    frame_h)});
  return true;
}

std::vector<std::string> SpriteFrames::names() const {
  std::vector<std::string> out;
  for (const auto& a : anims_) out.push_back(a.name);
  return out;
}

int SpriteFrames::frame_count(std::string_view name) const {
  const SpriteAnimation* a = find(name);
  return a ? static_cast<int>(a->frames.size()) : 0;
}

const SpriteFrame* SpriteFrames::frame(std::string_view name, int index) const {
  const SpriteAnimation* a = find(name);
  if (!a || index < 0 || index >= static_cast<int>(a->frames.size())) return nullptr;
  return &a->frames[static_cast<size_t>(index)];
}

SpriteFrames SpriteFrames::mapped(
    const std::function<std::shared_ptr<const Image>(const std::shared_ptr<const Image>&)>& fn) const {
  SpriteFrames out = *this;
  // Keyed by the source picture's address. This set still holds the source pictures while the copy
  // is rewritten, so an address can't be reused for a new one midway.
  std::map<const Image*, std::shared_ptr<const Image>> done;
  for (auto& a : out.anims_) {
    for (auto& f : a.frames) {
      if (!f.image) continue;
      auto it = done.find(f.image.get());
      if (it == done.end()) it = done.emplace(f.image.get(), fn(f.image)).first;
      f.image = it->second;
    }
  }
  return out;
}

// With a 64x64 frame, scale 2, offset (5, 0), flip_h set, the default feet line and pos (100,
// 100), left is 100 - 10 - 64 = 26 and top is 100 - 64 = 36.
Rect SpriteFrames::frame_rect(const SpriteFrame& f, Vec2 pos, const SpriteDraw& how) const {
  double s = how.scale;
  double w = f.rect.w * s, h = f.rect.h * s;
  double ox = how.flip_h ? -how.offset.x : how.offset.x;  // a mirrored frame mirrors its offset too
  double left = pos.x + ox * s - w / 2.0;
  double top = pos.y + how.offset.y * s - feet_y(f) * s;
  return {left, top, w, h};
}

void SpriteFrames::draw_frame(Canvas& canvas, const SpriteFrame& f, Vec2 pos, const SpriteDraw& how) const {
  // Written as a negation so that a NaN scale is refused along with zero and negative ones.
  if (!f.image || !(how.scale > 0)) return;
  canvas.draw_image(*f.image, f.rect, frame_rect(f, pos, how), how.tint, how.flip_h);
}

void SpriteFrames::draw(Canvas& canvas, std::string_view name, int index, Vec2 pos, const SpriteDraw& how) const {
  if (const SpriteFrame* f = frame(name, index)) draw_frame(canvas, *f, pos, how);
}

}  // namespace ewt
