#pragma once
// The canvas' texture cache: an Image becomes an SDL texture the first time
// it is drawn. Entries are keyed by the Image's address and remember its
// generation; when the Image was edited since, the texture is refreshed
// (in place when the size is unchanged). Entries not drawn for a while
// (see EVICT_AFTER_FRAMES) are freed, so pictures that are made and dropped
// (a picture redrawn every few frames, a freed Image) do not pile up.
// Everything is freed with the cache, which the Canvas owns.
// Textures are kept in ARGB8888, the native layout of the software renderer
// and of most GPUs, converted from the Image's RGBA bytes on upload.
#include <cstdint>
#include <unordered_map>

#include "platform/image.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace ewt {

class TextureCache {
 public:
  static constexpr uint64_t EVICT_AFTER_FRAMES = 600;

  explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture showing img now; null for an empty image or when the renderer
  // refuses it (reported once per image). `opaque` tells whether every pixel
  // has full alpha, so the canvas can skip blending for it.
  SDL_Texture* get(const Image& img, bool* opaque = nullptr);
  // Frees every texture of an Image that is about to be destroyed or reused.
  void forget(const Image& img);
  void clear();

  // Marks the start of a frame; every so often frees stale entries.
  void next_frame();

  size_t size() const { return entries_.size(); }
  uint64_t uploads() const { return uploads_; }  // textures created or refreshed so far

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    uint64_t generation = 0;
    int w = 0, h = 0;
    uint64_t last_used = 0;
    bool failed = false;
    bool opaque = false;
  };
  SDL_Renderer* renderer_;
  std::unordered_map<const Image*, Entry> entries_;
  uint64_t frame_ = 0;
  uint64_t uploads_ = 0;
};

}  // namespace ewt
