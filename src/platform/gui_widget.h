#pragma once
// Our retained-mode interface controls: a tree of widgets that a GuiLayer
// lays out, draws and feeds with input once per frame.
//
// Coordinates: `rect` places a widget in its parent's units (position) and
// gives its size in its own units; `scale` multiplies everything inside it,
// so a root of scale 1.5 and size view / 1.5 covers the view exactly.
//
// Layout: a plain widget places each child by the child's anchors (0..1 of
// the parent's size) and offsets; when that box is smaller than the
// child's minimum size, the child grows towards its grow direction.
// Containers (Box, Grid, Panel, ScrollArea) place their children
// themselves and use the children's size flags.
//
// Ownership: a parent owns its children. queue_free() takes a widget out of
// the tree at the end of the frame (GuiLayer::end_frame), so handlers may
// free widgets, themselves included, while events are being delivered.
// Keep widgets across frames only through WidgetRef, which reads null once
// its widget is gone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "platform/color.h"
#include "platform/device.h"
#include "platform/input_event.h"

namespace ewt {
class Canvas;
}

namespace ewt::gui {

class Widget;
class GuiLayer;

enum class MouseFilter { Stop, Pass, Ignore };
enum class Grow { Begin, End, Both };
// Size flags: how a container places a child along one axis.
enum SizeFlags : int { FILL = 1, EXPAND = 2, SHRINK_BEGIN = 0, SHRINK_CENTER = 4, SHRINK_END = 8 };

// A generation-checked handle: null once the widget was freed.
template <class T = Widget>
class WidgetRef {
 public:
  WidgetRef() = default;
  WidgetRef(std::shared_ptr<Widget*> slot, T* w) : slot_(std::move(slot)), w_(w) {}
  T* get() const { return slot_ && *slot_ != nullptr ? w_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    slot_.reset();
    w_ = nullptr;
  }

 private:
  std::shared_ptr<Widget*> slot_;
  T* w_ = nullptr;
};

// Where a widget draws: its top-left corner on screen and the screen
// pixels per unit of its own.
struct Painter {
  Canvas& canvas;
  Vec2 origin;
  double scale = 1.0;
  double alpha = 1.0;
  Vec2 at(Vec2 local) const { return origin + local * scale; }
  Rect at(Rect local) const { return {origin.x + local.x * scale, origin.y + local.y * scale, local.w * scale, local.h * scale}; }
};

// An input event as a widget sees it: `pos` in the widget's own units.
struct GuiEvent {
  InputEvent ev;
  Vec2 pos;
  bool inside = false;  // pos lies within the widget
};

class Widget {
 public:
  Widget();
  virtual ~Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;

  // --- tree ---
  Widget* parent() const { return parent_; }
  template <class T>
  T& add(std::unique_ptr<T> child) {
    T& ref = *child;
    adopt(std::move(child));
    return ref;
  }
  template <class T, class... A>
  T& make(A&&... args) {
    return add(std::make_unique<T>(std::forward<A>(args)...));
  }
  const std::vector<std::unique_ptr<Widget>>& children() const { return children_; }
  // Draws last, on top of its siblings.
  void move_to_front();
  // Out of the tree at the end of the frame; hidden and deaf at once.
  void queue_free();
  bool freeing() const { return freeing_; }
  // Frees every child that was queued, here and below.
  void sweep();
  // Removes every child (at the end of the frame).
  void clear_children();
  template <class T = Widget>
  WidgetRef<T> ref() {
    return WidgetRef<T>(slot_, static_cast<T*>(this));
  }
  // The first widget below (depth first) with this name.
  Widget* find(const std::string& widget_name);

  // --- placement ---
  double anchor[4] = {0, 0, 0, 0};   // by Side: left, top, right, bottom
  double offset[4] = {0, 0, 0, 0};
  Grow grow_h = Grow::End, grow_v = Grow::End;
  int size_h = FILL, size_v = FILL;  // size flags inside containers
  double stretch = 1.0;              // share of the extra space among EXPAND siblings
  Vec2 min_size;                     // a floor for the minimum size
  double scale = 1.0;
  Rect rect;                         // position in the parent's units, size in its own
  // Sets anchors and offsets so the widget fills the parent (less margins).
  void fill_parent(double margin = 0.0);
  // Every anchor to one point of the parent, every offset to (ox, oy).
  void set_pin(double ax, double ay, double ox, double oy);

  // --- look and behaviour ---
  std::string name;
  bool visible = true;
  double alpha = 1.0;  // multiplies the drawing of this widget and its children
  MouseFilter mouse_filter = MouseFilter::Pass;
  bool focusable = false;       // Tab reaches it
  bool focus_on_click = false;  // a press gives it the keys (text fields, sliders)
  bool clip = false;   // children are cut to this widget's rectangle
  std::string tooltip;
  CursorShape cursor = CursorShape::Arrow;

  bool visible_in_tree() const;
  // The larger of min_size and what the content needs. Within one layout
  // pass (LayoutPass) each widget works it out once.
  Vec2 minimum_size() const;
  virtual Vec2 content_min_size() const;
  // Places the children (called parents first by the layer).
  virtual void layout_children();
  void layout_tree();
  // The screen pixels per own unit, and the own point of a screen point.
  double global_scale() const;
  Vec2 global_origin() const;
  Rect global_rect() const;
  Vec2 to_local(Vec2 screen) const;
  virtual bool has_point(Vec2 local) const;

  // --- overridables ---
  virtual void draw(Painter& p) { (void)p; }
  // Pointer, wheel and key events; true when used.
  virtual bool gui_input(const GuiEvent& e) {
    (void)e;
    return false;
  }
  virtual void focus_changed(bool has_focus) { (void)has_focus; }
  virtual void hover_changed(bool hovered) { (void)hovered; }
  // A capture of the pointer ended without its release (the widget was
  // hidden or freed, or the layer was reset).
  virtual void capture_lost() {}
  // A visible caption, for searches by text ("" for none).
  virtual std::string caption() const { return {}; }
  virtual bool is_button() const { return false; }

  GuiLayer* layer() const;
  bool has_focus() const;
  bool hovered() const;

 protected:
  // Places one child inside a box (in own units) by its size flags.
  static void fit_child(Widget& child, Rect box);

 private:
  friend class GuiLayer;
  void adopt(std::unique_ptr<Widget> child);
  void place_by_anchors(Widget& child) const;

  Widget* parent_ = nullptr;
  GuiLayer* layer_ = nullptr;  // set on the base widget of a layer
  mutable Vec2 min_memo_;
  mutable uint64_t min_memo_pass_ = 0;
  std::vector<std::unique_ptr<Widget>> children_;
  std::shared_ptr<Widget*> slot_;
  bool freeing_ = false;
};

// While one lives, the widgets' minimum sizes are taken as fixed: each is
// worked out once and remembered (layouts ask for them many times).
class LayoutPass {
 public:
  LayoutPass();
  ~LayoutPass();
  LayoutPass(const LayoutPass&) = delete;
  LayoutPass& operator=(const LayoutPass&) = delete;
  static uint64_t current();  // 0 outside a pass
};

// A plain coloured rectangle (a shade, a separator).
class ColorRect : public Widget {
 public:
  explicit ColorRect(Color c = Color{0, 0, 0, 255}) : color(c) { mouse_filter = MouseFilter::Stop; }
  Color color;
  // Called on a left press on it (a shade that closes what it covers).
  std::function<void()> on_press;
  void draw(Painter& p) override;
  bool gui_input(const GuiEvent& e) override;
};

}  // namespace ewt::gui
