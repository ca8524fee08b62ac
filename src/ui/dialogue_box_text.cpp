#include "ui/dialogue_box_text.h"

#include <algorithm>
#include <cmath>

namespace ewt {
namespace {

void wrap_paragraph(Canvas& canvas, std::string_view para, int px, double width, std::vector<std::string>& out) {
  std::string line;
  size_t i = 0;
  while (i < para.size()) {
    // The next word with the blanks before it.
    size_t j = i;
    while (j < para.size() && para[j] == ' ') ++j;
    size_t k = j;
    while (k < para.size() && para[k] != ' ') ++k;
    const std::string_view word = para.substr(j, k - j);
    std::string candidate = line.empty() ? std::string(word) : line + std::string(para.substr(i, k - i));
    if (line.empty() || canvas.measure_text(candidate, px).x <= width) {
      line = std::move(candidate);
    } else {
      out.push_back(line);
      line = std::string(word);
    }
    i = k;
  }
  out.push_back(line);
}

}  // namespace

std::vector<std::string> wrap_text(Canvas& canvas, std::string_view utf8, int px, double width) {
  std::vector<std::string> out;
  if (utf8.empty()) return out;
  size_t start = 0;
  while (true) {
    const size_t nl = utf8.find('\n', start);
    wrap_paragraph(canvas, utf8.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start),
                   px, std::max(1.0, width), out);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

double line_height(Canvas& canvas, int px) { return std::max<double>(px, canvas.measure_text("Ag", px).y); }

void draw_outlined_text(Canvas& canvas, std::string_view utf8, Vec2 pos, int px, Color color, int outline,
                        Color outline_color, TextAlign align) {
  if (outline > 0) {
    // A ring of copies: enough steps that the outline reads as solid.
    const double r = outline / 2.0;
    const int steps = outline >= 6 ? 16 : 8;
    const Color oc = outline_color.with_alpha(static_cast<uint8_t>(outline_color.a * color.a / 255));
    for (int s = 0; s < steps; ++s) {
      const double a = 6.283185307179586 * s / steps;
      canvas.draw_text(utf8, Vec2(pos.x + r * std::cos(a), pos.y + r * std::sin(a)), px, oc, align);
    }
  }
  canvas.draw_text(utf8, pos, px, color, align);
}

}  // namespace ewt
