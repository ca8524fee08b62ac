#pragma once
// Interface text in a chosen face, with fallbacks: the display face draws
// what it can, and every code point it lacks is drawn glyph by glyph in the
// first fallback face that has it (players' names and chat may hold any
// script; the display face may lack symbols such as check marks).
//
// Text becomes a plain Image (colour and an optional outline baked in), so
// the canvas draws it like any other picture and tests can look at it
// without a renderer. Rendered runs are cached per (text, size, colours,
// outline) with a least-recently-used bound.
//
// A face file that cannot be opened is skipped; with none at all the text
// is off: render() gives empty images and measure() an estimate, so
// layouts keep a sensible size. One warning line per missing file.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "core/geometry.h"
#include "platform/color.h"
#include "platform/image.h"

typedef struct _TTF_Font TTF_Font;

namespace ewt {

class TextFace {
 public:
  static constexpr size_t CACHE_LIMIT = 768;

  // files[0] is the display face, the rest are fallbacks in order.
  explicit TextFace(std::vector<std::string> files);
  ~TextFace();
  TextFace(const TextFace&) = delete;
  TextFace& operator=(const TextFace&) = delete;

  const std::vector<std::string>& files() const { return files_; }
  // True when at least one face opened.
  bool available();
  // Index into files() of the face that draws the code point: the first
  // that has it, or -1 when none does (it is then drawn by the first face
  // that opened, as its missing-glyph box).
  int face_for(char32_t code_point, int px);

  // Size of one line of text, including an outline of `outline` pixels.
  Vec2 measure(std::string_view utf8, int px, int outline = 0);
  double line_height(int px);
  // The text as a picture: an outline (when above 0) in outline_color under
  // the text in color. Empty for empty text or when the text is off.
  std::shared_ptr<const Image> render(std::string_view utf8, int px, Color color, int outline = 0,
                                      Color outline_color = Color{0, 0, 0, 255});

  // Breaks text into lines no wider than max_w (at px): at spaces where
  // possible, inside a word only when the word alone is too wide. Line
  // breaks in the text are kept.
  std::vector<std::string> wrap(std::string_view utf8, int px, double max_w);

  size_t cached_runs() const { return cache_.size(); }

 private:
  struct Segment {
    int face = 0;
    std::string text;
  };
  TTF_Font* face(int index, int px, int outline);
  std::vector<Segment> segments(std::string_view utf8, int px);
  void warn_missing(int index);

  std::vector<std::string> files_;
  std::vector<bool> missing_;
  bool started_ = false;
  bool ok_ = false;
  bool tried_ = false;
  std::map<std::tuple<int, int, int>, TTF_Font*> faces_;  // (file, px, outline)
  struct Cached {
    std::shared_ptr<const Image> image;
    std::list<std::string>::iterator lru;
  };
  std::unordered_map<std::string, Cached> cache_;
  std::list<std::string> lru_;
  // Measures and glyph lookups are asked for on every layout: remembered
  // (and forgotten wholesale when there are too many).
  std::unordered_map<std::string, Vec2> measured_;
  std::unordered_map<uint64_t, int> glyph_face_;
};

// Decodes one code point at s[i] and moves i past it; malformed bytes give
// U+FFFD and move one byte.
char32_t next_code_point(std::string_view s, size_t& i);
// Number of code points of UTF-8 text.
size_t code_point_count(std::string_view s);
// The first n code points of s.
std::string first_code_points(std::string_view s, size_t n);
// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

}  // namespace ewt
