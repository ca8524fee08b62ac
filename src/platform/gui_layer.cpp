/*
 * Runs a widget tree for one view: events are laid out, picked and delivered, and drawing walks
 * the same tree with the same transforms. Hover, focus and capture are weakly tied state that the
 * event path sets and the per-frame check clears once their widget is no longer visible. Presses
 * set the capture, which then overrides picking for motion and release. Widgets marked for freeing
 * are passed over until the end-of-frame sweep, which belongs after event handling and drawing.
 */
#include "platform/gui_layer.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "platform/gui_nine_patch.h"
#include "platform/text_face.h"

namespace ewt::gui {

namespace {
// Rectangles that don't meet give a zero size, never a negative one.
Rect intersect(Rect a, Rect b) {
  double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  double x1 = std::min(a.right(), b.right()), y1 = std::min(a.bottom(), b.bottom());
  return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
}

// Collects parents before their children; a hidden widget takes its whole subtree out of the Tab
// order.
void collect_focusable(Widget& w, std::vector<Widget*>& out) {
  if (!w.visible || w.freeing()) return;
  if (w.focusable) out.push_back(&w);
  for (auto& c : w.children()) collect_focusable(*c, out);
}
}  // namespace

bool Widget::has_focus() const {
  GuiLayer* l = layer();
  return l && l->focused() == this;
}

bool Widget::hovered() const {
  GuiLayer* l = layer();
  return l && l->hovered() == this;
}

GuiLayer::GuiLayer() : base_(std::make_unique<Widget>()) {
  base_->layer_ = this;
  base_->name = "base";
}

// The queue's handler holds this layer's pointer, so it has to go before the layer does.
GuiLayer::~GuiLayer() { connection_.disconnect(); }

void GuiLayer::attach(InputQueue& queue, int priority) {
  connection_ = queue.add_handler(priority, [this](const InputEvent& e) { return handle(e); });
}

// A zero, negative or non-finite size is ignored and the last good view stays.
void GuiLayer::set_view_size(Vec2 size) {
  if (size.is_finite() && size.x > 0 && size.y > 0) view_ = size;
}

void GuiLayer::layout() {
  LayoutPass pass;
  base_->rect = {0, 0, view_.x, view_.y};
  base_->scale = 1.0;
  base_->layout_tree();
}

// Repeats the origin and scale arithmetic of draw_tree, so the two must change together or clicks
// miss what is drawn. Children are tried last to first, since later ones are drawn on top, and
// before the widget itself.
Widget* GuiLayer::pick_in(Widget& w, Vec2 origin, double scale, Vec2 screen) {
  if (!w.visible || w.freeing()) return nullptr;
  const Vec2 o = w.parent() ? origin + w.rect.position() * scale : w.rect.position();
  const double s = (w.parent() ? scale : 1.0) * w.scale;
  // At scale 10 by 2 steps, that is s = 20, a point 40 pixels from the origin is local 2; a zero
  // scale divides by 1 instead.
  const Vec2 local = (screen - o) / (s != 0.0 ? s : 1.0);
  const bool inside = w.has_point(local);
  // A clipping widget hides its children outside its own area from the pointer too; without clip,
  // children that stick out can still be hit.
  if (!w.clip || inside) {
    const auto& kids = w.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (Widget* hit = pick_in(**it, o, s, screen)) return hit;
  }
  if (inside && w.mouse_filter != MouseFilter::Ignore) return &w;
  return nullptr;
}

Widget* GuiLayer::pick(Vec2 screen) { return pick_in(*base_, {}, 1.0, screen); }

// Walks from the target to the base and converts the position for each widget on the way. The
// result tells whether a widget used the event; `stopped` tells whether an unused one was held
// back by a Stop widget.
bool GuiLayer::deliver(Widget* target, const InputEvent& e, bool* stopped) {
  bool used = false;
  if (stopped) *stopped = false;
  for (Widget* w = target; w; w = w->parent()) {
    GuiEvent ge{e, w->to_local(e.pos), false};
    ge.inside = w->has_point(ge.pos);
    // A handler may free widgets (deferred) but never destroys them now.
    if (w->visible_in_tree() && w->gui_input(ge)) {
      used = true;
      break;
    }
    // Checked after gui_input, so a Stop widget gets its own chance at the event before the walk
    // ends.
    if (w->mouse_filter == MouseFilter::Stop) {
      if (stopped) *stopped = true;
      break;
    }
  }
  return used;
}

void GuiLayer::set_hover(Widget* w) {
  Widget* old = hovered_.get();
  // Moving within one widget returns here, so it does not restart the tooltip's rest time.
  if (old == w) return;
  hovered_ = w ? w->ref() : WidgetRef<>();
  rest_t_ = 0.0;
  tip_text_.clear();
  if (old) old->hover_changed(false);
  if (w) w->hover_changed(true);
  // The nearest widget up the chain with a cursor other than Arrow decides the shape, so a plain
  // child shows its parent's.
  CursorShape want = CursorShape::Arrow;
  for (Widget* p = w; p; p = p->parent()) {
    if (p->cursor != CursorShape::Arrow) {
      want = p->cursor;
      break;
    }
  }
  if (want != cursor_) {
    cursor_ = want;
    if (on_cursor) on_cursor(want);
  }
}

void GuiLayer::set_focus(Widget* w) {
  Widget* old = focused_.get();
  if (old == w) return;
  // Set before the callbacks, so has_focus() already gives the new answer inside focus_changed.
  focused_ = w ? w->ref() : WidgetRef<>();
  if (old) old->focus_changed(false);
  if (w) w->focus_changed(true);
}

void GuiLayer::release_capture() {
  Widget* c = captured_.get();
  // Cleared before capture_lost, so a handler that calls back into here finds no capture and the
  // call ends.
  captured_.reset();
  capture_button_ = MouseButton::None;
  if (c) c->capture_lost();
}

// Steps with wrap-around: of 3 widgets, backwards from index 0 gives (0 + 3 - 1) % 3 = 2. When the
// focus is not in the list, it starts at the first, or at the last going backwards.
void GuiLayer::move_focus(bool backwards) {
  std::vector<Widget*> list;
  collect_focusable(*base_, list);
  if (list.empty()) return;
  auto it = std::find(list.begin(), list.end(), focused_.get());
  size_t i = 0;
  if (it == list.end()) {
    i = backwards ? list.size() - 1 : 0;
  } else {
    size_t at = static_cast<size_t>(it - list.begin());
    i = backwards ? (at + list.size() - 1) % list.size() : (at + 1) % list.size();
  }
  set_focus(list[i]);
}

bool GuiLayer::handle(const InputEvent& e) {
  // Picking reads the rectangles, so they must reflect changes made since the last event.
  layout();
  if (e.is_touch()) {
    // Only taken (so the world never sees it): widgets act on the mouse
    // events synthesised from it.
    touch_pointer_ = true;
    if (e.type != InputType::TouchDown) return false;
    Widget* hit = pick(e.pos);
    if (!hit) return false;
    // The touch is taken only if the hit widget or one of its parents stops the pointer; a hit on
    // passing widgets alone leaves it to the world.
    for (Widget* w = hit; w; w = w->parent())
      if (w->mouse_filter == MouseFilter::Stop) return true;
    return false;
  }
  if (e.is_mouse()) {
    touch_pointer_ = e.emulated_from_touch;
    pointer_ = e.pos;
  }
  switch (e.type) {
    case InputType::MouseButton: {
      if (e.pressed) {
        Widget* hit = pick(e.pos);
        // A second button pressed during a capture leaves hover, focus and capture alone and goes
        // to the capturing widget.
        if (!captured_) {
          set_hover(hit);
          if (!hit) {
            set_focus(nullptr);
            return false;
          }
          // The nearest widget up the chain that wants focus on click gets it; if there is none,
          // the press clears the focus.
          Widget* f = hit;
          while (f && !f->focus_on_click) f = f->parent();
          set_focus(f);
          // Captured before delivery, so the handler can already see the capture or release it.
          captured_ = hit->ref();
          capture_button_ = e.button;
        }
        Widget* target = captured_ ? captured_.get() : hit;
        bool stopped = false;
        bool used = deliver(target, e, &stopped);
        // The handler may have ended or moved the capture, so it is undone only if it is still the
        // one this press made.
        if (!used && !stopped && captured_.get() == target && capture_button_ == e.button) {
          captured_.reset();  // nobody wanted it: the world may have it
          capture_button_ = MouseButton::None;
        }
        tip_text_.clear();
        return used || stopped;
      }
      if (Widget* c = captured_.get()) {
        // Only the button that began the capture ends it; releases of others are delivered and the
        // capture goes on.
        bool ended = e.button == capture_button_;
        deliver(c, e, nullptr);
        if (ended && captured_.get() == c) {
          captured_.reset();
          capture_button_ = MouseButton::None;
        }
        // Hover stood still during the capture, so it catches up with the pointer here.
        set_hover(pick(e.pos));
        return true;
      }
      // A release whose press the interface never took belongs to the world.
      return false;
    }
    case InputType::MouseMotion: {
      if (Widget* c = captured_.get()) {
        deliver(c, e, nullptr);
        return true;
      }
      Widget* hit = pick(e.pos);
      set_hover(hit);
      if (!hit) return false;
      bool stopped = false;
      bool used = deliver(hit, e, &stopped);
      // A button held without a capture means the press was not kept here, so that drag stays with
      // the world even while it crosses a widget.
      return (used || stopped) && e.button_mask == 0;
    }
    case InputType::MouseWheel: {
      Widget* hit = pick(e.pos);
      if (!hit) return false;
      bool stopped = false;
      bool used = deliver(hit, e, &stopped);
      return used || stopped;
    }
    case InputType::Key: {
      Widget* f = focused_.get();
      if (f && !f->visible_in_tree()) {
        set_focus(nullptr);
        f = nullptr;
      }
      if (f && deliver(f, e, nullptr)) return true;
      // Reached only when the focused widget did not use the key, so a widget can keep Tab for
      // itself.
      if (e.key == SDLK_TAB && e.pressed && !e.ctrl && !e.alt) {
        std::vector<Widget*> list;
        collect_focusable(*base_, list);
        if (list.empty()) return false;
        move_focus(e.shift);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

void GuiLayer::frame(double real_dt) {
  if (Widget* c = captured_.get(); c && !c->visible_in_tree()) release_capture();
  // A capture that emptied without release_capture leaves its button behind.
  if (!captured_ && capture_button_ != MouseButton::None) capture_button_ = MouseButton::None;
  if (Widget* f = focused_.get(); f && !f->visible_in_tree()) set_focus(nullptr);
  Widget* h = hovered_.get();
  if (h && !h->visible_in_tree()) {
    set_hover(nullptr);
    h = nullptr;
  }
  if (!h || touch_pointer_ || captured_) {
    tip_text_.clear();
    rest_t_ = 0.0;
    return;
  }
  // A negative or non-finite step counts as no time.
  rest_t_ += std::isfinite(real_dt) && real_dt > 0 ? real_dt : 0.0;
  // With frames of 0.016 s the text appears on the 32nd, at 0.512 s. It comes from the nearest
  // widget up the chain that has a tooltip, and stays until cleared.
  if (rest_t_ >= TOOLTIP_DELAY && tip_text_.empty()) {
    for (Widget* w = h; w; w = w->parent()) {
      if (!w->tooltip.empty()) {
        tip_text_ = w->tooltip;
        break;
      }
    }
  }
}

// Tree walks and event delivery hold raw widget pointers, so this must not be called from inside
// them.
void GuiLayer::end_frame() { base_->sweep(); }

void GuiLayer::draw_tree(Widget& w, Canvas& canvas, Vec2 origin, double scale, double alpha) {
  if (!w.visible || w.freeing()) return;
  const Vec2 o = w.parent() ? origin + w.rect.position() * scale : w.rect.position();
  const double s = (w.parent() ? scale : 1.0) * w.scale;
  // Alpha multiplies down the tree: 0.5 inside 0.5 draws at 0.25. At zero the whole subtree is
  // skipped, though picking does not look at alpha.
  const double a = alpha * std::clamp(w.alpha, 0.0, 1.0);
  if (a <= 0.0) return;
  Painter p{canvas, o, s, a};
  w.draw(p);
  if (w.clip) {
    Rect r{o.x, o.y, w.rect.w * s, w.rect.h * s};
    // Nested clips intersect, so an inner area cannot draw outside an outer one.
    if (!clips_.empty()) r = intersect(r, clips_.back());
    clips_.push_back(r);
    canvas.set_clip(r);
  }
  for (auto& c : w.children()) draw_tree(*c, canvas, o, s, a);
  if (w.clip) {
    clips_.pop_back();
    if (clips_.empty())
      canvas.clear_clip();
    else
      canvas.set_clip(clips_.back());
  }
}

void GuiLayer::draw(Canvas& canvas) {
  set_view_size(canvas.size());
  layout();
  // The canvas may arrive in world space; its mode is put back at the end for the caller.
  const bool world = canvas.world_space();
  canvas.set_world_space(false);
  clips_.clear();
  draw_tree(*base_, canvas, {}, 1.0, 1.0);
  canvas.clear_clip();
  draw_tooltip(canvas);
  canvas.set_world_space(world);
}

void GuiLayer::draw_tooltip(Canvas& canvas) {
  if (tip_text_.empty() || !tooltip_face) return;
  const double pad = 8.0;
  std::vector<std::string> lines = tooltip_face->wrap(tip_text_, tooltip_px, 420.0);
  double w = 0.0, lh = tooltip_face->line_height(tooltip_px);
  for (const auto& l : lines) w = std::max(w, tooltip_face->measure(l, tooltip_px).x);
  Rect box{pointer_.x + 14.0, pointer_.y + 22.0, w + 2 * pad, lh * static_cast<double>(lines.size()) + 2 * pad};
  // Pointer x 1200, box width 216, view 1280: the box would end at 1430, so it moves left to 1064.
  // At the bottom edge it flips above the pointer instead, so as not to cover it.
  if (box.right() > view_.x) box.x = std::max(0.0, view_.x - box.w);
  if (box.bottom() > view_.y) box.y = std::max(0.0, pointer_.y - box.h - 6.0);
  if (tooltip_panel && tooltip_panel->texture)
    tooltip_panel->draw(canvas, box, 1.0, 1.0);
  else
    canvas.fill_rect(box, tooltip_fill);
  double y = box.y + pad;
  for (const auto& l : lines) {
    auto img = tooltip_face->render(l, tooltip_px, tooltip_text);
    if (img && !img->empty()) canvas.draw_image(*img, {std::round(box.x + pad), std::round(y)});
    y += lh;
  }
}

}  // namespace ewt::gui
