/*
 * Builds the chat widgets once in the constructor; afterwards the code toggles sections and
 * refills the chat lines and player rows. Typed text and quick phrases go out through Net::say,
 * and Net's chat signal makes show_lines() rebuild the shown lines from chat_log. Each shown line
 * is a widget in lines_ plus an entry at the same index in ages_, own_ and texts_, so the four
 * must be rebuilt together. The owner has to call frame() regularly: it fades lines, refreshes the
 * talk button and ends a hold once the box is hidden. Voice's hold is written through set_hold(),
 * which remembers whether this box set it.
 */
#include "net/chat_box.h"

#include <algorithm>
#include <cmath>

#include "net/lobby.h"
#include "net/net.h"
#include "net/voice.h"
#include "platform/gui_grid.h"
#include "platform/gui_layer.h"
#include "platform/input_queue.h"
#include "ui/ui.h"

namespace ewt {

namespace {

constexpr size_t QUICK_COUNT = sizeof(ChatBox::QUICK) / sizeof(ChatBox::QUICK[0]);

// HOVER and DISABLED get the same unpressed picture as NORMAL, which leaves it to font_color to
// set those states apart.
void style_blue(gui::Button& b) {
  b.face = &Ui::font();
  b.style[gui::Button::NORMAL] = Ui::big_button("Blue", false);
  b.style[gui::Button::HOVER] = Ui::big_button("Blue", false);
  b.style[gui::Button::PRESSED] = Ui::big_button("Blue", true);
  b.style[gui::Button::DISABLED] = Ui::big_button("Blue", false);
  b.font_color = {Ui::CREAM, Color::hex("ffffff"), Ui::PRESSED_TEXT, Color::hex("c9bfae")};
  b.outline = 4;
  b.outline_color = Ui::INK;
}

}  // namespace

// The entry's text field: it tells the owner when it takes the keyboard.
class ChatBox::Field final : public gui::TextField {
 public:
  explicit Field(std::function<void(bool)> told) : told_(std::move(told)) {}
  void focus_changed(bool has_focus) override {
    if (told_) told_(has_focus);
  }

