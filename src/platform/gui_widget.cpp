/*
 * Keeps a tree of widgets: who owns whom, where each one sits and which are leaving. Freeing takes
 * two steps, a flag set by queue_free and a later sweep that destroys; find, layout and visibility
 * pass over flagged widgets in between. Layout runs from parent to child, so a rectangle is
 * settled before the children are placed against it. Screen positions are not stored but worked
 * out up the parent chain on demand.
 */
#include "platform/gui_widget.h"

#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "platform/gui_layer.h"
#include "platform/gui_nine_patch.h"

namespace ewt::gui {

Widget::Widget() : slot_(std::make_shared<Widget*>(this)) { mouse_filter = MouseFilter::Ignore; }

// The shared slot is nulled first, so a WidgetRef to this widget already reads null while its
// children are being destroyed.
Widget::~Widget() {
  *slot_ = nullptr;
  // Children go first, while their parent still stands.
  children_.clear();
}

void Widget::adopt(std::unique_ptr<Widget> child) {
  if (!child) return;
  child->parent_ = this;
  children_.push_back(std::move(child));
}

void Widget::move_to_front() {
  if (!parent_) return;
  auto& list = parent_->children_;
  auto it = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
  if (it == list.end() || std::next(it) == list.end()) return;
  // The pointer is moved out before the erase, which would otherwise destroy this widget.
  std::unique_ptr<Widget> me = std::move(*it);
  list.erase(it);
  list.push_back(std::move(me));
}

void Widget::queue_free() { freeing_ = true; }

void Widget::clear_children() {
  for (auto& c : children_) c->queue_free();
}

void Widget::sweep() {
  // Flagged children go with their whole subtrees, so the recursion below meets only survivors.
  std::erase_if(children_, [](const std::unique_ptr<Widget>& c) { return c->freeing_; });
  for (auto& c : children_) c->sweep();
}

Widget* Widget::find(const std::string& widget_name) {
  for (auto& c : children_) {
    if (c->freeing_) continue;
    if (c->name == widget_name) return c.get();
    if (Widget* w = c->find(widget_name)) return w;
  }
  return nullptr;
}

void Widget::fill_parent(double margin) {
  anchor[LEFT] = anchor[TOP] = 0.0;
  anchor[RIGHT] = anchor[BOTTOM] = 1.0;
  offset[LEFT] = offset[TOP] = margin;
  // Right and bottom offsets count from the far edge, hence the minus: in a parent 200 wide,
  // margin 10 gives 10 to 190.
  offset[RIGHT] = offset[BOTTOM] = -margin;
}

void Widget::set_pin(double ax, double ay, double ox, double oy) {
  anchor[LEFT] = anchor[RIGHT] = ax;
  anchor[TOP] = anchor[BOTTOM] = ay;
  offset[LEFT] = offset[RIGHT] = ox;
  offset[TOP] = offset[BOTTOM] = oy;
  // Growth leads away from the pinned edge, or both ways from the middle. The match is exact: an
  // anchor of 0.75 grows towards the end.
  grow_h = ax == 1.0 ? Grow::Begin : ax == 0.5 ? Grow::Both : Grow::End;
  grow_v = ay == 1.0 ? Grow::Begin : ay == 0.5 ? Grow::Both : Grow::End;
}

bool Widget::visible_in_tree() const {
  for (const Widget* w = this; w; w = w->parent_)
    if (!w->visible || w->freeing_) return false;
  return true;
}

namespace {
uint64_t g_pass = 0;       // the pass in force, 0 outside
uint64_t g_pass_seq = 0;   // the last pass handed out
int g_pass_depth = 0;
}  // namespace

LayoutPass::LayoutPass() {
  // Only the outermost pass takes a new number; nested ones share it and its remembered sizes. The
  // sequence is not reset, so a memo from an earlier pass cannot match.
  if (g_pass_depth++ == 0) g_pass = ++g_pass_seq;
}
LayoutPass::~LayoutPass() {
  if (--g_pass_depth == 0) g_pass = 0;
}
uint64_t LayoutPass::current() { return g_pass; }

Vec2 Widget::minimum_size() const {
  // Zero means no pass and is also a new widget's memo stamp, so without the first test a widget
  // never measured would return its empty memo.
  if (g_pass != 0 && min_memo_pass_ == g_pass) return min_memo_;
  Vec2 c = content_min_size();
  Vec2 m{std::max(min_size.x, c.x), std::max(min_size.y, c.y)};
  if (g_pass != 0) {
    min_memo_ = m;
    min_memo_pass_ = g_pass;
  }
  return m;
}

Vec2 Widget::content_min_size() const { return {}; }

void Widget::place_by_anchors(Widget& child) const {
  const Vec2 p = rect.size();
  double l = p.x * child.anchor[LEFT] + child.offset[LEFT];
  double r = p.x * child.anchor[RIGHT] + child.offset[RIGHT];
  double t = p.y * child.anchor[TOP] + child.offset[TOP];
  double b = p.y * child.anchor[BOTTOM] + child.offset[BOTTOM];
  const double s = child.scale > 0 && std::isfinite(child.scale) ? child.scale : 1.0;
  // The minimum is in the child's units and the box in the parent's. At scale 2, a minimum width
  // of 50 needs 100 here, and the division at the end stores 50 again.
  const Vec2 m = child.minimum_size() * s;
  // Widens a span that is too short. For 90 to 100 with a need of 40, End gives 90 to 130, Begin
  // 60 to 100 and Both 75 to 115.
  auto grow = [](double& lo, double& hi, double need, Grow g) {
    if (hi - lo >= need) return;
    if (g == Grow::End) {
      hi = lo + need;
    } else if (g == Grow::Begin) {
      lo = hi - need;
    } else {
      double c = (lo + hi) / 2.0;
      lo = c - need / 2.0;
      hi = c + need / 2.0;
    }
  };
  grow(l, r, m.x, child.grow_h);
  grow(t, b, m.y, child.grow_v);
  child.rect = {l, t, (r - l) / s, (b - t) / s};
}

void Widget::fit_child(Widget& child, Rect box) {
  const Vec2 m = child.minimum_size();
  Rect r = box;
  if (!(child.size_h & FILL)) {
    r.w = std::min(m.x, box.w);
    if (child.size_h & SHRINK_CENTER) r.x = box.x + (box.w - r.w) / 2.0;
    else if (child.size_h & SHRINK_END) r.x = box.right() - r.w;
  }
  if (!(child.size_v & FILL)) {
    r.h = std::min(m.y, box.h);
    if (child.size_v & SHRINK_CENTER) r.y = box.y + (box.h - r.h) / 2.0;
    else if (child.size_v & SHRINK_END) r.y = box.bottom() - r.h;
  }
  // The minimum wins over the box. As this follows the alignment, a child too large for its box
  // sticks out to the right and below.
  r.w = std::max(r.w, m.x);
  r.h = std::max(r.h, m.y);
  child.rect = r;
}

void Widget::layout_children() {
  for (auto& c : children_)
    if (!c->freeing_) place_by_anchors(*c);
}

void Widget::layout_tree() {
  layout_children();
  for (auto& c : children_)
    if (!c->freeing_ && c->visible) c->layout_tree();
}

double Widget::global_scale() const {
  double s = 1.0;
  for (const Widget* w = this; w; w = w->parent_) s *= w->scale;
  return s;
}

Vec2 Widget::global_origin() const {
  if (!parent_) return rect.position();
  // The position is in the parent's units, so the parent's scale applies and not this widget's
  // own: a child at 10 in a parent at 100 with scale 2 starts at 120.
  return parent_->global_origin() + rect.position() * parent_->global_scale();
}

Rect Widget::global_rect() const {
  Vec2 o = global_origin();
  double s = global_scale();
  return {o.x, o.y, rect.w * s, rect.h * s};
}

Vec2 Widget::to_local(Vec2 screen) const {
  double s = global_scale();
  return (screen - global_origin()) / (s != 0.0 ? s : 1.0);
}

bool Widget::has_point(Vec2 local) const { return Rect{0, 0, rect.w, rect.h}.contains(local); }

GuiLayer* Widget::layer() const {
  const Widget* w = this;
  while (w->parent_) w = w->parent_;
  return w->layer_;
}

void ColorRect::draw(Painter& p) {
  Color c = color;
  c.a = static_cast<uint8_t>(std::clamp(std::lround(c.a * p.alpha), 0L, 255L));
  if (c.a > 0) p.canvas.fill_rect(p.at(Rect{0, 0, rect.w, rect.h}), c);
}

bool ColorRect::gui_input(const GuiEvent& e) {
  if (e.ev.type == InputType::MouseButton && e.ev.button == MouseButton::Left && e.ev.pressed && on_press) {
    // Deferred to the end of the handler chain's work: the press may free us.
    auto fn = on_press;
    // The call runs on a copy, so a handler that replaces on_press does not destroy the function
    // it is running in.
    fn();
    return true;
  }
  return false;
}

}  // namespace ewt::gui
