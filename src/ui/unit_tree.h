#pragma once
// TrainingTree: the full-screen "How units evolve" overlay (interface layer
// 25, above the HUD and the dialogue box; it works while the game is
// paused). It shows the roads from the peasant through the schools to the
// soldiers and their mounts, and the hybrids a trained soldier becomes in a
// second school, all from UnitTreeModel, built once when the screen is made.
//
// A press anywhere on the dark shade closes it, and so does its close
// button (on release, like every button); a press on the panel does not.
// close() is idempotent: the first call plays "click" and hides the screen.
// The screen then still takes the rest of the gesture that closed it (the
// made-up twin of a touch, the lift or the release), so the tap never also
// presses a HUD button under it; gone() tells the owner when it may be
// freed (after that gesture, at the end of a frame).
//
// The panel is laid out at its own size and drawn scaled down to fit a
// smaller screen.
//
// Opening it anywhere (the HUD, the title's "Unit Tree", the runner's
// picture): make one with faction_for(...), attach() it to the App's input
// queue, call frame() at the end of every frame and draw() above the other
// interface layers, and free it once gone().
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "core/signal.h"
#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/input_event.h"
#include "platform/input_queue.h"
#include "ui/unit_tree_model.h"

namespace ewt {

class Match;

class TrainingTree {
 public:
  static constexpr int LAYER = 25;
  static constexpr std::string_view TITLE = "How units evolve";

  // The faction whose names and pictures the tree shows: over a running
  // skirmish (the session's mode is "skirmish") the local clan's own
  // faction, which a save restores; everywhere else (the title, the
  // tutorial, the campaign, a network match) "human".
  static std::string faction_for(bool over_running_match, std::string_view session_mode,
                                 std::string_view local_faction);
  // The same for a screen opened over `match` (none: not over a match),
  // reading the faction of the local clan's PlayerState.
  static std::string faction_for(const Match* match, std::string_view session_mode);

  explicit TrainingTree(std::string_view faction);

  const UnitTreeModel& model() const { return model_; }
  std::function<void(const std::string&)> play_sound;
  Signal<> closed_signal;

  // click false: the caller has already played its own click (a button).
  void close(bool click = true);
  bool closed() const { return closed_; }
  // Closed, and the gesture that closed it is over: the owner may free it.
  bool gone() const { return closed_ && !standing_down_ && fingers_.empty() && buttons_ == 0 && !twin_down_; }

  // Every pointer event while open; afterwards only the closing gesture's.
  bool input(const InputEvent& e);
  // Registers input() with the queue at LAYER's priority, for as long as
  // this lives (or until attached again).
  void attach(InputQueue& queue) {
    input_conn_ = queue.add_handler(LAYER, [this](const InputEvent& e) { return input(e); });
  }
  // At the end of each drawn frame.
  void frame(double dt);
  void draw(Canvas& canvas);

  Vec2 screen{1280, 720};
  // The panel and the close button on screen.
  Rect panel_rect() const { return to_screen(Rect(0, 0, size_.x, size_.y)); }
  Rect close_rect() const { return to_screen(close_); }
  Vec2 panel_size() const { return size_; }

  // One thing to draw, in panel coordinates.
  struct Item {
    enum class Type { Box, Panel, Text, Picture, Arrow };
    Type type = Type::Box;
    Rect rect;
    Color fill;
    Color border;
    double border_width = 0.0;
    double radius = 0.0;
    std::string text;
    int size = 0;
    int outline = 0;
    TextAlign align = TextAlign::Left;
    TreePicture picture;
    Rect picture_src;  // a part of the picture's sheet (0 size: the whole picture)
    enum class Style { Paper, RedButton };
    Style style = Style::Paper;  // a kit panel
  };
  const std::vector<Item>& items() const { return items_; }

 private:
  Connection input_conn_;
  void lay_out();
  double fit_scale() const;
  Rect to_screen(Rect r) const;

  UnitTreeModel model_;
  std::vector<Item> items_;
  Vec2 size_;
  Rect close_;

  bool closed_ = false;
  bool standing_down_ = false;
  std::vector<int> fingers_;
  uint32_t buttons_ = 0;
  bool twin_down_ = false;
  int close_press_ = -2;  // the press that began on the close button: a finger, -1 the mouse
};

}  // namespace ewt
