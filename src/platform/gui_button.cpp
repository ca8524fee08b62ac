/*
 * Turns mouse and key events into presses, and sizes and paints the button. Events set down_ (a
 * press began here) and over_ (the pointer is inside); state() derives the look from these and the
 * public flags, and drawing picks its style and text colour from that. Release and keys both end
 * in press(). Sizing, child layout and drawing take their margins from a style, or 4 on each side
 * without one.
 */
#include "platform/gui_button.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/text_face.h"

namespace ewt::gui {

// Returns a reference to one function shared by all buttons; assign through it to set the hook. It
// is created on the first call, so static initialisation order does not matter.
std::function<void(const std::string&)>& Button::sound_hook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

namespace {

// Gives one more line than there are newlines: "a\n" yields "a" and an empty line, and empty text
// yields one empty line.
std::vector<std::string> caption_lines(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    const size_t nl = text.find('\n', from);
    out.push_back(text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  return out;
}

}  // namespace

Button::Button(std::string t) : text(std::move(t)) {
  mouse_filter = MouseFilter::Stop;
  focusable = true;
}

TextFace* Button::the_face() const { return face ? face : default_face(); }

// The order is the priority: disabled hides everything else. A held button whose pointer has moved
// off stops looking pressed, unless its toggle is on.
Button::State Button::state() const {
  if (disabled) return DISABLED;
  if ((down_ && over_) || (toggle_mode && button_pressed)) return PRESSED;
  if (over_ || hovered()) return HOVER;
  return NORMAL;
}

// A state without its own style borrows the NORMAL one, and the result is null when that is unset
// too, so callers must check.
const NinePatch* Button::current_style() const {
  State s = state();
  if (style[s]) return style[s].get();
  return style[NORMAL].get();
}

bool Button::has_point(Vec2 local) const {
  if (!round) return Widget::has_point(local);
  Vec2 c{rect.w / 2.0, rect.h / 2.0};
  // A 100 by 60 button is hit within 30 of (50, 30); its left and right ends do not react.
  double r = std::min(rect.w, rect.h) / 2.0;
  return local.distance_squared_to(c) <= r * r;
}

void Button::press() {
  if (disabled) return;
  if (sound_hook() && !press_sound.empty()) sound_hook()(press_sound);
  if (toggle_mode) {
    // Flipped before the callbacks, so both on_toggled and on_pressed see the new value.
    button_pressed = !button_pressed;
    if (on_toggled) on_toggled(button_pressed);
  }
  if (on_pressed) on_pressed();
}

bool Button::gui_input(const GuiEvent& e) {
  const InputEvent& ev = e.ev;
  if (ev.type == InputType::MouseButton && ev.button == MouseButton::Left) {
    if (ev.pressed) {
      if (disabled || !has_point(e.pos)) return false;
      down_ = true;
      over_ = true;
      if (on_down) on_down();
      return true;
    }
    // A release counts only after a press that began on this button.
    if (!down_) return false;
    // Cleared before the callbacks, so is_down() is already false in on_up. on_up runs even for a
    // release outside, and before press(), so a button it disables does not act.
    down_ = false;
    const bool inside = has_point(e.pos);
    over_ = inside;
    if (on_up) on_up();
    if (inside && !disabled) press();
    return true;
  }
  if (ev.type == InputType::MouseMotion) {
    over_ = has_point(e.pos);
    return down_;
  }
  // Repeats are ignored, so holding the key acts once. Keys never touch down_, so on_down and
  // on_up do not run for them.
  if (ev.type == InputType::Key && ev.pressed && !ev.repeat && has_focus() &&
      (ev.key == SDLK_RETURN || ev.key == SDLK_KP_ENTER || ev.key == SDLK_SPACE)) {
    press();
    return true;
  }
  return false;
}

// Ends a hold without acting: on_up still runs so that a press-and-hold action can stop, but
// press() does not.
void Button::capture_lost() {
  bool was = down_;
  down_ = false;
  if (was && on_up) on_up();
}

Vec2 Button::content_min_size() const {
  // Measured with the NORMAL style whatever the state, so hovering or pressing does not change the
  // minimum size.
  const NinePatch* st = style[NORMAL].get();
  double ml = st ? st->content[LEFT] : 4, mr = st ? st->content[RIGHT] : 4;
  double mt = st ? st->content[TOP] : 4, mb = st ? st->content[BOTTOM] : 4;
  Vec2 t;
  if (TextFace* f = the_face(); f && !text.empty()) {
    // A caption may hold several lines ("Mount\n2 horses"), each centred.
    // The outline may spill into the margins: only the text itself counts.
    const std::vector<std::string> lines = caption_lines(text);
    for (const std::string& line : lines) {
      const Vec2 m = f->measure(line, px, 0) + Vec2{2.0 * outline, 0.0};
      t = {std::max(t.x, m.x), t.y + m.y};
    }
    // Several lines keep their outlines inside the button.
    if (lines.size() > 1) t.y += 2.0 * outline;
  }
  Vec2 i;
  if (icon && !icon->empty()) {
    i = {static_cast<double>(icon->width()), static_cast<double>(icon->height())};
    // Keeps the proportions: a 64 by 32 icon limited to 32 wide counts as 32 by 16.
    if (icon_max_w > 0 && i.x > icon_max_w) i = {icon_max_w, i.y * icon_max_w / i.x};
  }
  Vec2 c = icon_top ? Vec2{std::max(t.x, i.x), t.y + i.y} : Vec2{t.x + i.x + (t.x > 0 && i.x > 0 ? 6 : 0), std::max(t.y, i.y)};
  for (const auto& ch : children()) {
    if (!ch->visible || ch->freeing()) continue;
    Vec2 m = ch->minimum_size();
    // Children all fill the same content rectangle, so the largest one counts, not their sum.
    c = {std::max(c.x, m.x), std::max(c.y, m.y)};
  }
  return {c.x + ml + mr, c.y + mt + mb};
}

void Button::layout_children() {
  const NinePatch* st = current_style();
  double ml = st ? st->content[LEFT] : 4, mr = st ? st->content[RIGHT] : 4;
  double mt = st ? st->content[TOP] : 4, mb = st ? st->content[BOTTOM] : 4;
  Rect inner{ml, mt, std::max(0.0, rect.w - ml - mr), std::max(0.0, rect.h - mt - mb)};
  for (const auto& ch : children())
    if (ch->visible && !ch->freeing()) fit_child(*ch, inner);
}

void Button::draw(Painter& p) {
  const Rect box = p.at(Rect{0, 0, rect.w, rect.h});
  const State s = state();
  const NinePatch* st = current_style();
  if (st) st->draw(p.canvas, box, p.scale, p.alpha);
  if (has_focus() && style[FOCUS]) style[FOCUS]->draw(p.canvas, box, p.scale, p.alpha);
  double ml = st ? st->content[LEFT] : 4, mr = st ? st->content[RIGHT] : 4;
  double mt = st ? st->content[TOP] : 4, mb = st ? st->content[BOTTOM] : 4;
  Rect inner{ml, mt, std::max(0.0, rect.w - ml - mr), std::max(0.0, rect.h - mt - mb)};
  const uint8_t a = static_cast<uint8_t>(std::clamp(std::lround(255.0 * p.alpha), 0L, 255L));
  TextFace* f = the_face();
  // Text is rendered at its final screen size, and its image sizes are divided by p.scale to get
  // back to layout units. At scale 1.5, 20 px text renders at 30 px, and an image 90 wide counts
  // as 60.
  const int spx = std::max(1, static_cast<int>(std::lround(px * p.scale)));
  const int sol = outline > 0 ? std::max(1, static_cast<int>(std::lround(outline * p.scale))) : 0;
  std::vector<std::shared_ptr<const Image>> txts;
  double tw = 0.0, th = 0.0;
  if (f && !text.empty()) {
    for (const std::string& line : caption_lines(text)) {
      auto img = f->render(line, spx, font_color[std::min<int>(s, DISABLED)], sol, outline_color);
      if (!img || img->empty()) continue;
      tw = std::max(tw, img->width() / p.scale);
      // Lines stack by their text; the outlines of neighbours may overlap.
      th += (txts.empty() ? img->height() : img->height() - 2.0 * sol) / p.scale;
      txts.push_back(std::move(img));
    }
  }
  const bool has_text = !txts.empty();
  Rect icon_box;
  if (icon && !icon->empty()) {
    double iw = icon->width(), ih = icon->height();
    if (icon_top) {
      double maxw = icon_max_w > 0 ? std::min(icon_max_w, inner.w) : inner.w;
      double maxh = std::max(0.0, inner.h - th);
      // Without icon_max_w the icon only shrinks; with it the icon may also grow. A 32 by 32 icon
      // with icon_max_w 48 and 40 of height left gets min(1.5, 1.25), so it is drawn 40 by 40.
      double k = std::min({maxw / iw, maxh / ih, icon_max_w > 0 ? 1e9 : 1.0});
      iw *= k;
      ih *= k;
      icon_box = {inner.x + (inner.w - iw) / 2.0, inner.y, iw, ih};
    } else {
      if (icon_max_w > 0 && iw > icon_max_w) {
        ih *= icon_max_w / iw;
        iw = icon_max_w;
      }
      if (ih > inner.h && ih > 0) {
        iw *= inner.h / ih;
        ih = inner.h;
      }
      // Icon, gap and text are centred as one block. The gap of 6 must match the one in
      // content_min_size().
      double total = iw + (tw > 0 ? 6 + tw : 0);
      double x = inner.x + (inner.w - total) / 2.0;
      icon_box = {x, inner.y + (inner.h - ih) / 2.0, iw, ih};
    }
    Color tint = icon_tint;
    // Multiplies the two alphas: a tint alpha of 200 at a painter alpha of 128 gives 100.
    tint.a = static_cast<uint8_t>(tint.a * a / 255);
    if (disabled) tint = Color{static_cast<uint8_t>(tint.r * 0.55), static_cast<uint8_t>(tint.g * 0.55),
                               static_cast<uint8_t>(tint.b * 0.55), tint.a};
    p.canvas.draw_image(*icon, {0, 0, static_cast<double>(icon->width()), static_cast<double>(icon->height())},
                        p.at(icon_box), tint);
  }
  if (has_text) {
    double x, y;
    if (icon && !icon->empty() && icon_top) {
      x = inner.x + (inner.w - tw) / 2.0;
      // Text sits at the bottom of the content area but is pushed down rather than overlapping the
      // icon.
      y = std::max(icon_box.bottom(), inner.bottom() - th);
    } else if (icon && !icon->empty()) {
      x = icon_box.right() + 6;
      y = inner.y + (inner.h - th) / 2.0;
    } else {
      x = text_align == Align::Begin ? inner.x : text_align == Align::Center ? inner.x + (inner.w - tw) / 2.0 : inner.right() - tw;
      y = inner.y + (inner.h - th) / 2.0;
    }
    for (const auto& txt : txts) {
      const double lw = txt->width() / p.scale;
      // text_align applies only without an icon; beside or below one, each line is centred within
      // the widest line.
      const double lx = text_align == Align::Begin && !(icon && !icon->empty()) ? x
                        : text_align == Align::End && !(icon && !icon->empty()) ? x + tw - lw
                                                                                 : x + (tw - lw) / 2.0;
      Vec2 at = p.at(Vec2{lx, y});
      // Rounded to whole pixels because the image already has its screen size; a fractional
      // position could blur it.
      p.canvas.draw_image(*txt, {std::round(at.x), std::round(at.y)}, Color{255, 255, 255, a});
      // Steps by the same amount th was summed with: two images 30 high with an outline of 2 take
      // 30 + 26 = 56 screen pixels, the second starting 26 below the first.
      y += (txt->height() - 2.0 * sol) / p.scale;
    }
  }
}

}  // namespace ewt::gui
