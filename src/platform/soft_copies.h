#pragma once
// SoftCopies: makes the software renderer's picture draws cheap without
// changing what they show.
//
// SDL's software renderer blends every pixel of the destination rectangle,
// transparent ones included, and a scaled or mirrored draw goes through its
// slowest blitters (a scaled draw that crosses the edge of the output even
// scales into a temporary surface first). Sprites are mostly transparent
// margin, and at any zoom but 1 every draw is scaled. So the canvas asks
// this cache first:
//  - a draw at 1:1 is cut down to the box of the source's visible pixels
//    (nothing is drawn for a wholly transparent one), and drawn without
//    blending when every pixel of the source rectangle is opaque;
//  - a scaled or mirrored draw uses a copy of the source rectangle already
//    scaled (and mirrored) to the destination size and cut to its visible
//    box, drawn at 1:1. The copy picks its pixels exactly as SDL's own
//    scaled draw does (the pixel under the centre of each destination
//    pixel, 16.16 fixed point; mirroring after scaling), so the same source
//    pixels land on the same screen pixels.
// SDL blends a 1:1 draw that has neither tint nor fade with rounding of its
// own (up to 2 levels off its scaled blender). So a copy for such a draw
// that holds partly clear pixels is kept twice as wide, each pixel twice,
// and drawn squeezed 2:1 across: SDL then goes through its scaled blender,
// which picks exactly the copy's pixels, and the frame is the same. (SDL
// blends a mirrored draw at 1:1 after mirroring, scaled or not: those
// copies stay single, and so do copies for draws across the output's
// edge, which SDL scales into a spare surface and blends at 1:1.)
//
// Copies are made for a draw seen in an earlier frame too (so a zoom glide,
// whose sizes change every frame, draws the ordinary way and makes none),
// are keyed by the picture's generation (an edited picture gets new ones),
// and are freed when unused for a while or when over their memory cap.
#include <SDL.h>

#include <cstdint>
#include <unordered_map>

#include "platform/image.h"

namespace ewt {

class SoftCopies {
 public:
  static constexpr uint64_t EVICT_AFTER_FRAMES = 120;
  static constexpr size_t MAX_BYTES = 64u << 20;         // all copies together
  static constexpr int64_t MAX_COPY_PIXELS = 1 << 20;    // one copy's destination size
  static constexpr int64_t MAX_CUT_PIXELS = 1 << 18;     // a 1:1 draw's source looked through for its box

  explicit SoftCopies(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~SoftCopies();
  SoftCopies(const SoftCopies&) = delete;
  SoftCopies& operator=(const SoftCopies&) = delete;

  enum class Plan { Direct, Skip, Copy };
  // What to copy at 1:1 in place of drawing `src` of img (uploaded as
  // `whole`) into `dst`: Copy fills texture, src and dst (src and dst of
  // equal size) and opaque; Skip: nothing would show; Direct: draw as asked.
  struct Piece {
    SDL_Texture* texture = nullptr;
    SDL_Rect src{};
    SDL_Rect dst{};
    bool opaque = false;
  };
  // plain: drawn without tint or fade, wholly inside the output.
  Plan plan(const Image& img, SDL_Texture* whole, const SDL_Rect& src, const SDL_Rect& dst, bool flip_h, bool plain,
            Piece* out);

  void next_frame();
  void clear();
  size_t copies() const { return copies_.size(); }
  size_t bytes() const { return bytes_; }

 private:
  struct Key {
    uint64_t generation;
    int32_t sx, sy, sw, sh, dw, dh;
    bool flip;
    bool plain;
    bool operator==(const Key& o) const {
      return generation == o.generation && sx == o.sx && sy == o.sy && sw == o.sw && sh == o.sh && dw == o.dw &&
             dh == o.dh && flip == o.flip && plain == o.plain;
    }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  // The visible box of a source rectangle (its own coordinates) and
  // whether all of it is opaque.
  struct Facts {
    SDL_Rect box{};
    bool opaque = false;
    uint64_t last_used = 0;
  };
  struct Copy {
    SDL_Texture* texture = nullptr;  // the visible box only; null when nothing shows
    SDL_Rect box{};                  // where the box lies in the destination rectangle
    bool opaque = false;
    bool doubled = false;            // each pixel twice across (see above)
    size_t bytes = 0;
    uint64_t last_used = 0;
  };
  const Facts& facts_of(const Image& img, const Key& k);
  Copy make_copy(const Image& img, const Key& k);

  SDL_Renderer* renderer_;
  std::unordered_map<Key, Facts, KeyHash> facts_;
  std::unordered_map<Key, Copy, KeyHash> copies_;
  std::unordered_map<Key, uint64_t, KeyHash> seen_;  // asked for once, in that frame
  size_t bytes_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace ewt
