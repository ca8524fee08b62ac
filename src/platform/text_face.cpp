/*
 * Measures, wraps and draws UTF-8 text with a list of font files tried in order. Text is decoded
 * into code points, each is given the first face that has its glyph, and neighbours with the same
 * face form a segment that is measured and drawn as one piece. Fonts open on demand through
 * face(), and available() starts the library once. Open fonts, glyph choices, sizes and finished
 * pictures are cached under clamped sizes, so both sides of a lookup must clamp alike.
 */
#include "platform/text_face.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ewt {

namespace {
constexpr int MIN_PX = 4;
constexpr int MAX_PX = 400;
constexpr int MAX_OUTLINE = 32;

// Sizes outside the range share the entry of the nearest limit: 1000 and 400 both become 400.
int clamp_px(int px) { return std::clamp(px, MIN_PX, MAX_PX); }

// Lays an SDL surface over the picture at (dx, dy), source-over.
void blend_surface(Image& out, SDL_Surface* s, int dx, int dy) {
  // Accepts a null surface, so a failed render simply draws nothing. The surface passed in stays
  // the caller's to free; only the converted copy is released here.
  if (!s) return;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) return;
  Image tmp(rgba->w, rgba->h);
  if (!tmp.empty() && SDL_LockSurface(rgba) == 0) {
    uint8_t* dst = tmp.data();
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y)
      std::memcpy(dst + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4, src + static_cast<size_t>(y) * rgba->pitch,
                  static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    tmp.touch();
    out.blit(tmp, 0, 0, tmp.width(), tmp.height(), dx, dy, true);
  }
  SDL_FreeSurface(rgba);
}
}  // namespace

// Needs i < s.size(). A bad lead byte, a sequence cut off by the end or a wrong continuation byte
// yields U+FFFD and moves one byte on, so loops over any input still advance and can pick up again
// at the next byte. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
char32_t next_code_point(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1F) : len == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += static_cast<size_t>(len);
  return cp;
}

size_t code_point_count(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    next_code_point(s, i);
    ++n;
  }
  return n;
}

// The cut falls where the decoder stops, so it does not split a well-formed sequence. A text
// shorter than n comes back whole.
std::string first_code_points(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) next_code_point(s, i);
  return std::string(s.substr(0, i));
}

// Surrogates and values above 0x10FFFF become U+FFFD, as UTF-8 cannot carry them. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

TextFace::TextFace(std::vector<std::string> files) : files_(std::move(files)), missing_(files_.size(), false) {}

// Fonts must be closed before TTF_Quit shuts down the library they belong to.
TextFace::~TextFace() {
  for (auto& [key, f] : faces_)
    if (f) TTF_CloseFont(f);
  if (started_) TTF_Quit();
}

void TextFace::warn_missing(int index) {
  if (missing_[static_cast<size_t>(index)]) return;
  // The mark is per file, not per size: after one failed open, face() refuses this file at new and
  // cached sizes alike.
  missing_[static_cast<size_t>(index)] = true;
  std::fprintf(stderr, "warning: missing font %s\n", files_[static_cast<size_t>(index)].c_str());
}

// The returned font belongs to faces_, so callers must not close it. Null means a bad index or a
// file that would not open.
TTF_Font* TextFace::face(int index, int px, int outline) {
  if (index < 0 || static_cast<size_t>(index) >= files_.size() || missing_[static_cast<size_t>(index)]) return nullptr;
  px = clamp_px(px);
  outline = std::clamp(outline, 0, MAX_OUTLINE);
  // The outline is a setting of the font itself, so each width gets its own open font; sharing one
  // would change plain text too.
  auto key = std::make_tuple(index, px, outline);
  auto it = faces_.find(key);
  if (it != faces_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont(files_[static_cast<size_t>(index)].c_str(), px);
  if (!f) {
    warn_missing(index);
    return nullptr;
  }
  if (outline > 0) TTF_SetFontOutline(f, outline);
  faces_[key] = f;
  return f;
}

bool TextFace::available() {
  if (tried_) return ok_;
  // Set before the work, so a failed start is remembered and not tried again.
  tried_ = true;
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "warning: text is off: the font library failed to start: %s\n", TTF_GetError());
    return false;
  }
  started_ = true;  // TTF_Init is counted; our TTF_Quit balances it
  // Goes through the whole list even after a success, so each missing file is reported at the
  // start.
  for (size_t i = 0; i < files_.size(); ++i)
    if (face(static_cast<int>(i), 16, 0)) ok_ = true;
  return ok_;
}

