/*
 * Gathers pictures and callbacks into items_, then plays them back by sort key. A custom draw
 * keeps its function in custom_ and its index in the item, so both kinds share one sort. draw()
 * sorts indices, not items, and reuses sorted_ between frames to save allocations.
 */
#include "platform/draw_list.h"

#include <algorithm>
#include <numeric>

#include "platform/canvas.h"

namespace ewt {

void DrawList::add_image(double sort_y, const Image& img, Rect src, Rect dst, Color tint, bool flip_h) {
  items_.push_back({key(sort_y), &img, src, dst, tint, flip_h, -1});
}

void DrawList::add_frame(double sort_y, const SpriteFrames& set, const SpriteFrame& f, Vec2 pos,
                         const SpriteDraw& how) {
  // Written as !(scale > 0) so that a NaN scale is skipped too, along with zero and negative ones.
  if (!f.image || !(how.scale > 0)) return;
  add_image(sort_y, *f.image, f.rect, set.frame_rect(f, pos, how), how.tint, how.flip_h);
}

void DrawList::add(double sort_y, std::function<void(Canvas&)> draw) {
  if (!draw) return;
  custom_.push_back(std::move(draw));
  items_.push_back({key(sort_y), nullptr, {}, {}, {}, false, static_cast<int>(custom_.size() - 1)});
}

std::vector<size_t> DrawList::order() const {
  std::vector<size_t> idx(items_.size());
  std::iota(idx.begin(), idx.end(), size_t{0});
  std::stable_sort(idx.begin(), idx.end(), [this](size_t a, size_t b) { return items_[a].y < items_[b].y; });
  return idx;
}

void DrawList::draw(Canvas& canvas) {
  sorted_.resize(items_.size());
  std::iota(sorted_.begin(), sorted_.end(), size_t{0});
  std::stable_sort(sorted_.begin(), sorted_.end(), [this](size_t a, size_t b) { return items_[a].y < items_[b].y; });
  // A custom draw must not add to this list: growing custom_ could move the function while it
  // runs, and clear() below would drop the new item.
  for (size_t i : sorted_) {
    const Item& it = items_[i];
    if (it.image)
      canvas.draw_image(*it.image, it.src, it.dst, it.tint, it.flip_h);
    else if (it.custom >= 0)
      custom_[static_cast<size_t>(it.custom)](canvas);
  }
  clear();
}

void DrawList::clear() {
  items_.clear();
  custom_.clear();
}

}  // namespace ewt
