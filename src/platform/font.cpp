/*
 * Opens faces by pixel size, measures text and keeps rendered runs as textures. Measuring and
 * rendering first go through available(), which starts SDL_ttf and tries the font file once. run()
 * looks a text up in runs_, whose entries each hold their place in lru_, so a hit moves to the
 * front and drop_oldest() takes from the back.
 */
#include "platform/font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace ewt {

namespace {
constexpr int MIN_PX = 4;
constexpr int MAX_PX = 512;

int clamp_px(int px) { return std::clamp(px, MIN_PX, MAX_PX); }

// Counts code points of UTF-8 text (continuation bytes are skipped).
size_t code_points(std::string_view s) {
  size_t n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

Font::Font(std::string path) : path_(std::move(path)) {}

Font::~Font() {
  for (auto& [key, r] : runs_)
    if (r.run.texture) SDL_DestroyTexture(r.run.texture);
  // Faces must be closed before TTF_Quit shuts the library down.
  for (auto& [px, f] : faces_) TTF_CloseFont(f);
  if (ttf_started_) TTF_Quit();
}

bool Font::available() {
  if (tried_) return ok_;
  // Set before the attempt, so a failure is remembered as ok_ == false and later calls return at
  // once.
  tried_ = true;
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) {
      std::fprintf(stderr, "warning: text is off: the font library failed to start: %s\n", TTF_GetError());
      return false;
    }
  } else {
    TTF_Init();  // counted, so our TTF_Quit balances it
  }
  // Set before the file is tried, so the destructor balances TTF_Init even when the font cannot be
  // opened.
  ttf_started_ = true;
  ok_ = face(16) != nullptr;
  if (!ok_) {
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
      std::fprintf(stderr, "warning: missing font %s (%s); the game goes on without text\n", path_.c_str(),
                   TTF_GetError());
  }
  return ok_;
}

TTF_Font* Font::face(int px) {
  px = clamp_px(px);
  auto it = faces_.find(px);
  if (it != faces_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(path_.c_str(), px);
  if (!f) return nullptr;
  faces_[px] = f;
  return f;
}

Vec2 Font::measure(std::string_view utf8, int px) {
  px = clamp_px(px);
  // Without a font, 10 code points at 20 px measure 0.58 * 20 * 10 = 116 wide and 1.17 * 20 = 23.4
  // high.
  if (!available()) return {0.58 * px * static_cast<double>(code_points(utf8)), 1.17 * px};
  TTF_Font* f = face(px);
  if (!f) return {};
  // Empty text keeps the height of a line, so a layout does not collapse when a caption is blank.
  if (utf8.empty()) return {0.0, static_cast<double>(TTF_FontHeight(f))};
  std::string text(utf8);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return {};
  return {static_cast<double>(w), static_cast<double>(h)};
}

bool Font::has_glyph(char32_t code_point, int px) {
  if (!available()) return false;
  TTF_Font* f = face(px);
  return f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(code_point)) != 0;
}

void Font::set_cache_limit(size_t n) {
  limit_ = std::max<size_t>(1, n);
  while (runs_.size() > limit_) drop_oldest();
}

void Font::drop_oldest() {
  if (lru_.empty()) return;
  auto it = runs_.find(lru_.back());
  if (it != runs_.end()) {
    if (it->second.run.texture) SDL_DestroyTexture(it->second.run.texture);
    runs_.erase(it);
  }
  lru_.pop_back();
}

// The texture stays valid only until its entry is dropped, by a later run(), a lower limit or
// another renderer, so draw it before asking for more runs.
Font::Run Font::run(SDL_Renderer* renderer, std::string_view utf8, int px) {
  if (utf8.empty() || !renderer || !available()) return {};
  if (renderer != renderer_) {
    // Textures belong to one renderer; a new one starts a fresh cache.
    while (!runs_.empty()) drop_oldest();
    renderer_ = renderer;
  }
  px = clamp_px(px);
  // The size has no newline in it, so the first newline ends it and no two (size, text) pairs
  // share a key.
  std::string key = std::to_string(px);
  key += '\n';
  key.append(utf8);
  auto it = runs_.find(key);
  if (it != runs_.end()) {
    // splice moves the node without invalidating the stored iterator.
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.run;
  }
  Run r;
  if (TTF_Font* f = face(px)) {
    std::string text(utf8);
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) {
      r.texture = SDL_CreateTextureFromSurface(renderer, s);
      if (r.texture) {
        SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
        r.w = s->w;
        r.h = s->h;
      }
      SDL_FreeSurface(s);
    }
  }
  while (runs_.size() >= limit_) drop_oldest();
  // Room was made beforehand, so the new entry cannot be the one evicted. A run that failed to
  // render is stored as well, with a null texture, and is not tried again while cached.
  lru_.push_front(key);
  runs_.emplace(std::move(key), CachedRun{r, lru_.begin()});
  return r;
}

}  // namespace ewt
