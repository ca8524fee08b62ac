#pragma once
// OnlineMenu: the title screen's online pages. Players name themselves,
// host or join a game on the local network, enter an online room by code,
// wait in the lobby, pick sides and settings and start the battle.
//
// Each page is first built as a small data model (OnlinePage: notes,
// fields, choices, buttons, the lobby's rows, each with its caption and
// whether it is live); the model is then drawn into the title's menu column
// through the title's own menu operations (OnlineMenuHost). All the logic
// can thus be driven and checked headless through the model.
//
// Rebuilding the lobby (on every lobby change) compares the new model with
// the one on screen: when only texts and states changed, the widgets are
// updated in place, so a press under way ("Ready!", "Join ...") is not lost
// and the chat box (on the interface layer, outside the menu column) keeps
// its typed text and focus.
//
// The network match is started by start-up's wiring on Net's `started`;
// this menu only reacts to it: once a match has started it ignores every
// later `started`, `left` and `failed` of that lobby, and a set-up the
// session refuses is toasted with its reason.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/presentation_rng.h"
#include "core/signal.h"
#include "core/value.h"
#include "platform/gui_box.h"
#include "platform/gui_button.h"
#include "platform/gui_label.h"
#include "platform/gui_widget.h"

namespace ewt {

class ChatBox;
class InputQueue;
class Net;
class Session;
class Updates;
class Voice;

// What the online menu needs of the title screen.
class OnlineMenuHost {
 public:
  virtual ~OnlineMenuHost() = default;
  virtual void _clear_menu() = 0;
  virtual gui::Button& _add(const std::string& text, std::function<void()> action, int row) = 0;
  virtual void _toast(const std::string& text) = 0;
  virtual void _main_menu() = 0;
  virtual gui::Box& menu() = 0;     // the menu column
  virtual gui::Widget& ui() = 0;    // the interface layer's base
  virtual gui::Widget* logo() = 0;  // the logo column (may be null)
};

// One entry of a page.
struct OnlineItem {
  enum class Kind { Note, Small, Field, Choice, Button, Row, Players };
  Kind kind = Kind::Note;
  std::string text;   // note, caption of a field or choice, button caption
  std::string value;  // a field's text, a choice's current value
  std::vector<std::pair<std::string, std::string>> options;  // a choice's (value, label)
  double width = 96.0;  // a choice's buttons
  int row = 0;          // a button's art row
  bool enabled = true;
  size_t max_length = 64;
  std::function<void(const std::string&)> edit;  // a field's edits, a choice's picks
  std::function<void()> press;                   // a button
  std::vector<OnlineItem> parts;                 // a Row: items side by side
  std::vector<std::pair<int, std::string>> rows; // Players: slot, row text
  int columns = 1;                               // Players
};

struct OnlinePage {
  std::string name;
  std::vector<OnlineItem> items;
  // Texts of every note, choice caption and button, in order (tests).
  std::vector<std::string> texts() const;
};

class OnlineMenu {
 public:
  static constexpr int MAX_SLOTS = 8;
  static constexpr double ROWS_EVERY = 2.0;
  static constexpr double JOIN_EVERY = 1.0;
  static constexpr double CHAT_LEFT = 40.0;
  static constexpr double CHAT_BOTTOM = 24.0;

  struct Env {
    OnlineMenuHost* host = nullptr;
    Net* net = nullptr;
    Voice* voice = nullptr;       // null: no voice chat
    Session* session = nullptr;
    Updates* updates = nullptr;   // null: never too old
    InputQueue* input = nullptr;  // the chat box's keys; null: none
    int key_priority = 4;         // below the title's layer, so fields come first
    // Opens the download link; empty: Updates' open_download.
    std::function<void()> open_download;
    std::function<void(bool)> text_focus;
  };

  explicit OnlineMenu(Env env);
  ~OnlineMenu();
  OnlineMenu(const OnlineMenu&) = delete;
  OnlineMenu& operator=(const OnlineMenu&) = delete;

  // --- pages ---
  void page();
  void join_wifi();
  void host_wifi();
  void join_found(const std::string& address);
  void join_ip();
  void room();
  void advanced();
  void connecting();
  void lobby();

  const std::string& _page() const { return page_; }
  const OnlinePage& model() const { return model_; }
  ChatBox* _chat() const;
  const std::map<int, gui::WidgetRef<gui::Label>>& _rows() const { return rows_; }
  bool match_started() const { return started_; }

  // Acts as the player would on the shown model (tests and the screenshot
  // mode): presses the first live button with this caption; types into the
  // field with this caption; picks an option of the choice with this caption.
  bool press(const std::string& caption);
  bool type(const std::string& caption, const std::string& text);
  bool pick(const std::string& caption, const std::string& value);
  const OnlineItem* find(const std::string& text) const;

  // Refreshes the lobby's row texts (every ROWS_EVERY seconds, and when a
  // voice starts or stops).
  void refresh_rows();
  // Every drawn frame.
  void frame(double dt);

  PresentationRng& rng() { return rng_; }

 private:
  void show(OnlinePage p);
  void draw_page();
  bool same_shape(const OnlinePage& a, const OnlinePage& b) const;
  void update_in_place();
  void draw_item(gui::Box& into, const OnlineItem& item, std::vector<size_t> path);
  OnlineItem* at(const std::vector<size_t>& path);
  std::vector<std::pair<int, std::string>> row_texts() const;
  void sync_chat();
  void leave_to_online();
  void save();
  std::string player_name() const;

  Env env_;
  std::string page_;
  double refresh_t_ = 0.0;
  OnlinePage model_;
  std::map<int, gui::WidgetRef<gui::Label>> rows_;
  gui::WidgetRef<ChatBox> chat_;
  // Widgets of the drawn model, by item path ("0", "3.1"), for in-place updates.
  std::map<std::string, gui::WidgetRef<gui::Widget>> drawn_;
  bool start_pressed_ = false;
  bool started_ = false;
  PresentationRng rng_;
  std::vector<Connection> connections_;
};

}  // namespace ewt