 private:
  std::function<void(bool)> told_;
};

// The env parameter is moved from here, so the body and its lambdas must read env_.
ChatBox::ChatBox(Env env, bool battle) : gui::Box(true, 6.0), compact(battle), env_(std::move(env)) {
  name = "chat_box";
  align = gui::Align::End;  // grows upward from its bottom
  mouse_filter = gui::MouseFilter::Ignore;

  auto& lines = make<gui::Box>(true, 2.0);
  lines.mouse_filter = gui::MouseFilter::Ignore;
  lines.size_h = compact ? gui::SHRINK_END : gui::SHRINK_BEGIN;
  lines_ = &lines;

  auto& bar = make<gui::Box>(false, 6.0);
  bar.size_h = compact ? gui::SHRINK_END : gui::SHRINK_BEGIN;
  bar.mouse_filter = gui::MouseFilter::Ignore;
  bar_ = &bar;
  chat_b_ = &small_button(bar, "Chat");
  chat_b_->on_pressed = [this] { toggle_entry(); };
  quick_b_ = &small_button(bar, "Quick");
  quick_b_->on_pressed = [this] { toggle_quick(); };
  talk_b_ = &small_button(bar, "Hold to talk");
  talk_b_->min_size = {150, 44};
  // One button serves both voice modes: "ptt" acts on press and release, "vox" on the completed
  // click. The mode is looked up inside each handler, so a changed setting applies without
  // rebuilding the bar.
  talk_b_->on_down = [this] {
    if (mode() == "ptt") set_hold(true);
  };
  // Called on the release wherever it happens, and when the capture is lost.
  talk_b_->on_up = [this] {
    if (mode() == "ptt") set_hold(false);
  };
  talk_b_->on_pressed = [this] {
    if (mode() == "vox" && env_.voice != nullptr) env_.voice->mic_on = !env_.voice->mic_on;
  };
  players_b_ = &small_button(bar, "Players");
  players_b_->on_pressed = [this] { toggle_players(); };

  auto& entry = make<gui::Box>(false, 6.0);
  entry.size_h = compact ? gui::SHRINK_END : gui::SHRINK_BEGIN;
  entry_ = &entry;
  // focused_ mirrors the field's keyboard focus and is updated before the owner hears of it; the
  // toggles use it to tell whether the focus is theirs to drop.
  auto field = std::make_unique<Field>([this](bool on) {
    focused_ = on;
    if (env_.text_focus) env_.text_focus(on);
  });
  field->max_length = Net::CHAT_MAX;
  field->placeholder = "Say something...";
  field->px = 20;
  field->face = &Ui::font();
  field->style = Ui::paper(8);
  field->min_size = {330, 44};
  field->on_submit = [this](const std::string&) { send_typed(); };
  field_ = &entry.add(std::move(field));
  gui::Button& send = small_button(entry, "Send");
  send.on_pressed = [this] { send_typed(); };

  auto& grid = make<gui::Grid>(5, 6.0, 6.0);
  grid.size_h = compact ? gui::SHRINK_END : gui::SHRINK_BEGIN;
  for (size_t i = 0; i < QUICK_COUNT; ++i) {
    auto b = std::make_unique<gui::Button>(QUICK[i]);
    style_blue(*b);
    b->px = 18;
    b->min_size = {110, 40};
    b->focusable = false;
    b->press_sound = "click";
    // i is captured by value because the handler runs long after the loop has ended.
    b->on_pressed = [this, i] { send_quick(static_cast<int>(i)); };
    grid.add(std::move(b));
  }
  quick_ = &grid;

  auto& players = make<gui::Box>(true, 4.0);
  players.size_h = compact ? gui::SHRINK_END : gui::SHRINK_BEGIN;
  players_ = &players;

  entry_->visible = !compact;
  quick_->visible = false;
  players_->visible = false;

  if (env_.net != nullptr) {
    chat_c_ = env_.net->chat.connect([this](int, const std::string&) { show_lines(); });
    lobby_c_ = env_.net->lobby_changed.connect([this] { fill_players(); });
  }
  if (env_.voice != nullptr) talking_c_ = env_.voice->talking_changed.connect([this] { fill_players(); });
  // Signals only report later changes, so whatever Net already holds is shown now. fill_players()
  // returns at once here, as the list starts hidden; toggle_players() fills it on opening.
  show_lines();
  fill_players();
  // show_lines() returns before its own frame(0.0) when there is no Net, so this call makes sure
  // the talk button has its caption and visibility from the start.
  frame(0.0);
}

// If a hold is active, the Voice must still be alive here, because releasing it writes to that
// object.
ChatBox::~ChatBox() {
  // The owner of text_focus may be going too (a match scene): it is not told.
  release_hold();
}

gui::Button& ChatBox::small_button(gui::Box& into, const std::string& text) {
  auto b = std::make_unique<gui::Button>(text);
  style_blue(*b);
  b->px = 20;
  b->min_size = {96, 44};
  b->focusable = false;
  b->press_sound = "click";
  return into.add(std::move(b));
}

// The talk button is the fallback for any other caption, since its own text changes with the voice
// state and could not be matched reliably.
gui::Button& ChatBox::bar_button(const std::string& caption) const {
  if (caption == "Chat") return *chat_b_;
  if (caption == "Quick") return *quick_b_;
  if (caption == "Players") return *players_b_;
  return *talk_b_;
}

// An unset callback means "ptt". The callback is asked on every call and nothing is cached.
std::string ChatBox::mode() const {
  std::string m = env_.voice_mode ? env_.voice_mode() : std::string("ptt");
  return m;
}

// ---------------------------------------------------------------- sections

void ChatBox::toggle_entry() {
  const bool open = !entry_->visible;
  if (compact && open) {
    quick_->visible = false;
    players_->visible = false;
  }
  entry_->visible = open;
  // The focus follows the entry: opening puts the keyboard in the field, closing clears it.
  // Outside a layer only the visibility changes.
  if (auto* layer = this->layer(); layer != nullptr) layer->set_focus(open ? field_ : nullptr);
  // line_alpha() depends on whether the entry is open, and the rebuild also resets the ages, so
  // closing the entry shows the recent lines again before they fade.
  show_lines();
}

void ChatBox::toggle_quick() {
  const bool open = !quick_->visible;
  if (compact && open) {
    entry_->visible = false;
    players_->visible = false;
    // The entry was just hidden, so its field gives up the keyboard too; a focus held by some
    // other widget is left alone.
    if (focused_ && layer() != nullptr) layer()->set_focus(nullptr);
  }
  quick_->visible = open;
  show_lines();
}

void ChatBox::toggle_players() {
  const bool open = !players_->visible;
  if (compact && open) {
    entry_->visible = false;
    quick_->visible = false;
    if (focused_ && layer() != nullptr) layer()->set_focus(nullptr);
  }
  // This must come before fill_players(), which does nothing while the list is hidden.
  players_->visible = open;
  if (open) fill_players();
  show_lines();
}

// ---------------------------------------------------------------- sending

void ChatBox::send_typed() {
  const std::string text = field_->text();
  if (env_.net != nullptr) env_.net->say(text);  // Net drops a blank line
  field_->set_text("");
  // The full variant is finished here and keeps its entry open for the next message; the compact
  // one closes it.
  if (compact) {
    if (layer() != nullptr) layer()->set_focus(nullptr);
    // Clearing the layer's focus normally reaches the field's callback, which resets focused_. If
    // it is still set, for instance without a layer, the owner is told here, so it hears of the
    // loss once and not twice.
    if (focused_) {
      focused_ = false;
      if (env_.text_focus) env_.text_focus(false);
    }
    entry_->visible = false;
    show_lines();
  }
}

// Valid indexes are 0 to 9 for the ten phrases; others are ignored. Without a Net the phrase is
// dropped, but the compact grid still closes.
void ChatBox::send_quick(int index) {
  if (index < 0 || static_cast<size_t>(index) >= QUICK_COUNT) return;
  if (env_.net != nullptr) env_.net->say(QUICK[index]);
  if (compact) quick_->visible = false;
}

// ---------------------------------------------------------------- lines

void ChatBox::show_lines() {
  // Freed widgets may stay among the children for a while, which is why code walking lines_ skips
  // those that are freeing().
  for (const auto& c : lines_->children()) c->queue_free();
  ages_.clear();
  own_.clear();
  texts_.clear();
  if (env_.net == nullptr) return;
  const auto& log = env_.net->chat_log;
  // The comparison keeps the unsigned subtraction from wrapping: 9 logged lines start at index 3,
  // while 4 start at 0.
  const size_t first = log.size() > SHOW_LINES ? log.size() - SHOW_LINES : 0;
  const size_t n = log.size() - first;
  for (size_t i = first; i < log.size(); ++i) {
    const ChatLine& line = log[i];
    const bool own = line.from == env_.net->my_slot;
    const std::string text = Lobby::shown_name(line.name) + ": " + Lobby::shown(line.text, Net::CHAT_MAX);
    // Wrapped once here, not at every layout: a word too long for the box
    // is broken between characters.
    auto& rows = lines_->make<gui::Box>(true, 0.0);
    rows.name = "chat_line";
    rows.mouse_filter = gui::MouseFilter::Ignore;
    rows.size_h = compact ? gui::SHRINK_END : gui::SHRINK_BEGIN;
    rows.min_size = {LINE_WIDTH, 0};
    for (const std::string& part : Ui::font().wrap(text, 20, LINE_WIDTH - 6.0)) {
      auto l = Ui::label(part, 20, own ? Color::hex(OWN_COLOUR) : Ui::CREAM, 3);
      l->h_align = compact ? gui::Align::End : gui::Align::Begin;
      l->mouse_filter = gui::MouseFilter::Ignore;
      rows.add(std::move(l));
    }
    texts_.push_back(text);
    // Ages are staggered so that lines fade one after another, oldest first: three lines start at
    // 3.0, 1.5 and 0.0 seconds. With six, the oldest starts at 7.5, still below FADE_AFTER.
    ages_.push_back(LINE_STEP * static_cast<double>(n - 1 - (i - first)));
    own_.push_back(own);
  }
  // A step of zero gives the new widgets their alpha without ageing them.
  frame(0.0);
}

// i counts live lines only, which keeps it in step with ages_ and texts_ while old widgets await
// removal. The cast to Label holds because show_lines() puts nothing but labels into a line's box.
std::vector<gui::Label*> ChatBox::line_labels(size_t i) const {
  std::vector<gui::Label*> out;
  size_t k = 0;
  for (const auto& c : lines_->children()) {
    if (c->freeing()) continue;
    if (k++ != i) continue;
    for (const auto& row : c->children()) out.push_back(static_cast<gui::Label*>(row.get()));
    break;
  }
  return out;
}

gui::Label* ChatBox::line_label(size_t i) const {
  std::vector<gui::Label*> rows = line_labels(i);
  return rows.empty() ? nullptr : rows.front();
}

std::string ChatBox::line_text(size_t i) const { return i < texts_.size() ? texts_[i] : std::string(); }

// Opaque up to an age of 9 seconds, then fading over one second: 9.4 gives 0.6, and 10 or more
// gives 0. The full variant, an open entry and an unknown index give 1.
double ChatBox::line_alpha(size_t i) const {
  if (!compact || entry_open() || i >= ages_.size()) return 1.0;
  return std::clamp(FADE_AFTER + 1.0 - ages_[i], 0.0, 1.0);
}

// ---------------------------------------------------------------- talk and players

bool ChatBox::talk_shown() const {
  return env_.voice != nullptr && env_.voice->available && mode() != "off";
}

std::string ChatBox::talk_caption() const {
  if (mode() == "vox") return env_.voice != nullptr && env_.voice->mic_on ? "Mic: on" : "Mic: off";
  return env_.voice != nullptr && env_.voice->sending() ? "Talking..." : "Hold to talk";
}

// Switching off acts only if this box switched the hold on, so a hold set elsewhere survives.
// Button and V share one hold: if the button is released while V is down, the hold ends and the
// later release of V changes nothing.
void ChatBox::set_hold(bool on) {
  if (env_.voice == nullptr) return;
  if (on) {
    env_.voice->hold = true;
    holding_ = true;
  } else if (holding_) {
    env_.voice->hold = false;
    holding_ = false;
    key_hold_ = false;
  }
}

void ChatBox::release_hold() {
  // Cleared here as well because set_hold(false) returns early without a Voice or an active hold,
  // and key() can set this flag without a Voice.
  key_hold_ = false;
  set_hold(false);
}

void ChatBox::fill_players() {
  if (!players_->visible) return;
  for (const auto& c : players_->children()) c->queue_free();
  if (env_.net == nullptr) return;
  bool anyone = false;
  for (const auto& [slot, p] : env_.net->peers) {
    if (slot == env_.net->my_slot) continue;
    anyone = true;
    auto& row = players_->make<gui::Box>(false, 8.0);
    row.size_h = compact ? gui::SHRINK_END : gui::SHRINK_BEGIN;
    std::string text = Lobby::shown_name(env_.net->name_of(slot));
    if (env_.voice != nullptr && env_.voice->talking.count(slot) > 0) text += "  (talking)";
    auto l = Ui::label(text, 20, Ui::CREAM, 3);
    l->size_v = gui::SHRINK_CENTER;
    l->name = "player_row";
    row.add(std::move(l));
    gui::Button& mute = small_button(row, env_.net->muted.count(slot) > 0 ? "Unmute" : "Mute");
    // The handler outlives the loop and needs its own copy; C++17 also does not let a lambda
    // capture a structured binding.
    const int s = slot;
    mute.on_pressed = [this, s] {
      env_.net->toggle_mute(s);
      // This queues the very button whose handler is running, so it relies on queue_free() not
      // destroying widgets on the spot.
      fill_players();
    };
  }
  if (!anyone) {
    auto l = Ui::label("No one else here yet", 20, Ui::CREAM, 3);
    l->name = "player_row";
    players_->add(std::move(l));
  }
}

std::vector<std::string> ChatBox::player_rows() const {
  std::vector<std::string> out;
  // A std::function lets the lambda call itself. Skipping a freeing widget skips its whole
  // subtree, so rows from before a refill are not reported.
  std::function<void(const gui::Widget&)> walk = [&](const gui::Widget& w) {
    for (const auto& c : w.children()) {
      if (c->freeing()) continue;
      if (c->name == "player_row") out.push_back(c->caption());
      walk(*c);
    }
  };
  walk(*players_);
  return out;
}

// ---------------------------------------------------------------- keys and frames

bool ChatBox::key(const InputEvent& e) {
  // Handled before the visibility check so that a hidden box lets go too, and not consumed so that
  // other handlers still see the event.
  if (e.type == InputType::FocusLost) {
    release_hold();
    return false;
  }
  if (e.type != InputType::Key || !visible_in_tree() || freeing()) return false;
  if (e.key == SDLK_v) {
    // Outside "ptt" the V key is left to other handlers.
    if (mode() != "ptt") return false;
    if (e.repeat) return true;
    // Repeats were consumed above, so this is a real press or release. A release without a key
    // hold, because it already ended or never began here, is consumed without effect.
    if (e.pressed) {
      set_hold(true);
      key_hold_ = true;
    } else if (key_hold_) {
      release_hold();
    }
    return true;
  }
  // The first press opens the entry, which also focuses its field. With the entry already open,
  // Enter returns the focus to the field instead of closing it; repeats and releases are consumed
  // but do nothing.
  if (e.key == SDLK_RETURN || e.key == SDLK_KP_ENTER) {
    if (e.pressed && !e.repeat && !entry_open()) toggle_entry();
    else if (e.pressed && !e.repeat && layer() != nullptr) layer()->set_focus(field_);
    return true;
  }
  return false;
}

void ChatBox::attach(InputQueue& queue, int priority) {
  input_c_ = queue.add_handler(priority, [this](const InputEvent& e) { return key(e); });
}

void ChatBox::frame(double dt) {
  // A negative, infinite or NaN step counts as zero, so ages stay finite and never run backwards
  // while the rest of the update still happens.
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  // Done before the caption is set, so the talk button is refreshed after the release.
  if (holding_ && (!visible_in_tree() || freeing())) release_hold();
  talk_b_->visible = talk_shown();
  talk_b_->text = talk_caption();
  size_t i = 0;
  for (const auto& c : lines_->children()) {
    if (c->freeing()) continue;
    if (i >= ages_.size()) break;
    // Only the compact variant ages its lines; i advances past live widgets alone, matching the
    // order in which show_lines() filled ages_.
    if (compact) ages_[i] += dt;
    c->alpha = line_alpha(i);
    ++i;
  }
}

}  // namespace ewt
