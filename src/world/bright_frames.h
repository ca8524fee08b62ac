#pragma once
// Brightened copies of sprite frames, for the white hit flash, the red blink
// of an order's target and the selection look of buildings and trees. The
// canvas tint can only darken (it multiplies by at most 1), so a colour
// factor above 1 is drawn as a copy whose pixels were multiplied on the CPU,
// then tinted by what is left of the factor per channel.
//
// Only the opaque part of a frame is copied (a 192 px unit frame holds a
// figure of a fraction of that), made once per (picture content, frame
// rectangle, factor) and kept. The cache is emptied when it grows past
// MAX_ENTRIES, which a battle only reaches after many kinds and clans have
// flashed; the copies are rebuilt on demand.
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "core/geometry.h"
#include "platform/color.h"
#include "platform/image.h"
#include "platform/sprite_frames.h"

namespace ewt {

class BrightFrames {
 public:
  static constexpr size_t MAX_ENTRIES = 1024;

  struct Lit {
    std::shared_ptr<const Image> image;  // the brightened opaque part; null for an empty frame
    Rect part;                           // where that part lies in the frame, frame pixels
  };

  // `factor` is taken in hundredths (1.6 -> 160) and at least 1.
  Lit get(const SpriteFrame& frame, double factor);
  size_t size() const { return cache_.size(); }

  // One pixel's colour times factor/100, each channel clamped to 255; alpha kept.
  static Color brighten(Color c, int factor100);

 private:
  using Key = std::tuple<uint64_t, int, int, int, int, int>;
  std::map<Key, Lit> cache_;
};

}  // namespace ewt
