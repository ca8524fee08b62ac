#pragma once
// Text through SDL2_ttf with one font file (DejaVu Sans Bold by default).
// Faces are opened per pixel size on first use. Text is rendered "blended"
// (anti-aliased, with alpha) in white, and each run of text becomes one
// texture, cached per (text, size) with a least-recently-used bound; the
// colour is applied when drawing (colour and alpha modulation), which gives
// the same pixels as rendering in that colour and keeps one texture per text.
//
// A missing or unreadable font file prints one warning line for the whole
// run; the game then goes on without text: nothing is drawn and measure()
// gives an estimate so layouts keep a sensible size.
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/geometry.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace ewt {

class Font {
 public:
  static constexpr size_t DEFAULT_CACHE_LIMIT = 512;

  explicit Font(std::string path = EWT_FONT_PATH);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& path() const { return path_; }
  bool available();  // opens the file on first call

  Vec2 measure(std::string_view utf8, int px);
  // True when the face shows this code point (not the missing-glyph box).
  bool has_glyph(char32_t code_point, int px);

  struct Run {
    SDL_Texture* texture = nullptr;  // white text; null when nothing to draw
    int w = 0, h = 0;
  };
  // The cached texture of one text run (owned by the font).
  Run run(SDL_Renderer* renderer, std::string_view utf8, int px);

  void set_cache_limit(size_t n);
  size_t cached_runs() const { return runs_.size(); }

 private:
  TTF_Font* face(int px);
  void drop_oldest();

  struct CachedRun {
    Run run;
    std::list<std::string>::iterator lru;
  };
  std::string path_;
  bool tried_ = false;
  bool ok_ = false;
  bool ttf_started_ = false;
  std::map<int, TTF_Font*> faces_;
  std::unordered_map<std::string, CachedRun> runs_;  // key: size '\n' text
  std::list<std::string> lru_;                       // front = most recently used
  size_t limit_ = DEFAULT_CACHE_LIMIT;
  SDL_Renderer* renderer_ = nullptr;  // the renderer the cached runs belong to
};

}  // namespace ewt