int TextFace::face_for(char32_t cp, int px) {
  if (!available()) return -1;
  px = clamp_px(px);
  // The size sits above the low 32 bits that hold the code point, so the two cannot mix.
  const uint64_t key = (static_cast<uint64_t>(px) << 32) | static_cast<uint64_t>(cp);
  if (auto it = glyph_face_.find(key); it != glyph_face_.end()) return it->second;
  int found = -1;
  for (size_t i = 0; i < files_.size() && found < 0; ++i) {
    TTF_Font* f = face(static_cast<int>(i), px, 0);
    if (f && TTF_GlyphIsProvided32(f, static_cast<Uint32>(cp)) != 0) found = static_cast<int>(i);
  }
  // A plain reset bounds the memory; entries are simply looked up again. A result of -1 is kept as
  // well, sparing repeated searches for a glyph no face has.
  if (glyph_face_.size() > 65536) glyph_face_.clear();
  glyph_face_.emplace(key, found);
  return found;
}

// Cuts the text into runs of one face. If no file opens, first_ok ends at files_.size(), an index
// for which face() returns null.
std::vector<TextFace::Segment> TextFace::segments(std::string_view utf8, int px) {
  std::vector<Segment> out;
  int first_ok = 0;
  while (static_cast<size_t>(first_ok) < files_.size() && !face(first_ok, px, 0)) ++first_ok;
  for (size_t i = 0; i < utf8.size();) {
    size_t start = i;
    char32_t cp = next_code_point(utf8, i);
    // Blanks stay with the run before them, so a space between two words in a fallback face does
    // not split the run.
    int f = (cp == ' ' || cp == '\t') && !out.empty() ? out.back().face : face_for(cp, px);
    if (f < 0) f = first_ok;
    if (out.empty() || out.back().face != f) out.push_back({f, {}});
    if (cp == 0xFFFD && utf8.substr(start, i - start) != "\xEF\xBF\xBD")
      append_utf8(out.back().text, cp);  // malformed bytes become the replacement mark
    else
      out.back().text.append(utf8.substr(start, i - start));
  }
  return out;
}

double TextFace::line_height(int px) {
  px = clamp_px(px);
  // Without a usable font the height is estimated from the size: 16 gives 18.72, rounded up to 19.
  if (!available()) return std::ceil(1.17 * px);
  for (size_t i = 0; i < files_.size(); ++i)
    if (TTF_Font* f = face(static_cast<int>(i), px, 0)) return TTF_FontHeight(f);
  return std::ceil(1.17 * px);
}

Vec2 TextFace::measure(std::string_view utf8, int px, int outline) {
  px = clamp_px(px);
  outline = std::clamp(outline, 0, MAX_OUTLINE);
  const double pad = 2.0 * outline;
  // The estimate is half the size per code point: five of them at size 16 give a width of 40, plus
  // the outline on both sides.
  if (!available()) return {std::ceil(0.5 * px * static_cast<double>(code_point_count(utf8))) + pad, line_height(px) + pad};
  std::string key = std::to_string(px) + ":" + std::to_string(outline) + "\n";
  key.append(utf8);
  if (auto it = measured_.find(key); it != measured_.end()) return it->second;
  double w = 0.0, h = line_height(px);
  for (const Segment& s : segments(utf8, px)) {
    TTF_Font* f = face(s.face, px, 0);
    int sw = 0, sh = 0;
    if (f && TTF_SizeUTF8(f, s.text.c_str(), &sw, &sh) == 0) {
      w += sw;
      // A fallback face may be taller than the one line_height() found, so the tallest run
      // decides.
      h = std::max(h, static_cast<double>(sh));
    }
  }
  if (measured_.size() > 8192) measured_.clear();
  measured_.emplace(std::move(key), Vec2{w + pad, h + pad});
  return {w + pad, h + pad};
}

