/*
 * Measures text in interface units for layout, then wraps and renders it again at its size in
 * screen pixels for drawing. Both paths take the widget's own face first and the shared default
 * after it; with neither, the label has no size and draws nothing. The default face is held as a
 * plain pointer, so it must outlive the labels that use it.
 */
#include "platform/gui_label.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "platform/text_face.h"

namespace ewt::gui {

namespace {
TextFace* g_face = nullptr;
}

TextFace* default_face() { return g_face; }
void set_default_face(TextFace* face) { g_face = face; }

Label::Label(std::string t, int size, Color c) : text(std::move(t)), px(size), color(c) {}

TextFace* Label::the_face() const { return face ? face : default_face(); }

Vec2 Label::content_min_size() const {
  TextFace* f = the_face();
  if (!f || text.empty()) return {};
  if (wrap_width > 0.0) {
    auto lines = f->wrap(text, px, wrap_width);
    double w = 0.0;
    for (const auto& l : lines) w = std::max(w, f->measure(l, px, outline).x);
    return {w, f->line_height(px) * static_cast<double>(lines.size()) + 2.0 * outline};
  }
  return f->measure(text, px, outline);
}

void Label::draw(Painter& p) {
  TextFace* f = the_face();
  if (!f || text.empty() || color.a == 0) return;
  const int spx = std::max(1, static_cast<int>(std::lround(px * p.scale)));
  // A wanted outline never rounds away: 1 at scale 0.3 stays 1 pixel.
  const int sol = outline > 0 ? std::max(1, static_cast<int>(std::lround(outline * p.scale))) : 0;
  std::vector<std::string> lines =
      wrap_width > 0.0 ? f->wrap(text, spx, wrap_width * p.scale) : std::vector<std::string>{text};
  const double lh = f->line_height(spx);
  const Rect box = p.at(Rect{0, 0, rect.w, rect.h});
  const double total = lh * static_cast<double>(lines.size()) + 2.0 * sol;
  // A centred block taller than the box gets a negative offset and spills equally over top and
  // bottom.
  double y = v_align == Align::Begin ? box.y : v_align == Align::Center ? box.y + (box.h - total) / 2.0 : box.bottom() - total;
  // The picture already holds the text colour, so the tint is white and carries only the inherited
  // alpha.
  const uint8_t a = static_cast<uint8_t>(std::clamp(std::lround(255.0 * p.alpha), 0L, 255L));
  for (const auto& line : lines) {
    auto img = f->render(line, spx, color, sol, outline_color);
    if (img && !img->empty()) {
      double w = img->width();
      double x = h_align == Align::Begin ? box.x : h_align == Align::Center ? box.x + (box.w - w) / 2.0 : box.right() - w;
      p.canvas.draw_image(*img, {std::round(x), std::round(y)}, Color{255, 255, 255, a});
    }
    // Advances even when a line gave no picture, so blank lines keep their height.
    y += lh;
  }
}

}  // namespace ewt::gui
