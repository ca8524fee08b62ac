#pragma once
// One screen-space layer of interface widgets: it lays them out over the
// view, draws them, and takes the input events meant for them from the
// input queue (as an interface handler of its priority).
//
// Pointer events go to the topmost visible widget under the pointer that
// does not ignore the pointer, then up through its parents until one uses
// the event or a widget that stops the pointer is reached; a stopped event
// is taken from the world. A press captures the pointer: its motion and its
// release go to the widget that took the press, wherever they happen.
//
// Touch: the queue offers a touch and then the mouse events it synthesises
// for the primary finger. Widgets act on the synthesised mouse events
// only; the touch itself is merely taken when it lands on a widget, so the
// world never sees it and one tap acts exactly once.
//
// Keys go to the focused widget (text fields, sliders, buttons); Tab and
// Shift+Tab move the focus through the visible focusable widgets in tree
// order, and a press focuses the widgets that ask for it (text fields and
// sliders; a clicked button does not keep the keys). Keys nobody uses go on
// to the world.
//
// Tooltips show after the pointer rests on a widget for TOOLTIP_DELAY
// seconds (not for touches); the cursor shape follows the hovered widget.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/signal.h"
#include "platform/gui_widget.h"
#include "platform/input_queue.h"

namespace ewt {
class Canvas;
class TextFace;
}  // namespace ewt

namespace ewt::gui {

struct NinePatch;

class GuiLayer {
 public:
  static constexpr double TOOLTIP_DELAY = 0.5;

  GuiLayer();
  ~GuiLayer();
  GuiLayer(const GuiLayer&) = delete;
  GuiLayer& operator=(const GuiLayer&) = delete;

  // Registers with the queue at this priority (higher lies above).
  void attach(InputQueue& queue, int priority);
  void detach() { connection_.disconnect(); }

  // The widget covering the whole view; everything of the layer hangs below it.
  Widget& base() { return *base_; }

  void set_view_size(Vec2 size);
  Vec2 view_size() const { return view_; }
  // Lays the tree out; also done before every draw and every event.
  void layout();
  void draw(Canvas& canvas);
  // One event; true when the interface took it.
  bool handle(const InputEvent& e);
  // Per drawn frame: tooltip timing (real seconds) and checks on the capture.
  void frame(double real_dt);
  // Frees the widgets queued for freeing.
  void end_frame();

  Widget* hovered() const { return hovered_.get(); }
  Widget* focused() const { return focused_.get(); }
  Widget* captured() const { return captured_.get(); }
  void set_focus(Widget* w);
  // Ends a capture without its release (the widget hears capture_lost).
  void release_capture();
  // The visible widget under a screen point, or null.
  Widget* pick(Vec2 screen);

  // --- tooltips and cursor ---
  TextFace* tooltip_face = nullptr;
  int tooltip_px = 18;
  Color tooltip_text{255, 244, 220, 255};
  Color tooltip_fill{40, 28, 20, 230};
  std::shared_ptr<NinePatch> tooltip_panel;
  const std::string& tooltip_shown() const { return tip_text_; }
  std::function<void(CursorShape)> on_cursor;

 private:
  bool deliver(Widget* target, const InputEvent& e, bool* stopped);
  Widget* pick_in(Widget& w, Vec2 origin, double scale, Vec2 screen);
  void draw_tree(Widget& w, Canvas& canvas, Vec2 origin, double scale, double alpha);
  void set_hover(Widget* w);
  void move_focus(bool backwards);
  void draw_tooltip(Canvas& canvas);

  std::unique_ptr<Widget> base_;
  Vec2 view_{1280, 720};
  Connection connection_;
  WidgetRef<> hovered_, focused_, captured_;
  MouseButton capture_button_ = MouseButton::None;
  bool touch_pointer_ = false;  // the last pointer event came from a touch
  double rest_t_ = 0.0;
  Vec2 pointer_;
  std::string tip_text_;
  CursorShape cursor_ = CursorShape::Arrow;
  std::vector<Rect> clips_;
};

}  // namespace ewt::gui
