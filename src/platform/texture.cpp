/*
 * Turns an Image's pixels into an SDL texture on demand and hands back the same texture until the
 * Image's generation changes. get() looks up, creates, converts and scans for opacity, and stamps
 * the entry with the frame counter. next_frame() moves that counter and uses the stamps to find
 * idle textures, so without it nothing is evicted.
 */
#include "platform/texture.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

namespace ewt {

TextureCache::~TextureCache() { clear(); }

void TextureCache::clear() {
  for (auto& [img, e] : entries_)
    if (e.texture) SDL_DestroyTexture(e.texture);
  entries_.clear();
}

void TextureCache::forget(const Image& img) {
  auto it = entries_.find(&img);
  if (it == entries_.end()) return;
  if (it->second.texture) SDL_DestroyTexture(it->second.texture);
  entries_.erase(it);
}

SDL_Texture* TextureCache::get(const Image& img, bool* opaque) {
  if (img.empty() || !renderer_) return nullptr;
  Entry& e = entries_[&img];
  e.last_used = frame_;
  uint64_t gen = img.generation();
  // A failed entry counts as current too, so a refused image is tried again only once its
  // generation changes, not on every draw.
  if (e.generation == gen && (e.texture || e.failed)) {
    if (opaque) *opaque = e.opaque;
    return e.texture;
  }

  if (e.texture && (e.w != img.width() || e.h != img.height())) {
    SDL_DestroyTexture(e.texture);
    e.texture = nullptr;
  }
  if (!e.texture) {
    e.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, img.width(),
                                  img.height());
    if (!e.texture) {
      // failed stays set until an upload succeeds, which keeps later retries of the same image
      // quiet.
      if (!e.failed)
        std::fprintf(stderr, "warning: cannot make a %dx%d texture: %s\n", img.width(), img.height(),
                     SDL_GetError());
      e.failed = true;
      e.generation = gen;
      return nullptr;
    }
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    e.w = img.width();
    e.h = img.height();
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(e.texture, nullptr, &pixels, &pitch) == 0) {
    SDL_ConvertPixels(img.width(), img.height(), SDL_PIXELFORMAT_RGBA32, img.data(), img.width() * 4,
                      SDL_PIXELFORMAT_ARGB8888, pixels, pitch);
    SDL_UnlockTexture(e.texture);
  } else {
    // Without a lock there is no texture memory to write into, so the pixels are converted in a
    // temporary buffer and copied from there.
    std::vector<uint8_t> argb(static_cast<size_t>(img.width()) * static_cast<size_t>(img.height()) * 4);
    SDL_ConvertPixels(img.width(), img.height(), SDL_PIXELFORMAT_RGBA32, img.data(), img.width() * 4,
                      SDL_PIXELFORMAT_ARGB8888, argb.data(), img.width() * 4);
    SDL_UpdateTexture(e.texture, nullptr, argb.data(), img.width() * 4);
  }
  e.opaque = true;
  const uint8_t* p = img.data();
  size_t n = static_cast<size_t>(img.width()) * static_cast<size_t>(img.height());
  for (size_t i = 0; i < n && e.opaque; ++i) e.opaque = p[i * 4 + 3] == 255;
  e.generation = gen;
  e.failed = false;
  ++uploads_;
  if (opaque) *opaque = e.opaque;
  return e.texture;
}

void TextureCache::next_frame() {
  ++frame_;
  // The sweep runs every 120 frames: an entry last drawn in frame 1 has age 599 at frame 600 and
  // stays, then goes at frame 720.
  if (frame_ % 120 != 0) return;
  // Erasing inside the range-for would invalidate its iterator, so the keys are gathered first.
  // They are only compared, never dereferenced.
  std::vector<const Image*> stale;
  for (auto& [img, e] : entries_)
    if (frame_ - e.last_used > EVICT_AFTER_FRAMES) stale.push_back(img);
  for (const Image* img : stale) {
    auto it = entries_.find(img);
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    entries_.erase(it);
  }
}

}  // namespace ewt
