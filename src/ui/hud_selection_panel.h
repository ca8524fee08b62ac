#pragma once
// The selection panel's widgets along the bottom edge: the portrait, the
// name line, the information text, the scrolling row of action buttons
// (the build menu's tabs and kinds among them), the short end row for Stop
// and Cancel, and the close button. What they show comes from build_panel
// (hud_selection.h); presses go through press_button (hud_actions.h).
//
// refresh() runs on every selection change (after force_rebuild) and every
// 0.2 s: the buttons are rebuilt only when the selection key changed; in
// between, a building's information text is recomputed and every standing
// button's greyed state is checked again, so a button that became possible
// can be pressed without reselecting.
//
// Widgets are held through WidgetRef and buttons by their index in the
// content, so a press never reaches a freed widget or a stale entity.
#include <functional>
#include <string>
#include <vector>

#include "platform/gui_box.h"
#include "platform/gui_button.h"
#include "platform/gui_image_rect.h"
#include "platform/gui_label.h"
#include "platform/gui_panel.h"
#include "platform/gui_scroll_area.h"
#include "ui/hud_actions.h"
#include "ui/hud_selection.h"

namespace ewt {

class Match;

class SelectionPanel {
 public:
  static constexpr double PORTRAIT = 46.0;
  static constexpr double BUTTON_W = 80.0;
  static constexpr double BUTTON_H = 86.0;
  static constexpr double INFO_W = 210.0;      // the information text wraps here
  static constexpr double TEXT_MIN_W = 90.0;
  static constexpr int ICON_W = 40, ICON_H = 36;  // button pictures fit this box
  static constexpr double BOTTOM_GAP = 4.0;
  static constexpr double SIDE_MARGIN = 96.0;
  static constexpr int INFO_LINES = 3;

  SelectionPanel(Match& m, PanelControls& controls);

  // Makes the widgets under parent, hidden, pinned to the bottom edge.
  gui::Panel& build(gui::Widget& parent);

  // The HUD's hooks: a toast and a sound for what a press says.
  std::function<void(const std::string&)> toast;
  std::function<void(const std::string&)> play;
  // The touch layout (decided once by the HUD).
  bool touch = false;
  // The open build tab; keeps its value for the whole match.
  std::string build_tab = "village";

  void refresh(const SelectionView& v);
  // Empties the key: the next refresh rebuilds the buttons.
  void force_rebuild() { sel_key_.clear(); }

  // Presses the standing button at index i as a click would; false when it
  // cannot be pressed (greyed, gone). For scripted input and tests.
  bool press(size_t i);
  void press_close();

  const PanelContent& content() const { return content_; }
  const std::string& sel_key() const { return sel_key_; }
  bool shown() const;
  // The width the panel's contents need (the HUD centres the panel on it).
  double content_width() const;
  // Per frame: gives the scrolling row as much of a HUD `hud_width` units
  // wide as it needs, so the panel's minimum width is what it wants to
  // show, up to what fits between the side margins (the right one is
  // `right_clear` on the touch layout).
  void fit_row(double hud_width, double right_clear = SIDE_MARGIN);

  gui::WidgetRef<gui::Panel> sel_panel;
  gui::WidgetRef<gui::ImageRect> sel_portrait;
  gui::WidgetRef<gui::Label> sel_name;
  gui::WidgetRef<gui::Label> sel_info;
  gui::WidgetRef<gui::ScrollArea> actions_scroll;
  gui::WidgetRef<gui::Box> actions;
  gui::WidgetRef<gui::Box> end_actions;
  gui::WidgetRef<gui::Button> close_button;
  // The standing buttons, by index of content().buttons (tabs included).
  std::vector<gui::WidgetRef<gui::Button>> buttons;

 private:
  void rebuild();
  void apply_greys();
  std::unique_ptr<gui::Button> make_button(size_t i);

  Match& game_;
  PanelControls& controls_;
  SelectionView view_;
  PanelContent content_;
  std::string sel_key_;
};

}  // namespace ewt
