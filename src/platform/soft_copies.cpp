/*
 * Decides for each picture draw whether to draw as asked, skip it, or copy a smaller ready-made
 * piece at 1:1. plan() takes unscaled draws through facts_, the remembered visible boxes, and the
 * others through copies_, with seen_ holding back the first request. next_frame() moves the frame
 * counter that all three maps are stamped with and sweeps out old entries. Without it no scaled
 * copy would be made, since a request has to come back in a later frame.
 */
#include "platform/soft_copies.h"

#include <algorithm>
#include <vector>

namespace ewt {

namespace {

// The source offset that SDL's nearest-pixel scaling picks for destination
// offset k: the pixel under the centre of the destination pixel, in 16.16
// fixed point.
struct Sampler {
  uint32_t inc;
  // Scaling 4 pixels to 8 gives inc = 32768, half a source pixel, so offsets 0 to 7 pick 0, 0, 1,
  // 1, 2, 2, 3, 3. Rounding inc down keeps the last pick inside the source.
  Sampler(int src, int dst) : inc(static_cast<uint32_t>((static_cast<uint64_t>(src) << 16) / static_cast<uint64_t>(dst))) {}
  int at(int k) const { return static_cast<int>((inc / 2 + static_cast<uint64_t>(k) * inc) >> 16); }
};

// Packs R, G, B, A bytes into one number with alpha on top, the layout of SDL_PIXELFORMAT_ARGB8888
// whatever the machine's byte order.
uint32_t argb_at(const uint8_t* rgba) {
  return (static_cast<uint32_t>(rgba[3]) << 24) | (static_cast<uint32_t>(rgba[0]) << 16) |
         (static_cast<uint32_t>(rgba[1]) << 8) | static_cast<uint32_t>(rgba[2]);
}

}  // namespace

size_t SoftCopies::KeyHash::operator()(const Key& k) const {
  uint64_t h = k.generation * 0x9e3779b97f4a7c15ull;
  for (int32_t v : {k.sx, k.sy, k.sw, k.sh, k.dw, k.dh, static_cast<int32_t>(k.flip) + 2 * static_cast<int32_t>(k.plain)}) {
    h ^= static_cast<uint32_t>(v) + 0x9e3779b9u + (h << 6) + (h >> 2);
  }
  return static_cast<size_t>(h);
}

SoftCopies::~SoftCopies() { clear(); }

// The maps and bytes_ are reset together, so the byte count stays the sum over the copies held.
// frame_ runs on.
void SoftCopies::clear() {
  for (auto& [k, c] : copies_) {
    if (c.texture) SDL_DestroyTexture(c.texture);
  }
  copies_.clear();
  facts_.clear();
  seen_.clear();
  bytes_ = 0;
}

void SoftCopies::next_frame() {
  ++frame_;
  // Sweeping every 30th frame means a copy goes 121 to 150 frames after its last use.
  if (frame_ % 30 != 0) return;
  // The test keeps the unsigned subtraction from wrapping during the first frames.
  const uint64_t old = frame_ > EVICT_AFTER_FRAMES ? frame_ - EVICT_AFTER_FRAMES : 0;
  for (auto it = copies_.begin(); it != copies_.end();) {
    if (it->second.last_used < old) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      bytes_ -= it->second.bytes;
      it = copies_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(facts_, [old](const auto& kv) { return kv.second.last_used < old; });
  std::erase_if(seen_, [this](const auto& kv) { return kv.second + 2 < frame_; });
}

// Scans the pixels once per key; later calls just renew last_used. An edited picture has another
// generation, hence another key and a new scan.
const SoftCopies::Facts& SoftCopies::facts_of(const Image& img, const Key& k) {
  auto [it, fresh] = facts_.try_emplace(k);
  Facts& f = it->second;
  f.last_used = frame_;
  if (!fresh) return f;
  // The box starts inside out, so x1 still being -1 after the loop means no pixel was visible.
  int x0 = k.sw, y0 = k.sh, x1 = -1, y1 = -1;
  bool opaque = true;
  for (int y = 0; y < k.sh; ++y) {
    const uint8_t* row = img.data() + (static_cast<size_t>(k.sy + y) * static_cast<size_t>(img.width()) + k.sx) * 4;
    for (int x = 0; x < k.sw; ++x) {
      const uint8_t a = row[x * 4 + 3];
      opaque = opaque && a == 255;
      if (a == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  f.box = x1 < 0 ? SDL_Rect{0, 0, 0, 0} : SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  f.opaque = opaque;
  return f;
}

// Scans the scaled result for its visible box first, then builds a texture of that box alone. col
// holds the source column for each destination column, so mirroring is settled once for all rows.
SoftCopies::Copy SoftCopies::make_copy(const Image& img, const Key& k) {
  Copy c;
  const Sampler sx(k.sw, k.dw), sy(k.sh, k.dh);
  std::vector<int> col(static_cast<size_t>(k.dw));
  for (int i = 0; i < k.dw; ++i) {
    // Mirroring comes after scaling: destination i shows scaled column dw-1-i.
    col[static_cast<size_t>(i)] = k.sx + sx.at(k.flip ? k.dw - 1 - i : i);
  }
  const uint8_t* px = img.data();
  const size_t stride = static_cast<size_t>(img.width()) * 4;
  auto alpha = [&](int i, int j) { return px[static_cast<size_t>(k.sy + sy.at(j)) * stride + static_cast<size_t>(col[static_cast<size_t>(i)]) * 4 + 3]; };
  int x0 = k.dw, y0 = k.dh, x1 = -1, y1 = -1;
  bool opaque = true, partial = false;
  for (int j = 0; j < k.dh; ++j) {
    for (int i = 0; i < k.dw; ++i) {
      const uint8_t a = alpha(i, j);
      opaque = opaque && a == 255;
      partial = partial || (a != 0 && a != 255);
      if (a == 0) continue;
      x0 = std::min(x0, i);
      x1 = std::max(x1, i);
      y0 = std::min(y0, j);
      y1 = std::max(y1, j);
    }
  }
  c.last_used = frame_;
  // Kept in the cache even so: the empty box lets plan() answer Skip without another scan.
  if (x1 < 0) return c;  // nothing shows
  c.box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  c.opaque = opaque;
  // (A mirrored draw goes through SDL's 1:1 blender in any case.)
  c.doubled = k.plain && partial && !k.flip;
  const int rep = c.doubled ? 2 : 1;
  const int tw = c.box.w * rep;
  std::vector<uint32_t> out(static_cast<size_t>(tw) * static_cast<size_t>(c.box.h));
  for (int j = 0; j < c.box.h; ++j) {
    const uint8_t* row = px + static_cast<size_t>(k.sy + sy.at(y0 + j)) * stride;
    uint32_t* o = out.data() + static_cast<size_t>(j) * static_cast<size_t>(tw);
    // With rep 2, i = 0 and 1 both read column x0, and 2 and 3 read x0 + 1.
    for (int i = 0; i < tw; ++i) o[i] = argb_at(row + static_cast<size_t>(col[static_cast<size_t>(x0 + i / rep)]) * 4);
  }
  c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, tw, c.box.h);
  // The box is set but the texture is null, so plan() answers Direct. The entry is cached with 0
  // bytes, and creation is not tried again while it lasts.
  if (c.texture == nullptr) return c;
  SDL_UpdateTexture(c.texture, nullptr, out.data(), tw * 4);
  c.bytes = out.size() * 4;
  return c;
}

SoftCopies::Plan SoftCopies::plan(const Image& img, SDL_Texture* whole, const SDL_Rect& src, const SDL_Rect& dst,
                                  bool flip_h, bool plain, Piece* out) {
  // The source must lie wholly inside the picture, because the scans below index its pixels
  // without further checks.
  if (renderer_ == nullptr || whole == nullptr || img.empty() || src.w <= 0 || src.h <= 0 || dst.w <= 0 ||
      dst.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > img.width() || src.y + src.h > img.height()) {
    return Plan::Direct;
  }
  // plain stays false for 1:1 draws, so tinted and untinted ones share the same facts.
  Key k{img.generation(), src.x, src.y, src.w, src.h, dst.w, dst.h, flip_h, false};
  if (!flip_h && src.w == dst.w && src.h == dst.h) {
    // (A big picture that changes every frame would be looked through every frame.)
    if (static_cast<int64_t>(src.w) * src.h > MAX_CUT_PIXELS) return Plan::Direct;
    const Facts& f = facts_of(img, k);
    if (f.box.w <= 0) return Plan::Skip;
    out->texture = whole;
    out->src = {src.x + f.box.x, src.y + f.box.y, f.box.w, f.box.h};
    // Source and destination move by the same offset: a box starting 5 pixels in, drawn at x =
    // 100, lands at 105.
    out->dst = {dst.x + f.box.x, dst.y + f.box.y, f.box.w, f.box.h};
    out->opaque = f.opaque;
    return Plan::Copy;
  }
  if (static_cast<int64_t>(dst.w) * dst.h > MAX_COPY_PIXELS) return Plan::Direct;
  k.plain = plain;
  auto it = copies_.find(k);
  if (it == copies_.end()) {
    // Made only for a draw asked for in an earlier frame as well.
    auto [s, fresh] = seen_.try_emplace(k, frame_);
    // Comparing with frame_ makes a second draw in the same frame wait too. The cap is tested
    // before the copy's size is known, so bytes_ can pass it by one copy.
    if (fresh || s->second == frame_ || bytes_ >= MAX_BYTES) return Plan::Direct;
    seen_.erase(s);
    it = copies_.emplace(k, make_copy(img, k)).first;
    bytes_ += it->second.bytes;
  }
  Copy& c = it->second;
  c.last_used = frame_;
  if (c.box.w <= 0) return Plan::Skip;
  if (c.texture == nullptr) return Plan::Direct;
  out->texture = c.texture;
  // A doubled copy is read at twice the box width but drawn at the box width, so it covers the
  // same screen pixels.
  out->src = {0, 0, c.doubled ? 2 * c.box.w : c.box.w, c.box.h};
  out->dst = {dst.x + c.box.x, dst.y + c.box.y, c.box.w, c.box.h};
  out->opaque = c.opaque;
  return Plan::Copy;
}

}  // namespace ewt
