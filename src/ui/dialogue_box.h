#pragma once
// Dialogue: the box at the bottom of the screen in which the campaign and
// the tutorial talk to the player. It shows a list of spoken lines one at a
// time with the speaker's portrait and name, types each line out at 55
// characters a second, and moves on by tap, click, Space or Enter; a Skip
// button ends the whole conversation. It runs on frame time, so it works
// while the match is paused.
//
// say() hands back a ticket and calls its `done` callback when the last
// line is dismissed or Skip was pressed. A say() made while another is
// running waits its turn; each caller hears only of its own say's end. When
// the box is freed, every say still waiting or running is cancelled: its
// ticket says so and its callback is never called, so a story routine that
// waited on it is never resumed into a freed box.
//
// While a conversation shows, a catcher over the whole screen takes the
// pointer, so nothing reaches the map or the HUD. A touch reaches the
// interface twice (the touch and its made-up left press): only the touch,
// or a real left press, calls next(), so one tap is one next(). When a tap
// ends the conversation, the catcher still takes that gesture's made-up
// twin and its release, and stands down only at the next frame, so the tap
// never also presses a HUD button under the box.
//
// Text lengths count code points, never bytes.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "core/signal.h"
#include "platform/color.h"
#include "platform/image.h"
#include "platform/input_event.h"
#include "platform/input_queue.h"

namespace ewt {

class Canvas;

// One spoken line: the speaker's key in the cast table, and the text.
struct DialogueLine {
  std::string speaker;
  std::string text;
};

class Dialogue {
 public:
  // Who may speak. portrait: 0 none, a positive number a human portrait
  // (Art::avatar), -1 the goblin face.
  struct CastEntry {
    std::string_view key;
    std::string_view name;  // "" shows no name ribbon
    int portrait;
    int ribbon_row;
    bool mirrored;
  };
  static constexpr std::array<CastEntry, 7> CAST = {{
      {"aren", "Aren", 5, 0, false},
      {"maren", "Elder Maren", 4, 8, true},
      {"brin", "Brin", 2, 0, true},
      {"dorran", "Captain Dorran", 1, 0, true},
      {"villager", "Villager", 15, 8, true},
      {"skarn", "Skarn, Ember Warchief", -1, 4, true},
      {"narrator", "", 0, 0, false},
  }};
  static constexpr double CHARS_PER_SECOND = 55.0;
  static constexpr int TEXT_SIZE = 28;
  static constexpr int NARRATOR_TEXT_SIZE = 30;
  static constexpr int NAME_SIZE = 30;
  static constexpr int PROMPT_SIZE = 20;
  static constexpr std::string_view PROMPT = "Tap to continue \u25B8";
  static constexpr std::string_view GOBLIN_SHEET = "assets/sprites/goblins/torch.png";
  static constexpr Rect GOBLIN_FACE{44, 40, 104, 104};
  static constexpr int LAYER = 20;

  // The state of one say() for its caller.
  struct Ticket {
    bool done = false;       // the conversation ended (dismissed or skipped)
    bool cancelled = false;  // the box went first: it will never end
  };

  Dialogue() = default;
  ~Dialogue();
  Dialogue(const Dialogue&) = delete;
  Dialogue& operator=(const Dialogue&) = delete;

  // Plays a sound by name ("talk"); none plays nothing.
  std::function<void(const std::string&)> play_sound;

  // Shows the lines in order; `done` is called when the last one is
  // dismissed or Skip was pressed (at once, inside say(), for an empty list
  // when nothing else is running).
  std::shared_ptr<const Ticket> say(std::vector<DialogueLine> lines, std::function<void()> done = {});
  // The continue action: completes the typing of the line, or ends the
  // line. Does nothing while no line shows.
  void next();
  // Ends the conversation at once, without the remaining lines.
  void skip();

  // Emitted when the current line is done with (next() on a complete line, Skip).
  Signal<> advanced;

  // Once per drawn frame (frame time, running while paused).
  void frame(double dt);
  // The catcher and the keys; true when the event was taken.
  bool input(const InputEvent& e);
  // Registers input() with the queue at LAYER's priority, for as long as
  // this lives (or until attached again).
  void attach(InputQueue& queue) {
    input_conn_ = queue.add_handler(LAYER, [this](const InputEvent& e) { return input(e); });
  }
  void draw(Canvas& canvas);

  // --- what shows (read by the view, the stories and the tests) ---
  bool visible() const { return showing_; }
  // The catcher still stands (a say runs, or the frame it ended in).
  bool catching() const { return showing_ || standing_down_; }
  bool typing() const { return typing_; }
  const DialogueLine* line() const;
  // Index of the line in its say, and the number of says waiting behind it.
  int line_index() const { return line_; }
  size_t waiting() const { return queue_.empty() ? 0 : queue_.size() - 1; }
  const CastEntry& speaker() const { return *cast_; }
  int text_size() const { return text_size_; }
  int visible_chars() const { return visible_; }
  int line_length() const { return length_; }
  // The first visible_chars() code points of the line.
  std::string visible_text() const;
  double prompt_alpha() const { return prompt_alpha_; }
  bool portrait_shown() const { return cast_ != nullptr && cast_->portrait != 0; }
  bool name_shown() const { return cast_ != nullptr && !cast_->name.empty(); }

  // --- layout on a screen of the given size ---
  struct Layout {
    Rect box;
    Rect portrait;
    Rect name;
    Rect text;
    Rect prompt;
    Rect skip;
  };
  Layout layout(Vec2 screen, double text_height = 96.0, double name_width = 200.0) const;
  // Where the box was last drawn (screen pixels).
  const Layout& last_layout() const { return layout_; }
  Vec2 screen{1280, 720};

  // The cast entry of a key; the narrator's for a key the table lacks.
  static const CastEntry& cast(std::string_view key);
  // Code points in a UTF-8 text, and the byte length of its first n.
  static int code_points(std::string_view utf8);
  static size_t prefix_bytes(std::string_view utf8, int n);

 private:
  Connection input_conn_;
  struct Pending {
    std::vector<DialogueLine> lines;
    std::function<void()> done;
    std::shared_ptr<Ticket> ticket;
  };

  void start_front();
  void show_line();
  void emit_advanced();
  void on_advanced();
  void finish_front();
  bool take_pointer(const InputEvent& e);
  std::shared_ptr<const Image> portrait_picture() const;

  std::deque<Pending> queue_;  // front: the say that shows
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // false once freed (a callback may free us)
  bool showing_ = false;
  bool standing_down_ = false;
  bool skip_all_ = false;
  bool typing_ = false;
  int line_ = -1;
  const CastEntry* cast_ = &CAST.back();
  int text_size_ = TEXT_SIZE;
  double shown_ = 0.0;
  int visible_ = 0;
  int length_ = 0;
  double prompt_alpha_ = 0.0;
  double clock_ms_ = 0.0;

  // Gestures the catcher took, followed to their end.
  std::vector<int> fingers_;
  uint32_t buttons_ = 0;
  bool twin_down_ = false;
  static constexpr int NO_SKIP = -2;
  static constexpr int SKIP_MOUSE = -1;
  int skip_finger_ = NO_SKIP;  // the press that began on Skip: a finger, or the mouse
  Layout layout_;
  mutable std::shared_ptr<Image> goblin_face_;
};

}  // namespace ewt
