#pragma once
// The title screen's interface over the background match: a shade, the logo
// column at the left (the two title words, the tagline ribbon, the version
// line and the update button), the menu column at the right and a toast
// line at the bottom. Its menus start every kind of game through the
// Session.
//
// The menu operations (_clear_menu, _add, _toast, _main_menu) and the
// fields ui, menu and logo are what the online menu draws its pages with.
// Entries whose subsystem this build does not have yet (the campaign, the
// tutorial, online play, the unit tree) are left out rather than shown
// broken.
//
// Handlers run inside the input delivery of a frame: a starter they call
// changes the scene at the end of that frame, so nothing here is freed
// under a running handler. Widgets are freed at the end of the frame too.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/signal.h"
#include "platform/gui_box.h"
#include "platform/gui_button.h"
#include "platform/gui_label.h"
#include "platform/gui_layer.h"

namespace ewt {

class App;
class Canvas;
class Net;
class OnlineMenu;
class Session;
class Updates;
class Voice;

class TrainingTree;

class TitleScreen {
 public:
  struct Env {
    App* app = nullptr;
    Session* session = nullptr;
    Updates* updates = nullptr;
    bool sandbox_row = false;  // EWT_SANDBOX set, not a phone or tablet build
    Net* net = nullptr;        // null: no online play in this run
    Voice* voice = nullptr;
  };
  struct RowItem {
    std::string text;
    std::function<void()> action;
    int row = 0;
  };

  static constexpr double MENU_GAP = 12.0;
  static constexpr double TOAST_HOLD = 2.0;
  static constexpr double TOAST_FADE = 0.6;
  static constexpr const char* TAGLINE = "A 2D RTS Fantasy Game";
  static constexpr const char* NEWCOMER_TIP = "New here? Start with How to Play";
  static constexpr const char* CREDITS =
      "Every picture, sound and tune of this game is drawn and played by its own code.";

  explicit TitleScreen(Env env);
  ~TitleScreen();
  TitleScreen(const TitleScreen&) = delete;
  TitleScreen& operator=(const TitleScreen&) = delete;

  gui::GuiLayer ui;
  gui::Box* menu = nullptr;
  gui::Box* logo = nullptr;

  // --- the menu operations ---
  void _clear_menu();
  gui::Button& _add(const std::string& text, std::function<void()> action, int row = 0);
  void _add_row(const std::vector<RowItem>& items);
  void _toast(const std::string& text);
  void _main_menu();
  void campaign_menu();
  void skirmish_menu();
  void settings_menu();
  // Creates the online menu on first use and shows its first page.
  void online_menu();
  // The unit tree screen over the title (human names and pictures).
  void open_unit_tree();
  TrainingTree* unit_tree() const { return tree_.get(); }
  OnlineMenu* online() const { return online_.get(); }

  // Shows or hides the update button and names the version.
  void refresh_update_button();
  gui::Button* update_button() const { return update_button_; }
  const std::string& toast_text() const { return toast_->text; }
  double toast_alpha() const { return toast_->alpha; }

  // The captions of the menu's buttons, in order (tests and tools).
  std::vector<std::string> menu_captions() const;
  // The menu's first (or last) button with this caption, or null.
  gui::Button* find_button(const std::string& caption, bool last = false) const;

  void frame(double dt);
  void draw(Canvas& canvas);

 private:
  void build_logo();
  gui::Box& choice_row();
  void choice(gui::Box& row, const std::string& label, bool selected, std::function<void()> pick);
  void later(std::function<void()> fn);

  Env env_;
  gui::Label* toast_ = nullptr;
  gui::Button* update_button_ = nullptr;
  double toast_t_ = 0.0;
  Connection updates_changed_;
  class OnlineHost;
  std::unique_ptr<OnlineHost> online_host_;
  std::unique_ptr<OnlineMenu> online_;  // freed before the layer it draws into
  std::unique_ptr<TrainingTree> tree_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ewt
