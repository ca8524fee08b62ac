#pragma once
// ChatBox: text chat, quick phrases, the talk control and the players list
// of a room. The full variant sits in the lobby (the entry open from the
// start); the compact one sits in the battle HUD of network matches (the
// entry closed, at most one section open at a time, lines fading after
// FADE_AFTER seconds unless the entry is open).
//
// From top to bottom: the last SHOW_LINES chat lines, the bar ("Chat",
// "Quick", "Talk", "Players"), the entry (a text field and "Send"), the
// quick grid and the players list.
//
// Keys reach it through key(), which its owner calls with the keys no
// control took (attach() registers that with an input queue): V holds the
// voice in hold-to-talk mode, Enter opens the entry; both are consumed.
// A focused text field takes every key first, so typing "v" never talks.
//
// The microphone is never left open by accident: `hold` of Voice is cleared
// when the box is hidden or freed, when the window loses focus, and when the
// Talk button is released anywhere (it captures the press).
#include <functional>
#include <string>
#include <vector>

#include "core/signal.h"
#include "platform/gui_box.h"
#include "platform/gui_button.h"
#include "platform/gui_label.h"
#include "platform/gui_text_field.h"
#include "platform/input_event.h"

namespace ewt {

class InputQueue;
class Net;
class Voice;

class ChatBox : public gui::Box {
 public:
  static constexpr const char* QUICK[] = {"Attack!", "Help me!", "Wait!",     "Defend!",  "Go go go!",
                                          "Retreat!", "Nice!",   "Thanks!",   "Sorry!",   "Good game"};
  static constexpr int SHOW_LINES = 6;
  static constexpr double FADE_AFTER = 9.0;
  static constexpr double LINE_STEP = 1.5;  // seconds between the ages of shown lines
  static constexpr double LINE_WIDTH = 420.0;
  static constexpr const char* OWN_COLOUR = "ffe08a";

  struct Env {
    Net* net = nullptr;
    Voice* voice = nullptr;  // null: no voice chat in this build
    std::function<std::string()> voice_mode;  // "ptt", "vox" or "off"; empty: "ptt"
    // The text field took or lost the keyboard (the camera stops panning
    // with W/A/S/D while it has it).
    std::function<void(bool)> text_focus;
  };

  explicit ChatBox(Env env, bool battle = false);
  ~ChatBox() override;

  const bool compact;

  // --- sections ---
  bool entry_open() const { return entry_->visible; }
  bool quick_open() const { return quick_->visible; }
  bool players_open() const { return players_->visible; }
  void toggle_entry();
  void toggle_quick();
  void toggle_players();

  // --- sending ---
  void send_typed();
  void send_quick(int index);

  // --- lines ---
  void show_lines();
  size_t line_count() const { return ages_.size(); }
  double line_age(size_t i) const { return ages_[i]; }
  double line_alpha(size_t i) const;
  std::string line_text(size_t i) const;
  // The shown rows of line i (a long line wraps into several), the first.
  std::vector<gui::Label*> line_labels(size_t i) const;
  gui::Label* line_label(size_t i) const;

  // --- talk ---
  bool talk_shown() const;
  std::string talk_caption() const;
  // The players list's rows as shown ("No one else here yet" when alone).
  std::vector<std::string> player_rows() const;

  // A key nobody else took; true when used.
  bool key(const InputEvent& e);
  void attach(InputQueue& queue, int priority);
  // Releases `hold` if this box set it (hidden, freed, focus lost).
  void release_hold();

  // Every drawn frame: ages, fading, the Talk button, hidden-box release.
  void frame(double dt);

  gui::TextField& field() const { return *field_; }
  gui::Button& bar_button(const std::string& caption) const;
  gui::Widget& quick_grid() const { return *quick_; }
  gui::Box& players_list() const { return *players_; }

 private:
  class Field;
  std::string mode() const;
  void fill_players();
  void set_hold(bool on);
  gui::Button& small_button(gui::Box& into, const std::string& text);

  Env env_;
  gui::Box* lines_ = nullptr;
  gui::Box* bar_ = nullptr;
  gui::Button* chat_b_ = nullptr;
  gui::Button* quick_b_ = nullptr;
  gui::Button* talk_b_ = nullptr;
  gui::Button* players_b_ = nullptr;
  gui::Box* entry_ = nullptr;
  gui::TextField* field_ = nullptr;
  gui::Widget* quick_ = nullptr;
  gui::Box* players_ = nullptr;
  std::vector<double> ages_;
  std::vector<bool> own_;
  std::vector<std::string> texts_;
  bool holding_ = false;  // this box set Voice's hold
  bool key_hold_ = false;
  bool focused_ = false;
  Connection chat_c_, lobby_c_, talking_c_, input_c_;
};

}  // namespace ewt