std::shared_ptr<const Image> TextFace::render(std::string_view utf8, int px, Color color, int outline,
                                              Color outline_color) {
  if (utf8.empty() || !available()) return std::make_shared<Image>();
  px = clamp_px(px);
  outline = std::clamp(outline, 0, MAX_OUTLINE);
  char head[64];
  std::snprintf(head, sizeof head, "%d:%d:%02x%02x%02x%02x:%02x%02x%02x%02x\n", px, outline, color.r, color.g, color.b,
                color.a, outline_color.r, outline_color.g, outline_color.b, outline_color.a);
  std::string key = head;
  key.append(utf8);
  if (auto it = cache_.find(key); it != cache_.end()) {
    // splice moves the entry to the front without invalidating the iterator kept in the cache, so
    // no update is needed there.
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.image;
  }
  std::vector<Segment> segs = segments(utf8, px);
  int ascent = 0, descent = 0;
  std::vector<int> widths;
  int total = 0;
  for (const Segment& s : segs) {
    TTF_Font* f = face(s.face, px, 0);
    int sw = 0, sh = 0;
    if (f) {
      ascent = std::max(ascent, TTF_FontAscent(f));
      // SDL_ttf gives the descent as a negative number below the baseline, hence the sign change.
      descent = std::max(descent, -TTF_FontDescent(f));
      TTF_SizeUTF8(f, s.text.c_str(), &sw, &sh);
    }
    widths.push_back(sw);
    total += sw;
  }
  auto img = std::make_shared<Image>(total + 2 * outline, ascent + descent + 2 * outline);
  const SDL_Color fill{color.r, color.g, color.b, color.a};
  const SDL_Color edge{outline_color.r, outline_color.g, outline_color.b, outline_color.a};
  // The edge is drawn for all segments before any fill, so the outline of one run cannot cover the
  // letters of its neighbour. Without an outline only the second pass runs.
  for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
    int x = 0;
    for (size_t i = 0; i < segs.size(); ++i) {
      TTF_Font* base = face(segs[i].face, px, 0);
      TTF_Font* f = pass == 0 ? face(segs[i].face, px, outline) : base;
      if (f && base && !segs[i].text.empty()) {
        // Lines up the baselines: if the tallest ascent is 20, a face with ascent 15 starts 5
        // pixels lower.
        int y = ascent - TTF_FontAscent(base);
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, segs[i].text.c_str(), pass == 0 ? edge : fill);
        // An outlined glyph grows by the outline on each side, so the fill is shifted by that much
        // to sit in its middle.
        blend_surface(*img, s, pass == 0 ? x : x + outline, pass == 0 ? y : y + outline);
        if (s) SDL_FreeSurface(s);
      }
      x += widths[i];
    }
  }
  // Drops the pictures unused for longest. Callers that still hold one keep it alive through their
  // shared_ptr.
  while (cache_.size() >= CACHE_LIMIT && !lru_.empty()) {
    cache_.erase(lru_.back());
    lru_.pop_back();
  }
  // The list needs its own copy of the key before the next line moves it away.
  lru_.push_front(key);
  cache_.emplace(std::move(key), Cached{img, lru_.begin()});
  return img;
}

std::vector<std::string> TextFace::wrap(std::string_view utf8, int px, double max_w) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The <= lets an empty text give one empty line, and a closing newline give an empty last line.
  while (start <= utf8.size()) {
    size_t nl = utf8.find('\n', start);
    std::string_view para = utf8.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    std::string line;
    size_t i = 0;
    while (i < para.size()) {
      size_t sp = para.find(' ', i);
      std::string_view word = para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
      std::string trial = line.empty() ? std::string(word) : line + " " + std::string(word);
      if (line.empty() || measure(trial, px).x <= max_w) {
        line = trial;
      } else {
        lines.push_back(line);
        line = std::string(word);
      }
      // A single word wider than the line is broken between code points.
      while (measure(line, px).x > max_w && code_point_count(line) > 1) {
        size_t n = code_point_count(line);
        // At least one code point is taken per turn, so the loop ends even when max_w is narrower
        // than a glyph. If two letters fit, "hello" becomes "he", "ll" and a remaining "o", which
        // the next word may join.
        size_t keep = n - 1;
        while (keep > 1 && measure(first_code_points(line, keep), px).x > max_w) --keep;
        std::string head = first_code_points(line, keep);
        lines.push_back(head);
        line = line.substr(head.size());
      }
      if (sp == std::string_view::npos) break;
      i = sp + 1;
    }
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace ewt
