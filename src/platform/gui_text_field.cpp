/*
 * Holds one line of UTF-8 text and a caret, edits both from key events and draws them. The caret
 * counts code points while the string is indexed in bytes, so edits convert through byte_at before
 * they touch the text. Typed keys pass through typed_char and insert, which enforces max_length.
 * Edits by key report through on_changed, whereas set_text replaces the text silently.
 */
#include "platform/gui_text_field.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "platform/text_face.h"

namespace ewt::gui {

namespace {
// The character a key types, or 0.
char typed_char(const InputEvent& e) {
  // Chords type nothing, so gui_input returns false for them and shortcuts can travel on.
  if (e.ctrl || e.meta || e.alt) return 0;
  SDL_Keycode k = e.key;
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<char>(e.shift ? 'A' + (k - SDLK_a) : 'a' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9 && !e.shift) return static_cast<char>('0' + (k - SDLK_0));
  // SDL numbers keypad 0 after keypad 9, so it falls outside this range and is tested on its own.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<char>('1' + (k - SDLK_KP_1));
  if (k == SDLK_KP_0) return '0';
  switch (k) {
    case SDLK_SPACE: return ' ';
    case SDLK_MINUS: return e.shift ? '_' : '-';
    case SDLK_PERIOD: return '.';
    case SDLK_COMMA: return ',';
    default: return 0;
  }
}
}  // namespace

TextField::TextField(std::string t) {
  mouse_filter = MouseFilter::Stop;
  focusable = true;
  focus_on_click = true;
  cursor = CursorShape::Arrow;
  set_text(std::move(t));
}

// The byte length of the first cp code points: after one two-byte character, code point 1 sits at
// byte 2.
size_t TextField::byte_at(size_t cp) const { return first_code_points(text_, cp).size(); }

void TextField::set_text(std::string t) {
  text_ = first_code_points(t, max_length);
  caret_ = code_point_count(text_);
}

void TextField::insert(std::string_view utf8) {
  // The comparison comes before the subtraction because sizes are unsigned: if max_length was
  // lowered below the current length, the difference would wrap to a huge room.
  size_t room = max_length > code_point_count(text_) ? max_length - code_point_count(text_) : 0;
  std::string add = first_code_points(utf8, room);
  if (add.empty()) return;
  text_.insert(byte_at(caret_), add);
  caret_ += code_point_count(add);
  if (on_changed) on_changed(text_);
}

bool TextField::gui_input(const GuiEvent& e) {
  const InputEvent& ev = e.ev;
  if (ev.type == InputType::MouseButton && ev.button == MouseButton::Left) {
    // A press puts the caret at the end of the text, wherever it lands.
    if (ev.pressed) caret_ = code_point_count(text_);
    return true;
  }
  if (ev.type != InputType::Key || !ev.pressed || !has_focus()) return false;
  const size_t n = code_point_count(text_);
  switch (ev.key) {
    case SDLK_BACKSPACE:
      if (caret_ > 0) {
        // Both offsets are taken before the erase, since one code point may span several bytes.
        size_t a = byte_at(caret_ - 1), b = byte_at(caret_);
        text_.erase(a, b - a);
        --caret_;
        if (on_changed) on_changed(text_);
      }
      return true;
    case SDLK_DELETE:
      if (caret_ < n) {
        size_t a = byte_at(caret_), b = byte_at(caret_ + 1);
        text_.erase(a, b - a);
        if (on_changed) on_changed(text_);
      }
      return true;
    case SDLK_LEFT: caret_ = caret_ > 0 ? caret_ - 1 : 0; return true;
    case SDLK_RIGHT: caret_ = std::min(n, caret_ + 1); return true;
    case SDLK_HOME: caret_ = 0; return true;
    case SDLK_END: caret_ = n; return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      if (on_submit) on_submit(text_);
      return true;
    default: break;
  }
  if (char c = typed_char(ev)) {
    insert(std::string(1, c));
    return true;
  }
  // Other keys (Esc, Tab, shortcuts) go on.
  return false;
}

Vec2 TextField::content_min_size() const {
  TextFace* f = face ? face : default_face();
  double h = f ? f->line_height(px) : px * 1.2;
  double ml = style ? style->content[LEFT] + style->content[RIGHT] : 8;
  double mt = style ? style->content[TOP] + style->content[BOTTOM] : 8;
  return {160 + ml, h + mt};
}

void TextField::draw(Painter& p) {
  const Rect box = p.at(Rect{0, 0, rect.w, rect.h});
  auto fade = [&](Color c) {
    c.a = static_cast<uint8_t>(std::clamp(std::lround(c.a * p.alpha), 0L, 255L));
    return c;
  };
  if (style) style->draw(p.canvas, box, p.scale, p.alpha);
  else p.canvas.fill_rect(box, fade(Color{255, 244, 220, 230}));
  if (has_focus()) p.canvas.draw_rect(box, fade(color), std::max(1.0, p.scale));
  TextFace* f = face ? face : default_face();
  if (!f) return;
  const double ml = style ? style->content[LEFT] : 4;
  // Text is rendered at its screen size, not enlarged afterwards: px 20 at scale 1.5 asks for 30.
  const int spx = std::max(1, static_cast<int>(std::lround(px * p.scale)));
  const bool empty = text_.empty();
  auto img = f->render(empty ? placeholder : text_, spx, empty ? placeholder_color : color);
  const double lh = f->line_height(spx);
  const double x = box.x + ml * p.scale, y = box.y + (box.h - lh) / 2.0;
  // Long text is cut at the box. The clip must be cleared before returning, or it would go on
  // cutting what is drawn next.
  p.canvas.set_clip(box);
  if (img && !img->empty()) p.canvas.draw_image(*img, {std::round(x), std::round(y)}, Color{255, 255, 255, 255});
  if (has_focus()) {
    // The placeholder is not text, so the caret stays at the left edge while the field is empty.
    double cx = x + (empty ? 0.0 : f->measure(first_code_points(text_, caret_), spx).x);
    p.canvas.fill_rect({cx, y + 2, std::max(1.0, p.scale), lh - 4}, fade(color));
  }
  p.canvas.clear_clip();
}

}  // namespace ewt::gui
