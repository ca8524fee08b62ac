/*
 * Turns a sprite frame and a factor into a cached copy of the frame's opaque pixels. get() rounds
 * the factor to hundredths, looks the result up by picture generation, rectangle and factor, and
 * on a miss cuts, brightens and stores it. A frame whose opaque rectangle is empty is stored too,
 * with a null image.
 */
#include "world/bright_frames.h"

#include <algorithm>
#include <cmath>

#include "world/art.h"

namespace ewt {

Color BrightFrames::brighten(Color c, int factor100) {
  // The 50 rounds to nearest: 101 at factor 150 gives 15200 / 100 = 152, while 200 at factor 160
  // gives 320, held to 255.
  auto up = [factor100](uint8_t v) { return static_cast<uint8_t>(std::min(255, (v * factor100 + 50) / 100)); };
  return Color::rgba(up(c.r), up(c.g), up(c.b), c.a);
}

BrightFrames::Lit BrightFrames::get(const SpriteFrame& frame, double factor) {
  if (!frame.image || frame.image->empty()) return {};
  const int k = std::isfinite(factor) ? std::max(100, static_cast<int>(std::lround(factor * 100.0))) : 100;
  const Image& img = *frame.image;
  const Key key{img.generation(), static_cast<int>(frame.rect.x), static_cast<int>(frame.rect.y),
                static_cast<int>(frame.rect.w), static_cast<int>(frame.rect.h), k};
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  if (cache_.size() >= MAX_ENTRIES) cache_.clear();

  const Rect part = Art::opaque_rect(frame);
  Lit lit;
  lit.part = part;
  if (part.w > 0 && part.h > 0) {
    const int x0 = static_cast<int>(frame.rect.x + part.x), y0 = static_cast<int>(frame.rect.y + part.y);
    Image copy = img.cut(x0, y0, static_cast<int>(part.w), static_cast<int>(part.h));
    for (int y = 0; y < copy.height(); ++y)
      for (int x = 0; x < copy.width(); ++x) {
        const Color c = copy.get(x, y);
        if (c.a != 0) copy.set(x, y, brighten(c, k));
      }
    lit.image = std::make_shared<const Image>(std::move(copy));
  }
  cache_.emplace(key, lit);
  return lit;
}

}  // namespace ewt
