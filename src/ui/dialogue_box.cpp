/*
 * Keeps a queue of conversations and plays the front one line by line. say() adds an entry and
 * start_front() opens it, show_line() resets the typing state, and frame() advances that state
 * with time. Input ends in next() or skip(); both go through emit_advanced() to on_advanced(),
 * which shows the following line or calls finish_front(), and that starts the next entry. Pointer
 * handling and drawing share layout(), with the screen size that draw() stored last. Listeners and
 * done callbacks may free the box, so the code that calls them holds its own copy of alive_ and
 * checks it before touching a member again.
 */
#include "ui/dialogue_box.h"

#include <algorithm>
#include <cmath>

#include "platform/assets.h"
#include "platform/canvas.h"
#include "ui/dialogue_box_text.h"
#include "ui/touch_twin.h"
#include "ui/ui.h"
#include "world/art.h"

namespace ewt {
namespace {

constexpr Color INK = Color::hex("3b2a1e");
constexpr Color CREAM = Color::hex("fff4dc");
constexpr Color PROMPT_COLOR = Color::hex("8a6a4a");
constexpr double BOX_MIN_W = 980.0;
constexpr double BOX_MARGIN = 34.0;  // the scroll panel's inner margin
constexpr double ROW_GAP = 18.0;
constexpr double PORTRAIT = 150.0;
constexpr double TEXT_MIN_W = 740.0;
constexpr double TEXT_MIN_H = 96.0;
constexpr double NAME_H = 60.0;  // the ribbon: 6 above the name, 14 below
constexpr double PROMPT_H = 26.0;
constexpr double COLUMN_GAP = 4.0;
constexpr double SKIP_W = 170.0, SKIP_H = 60.0, SKIP_INSET = 16.0;
constexpr int SKIP_FONT = 26;

bool contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

// emit_advanced() and finish_front() may be on the stack while this runs. They hold the flag by
// shared pointer, so they can still read false after the members are gone.
Dialogue::~Dialogue() {
  *alive_ = false;
  for (Pending& p : queue_) {
    p.ticket->cancelled = true;
    // Dropping the function releases what it captured without calling it.
    p.done = nullptr;
  }
}

const Dialogue::CastEntry& Dialogue::cast(std::string_view key) {
  for (const CastEntry& c : CAST)
    if (c.key == key) return c;
  // The fallback is the last entry by position, so the narrator must stay at the end of CAST.
  return CAST.back();
}

int Dialogue::code_points(std::string_view utf8) {
  int n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx; the others start a code point. "é" is C3 A9:
  // C3 counts, A9 does not, so the result is 1.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

size_t Dialogue::prefix_bytes(std::string_view utf8, int n) {
  if (n <= 0) return 0;
  int seen = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      // Stops at the lead byte of the first code point left out, so a character is never cut in
      // half. For "éa" and n = 1 the answer is 2, the index of "a". An n past the end gives the
      // whole size.
      if (seen == n) return i;
      ++seen;
    }
  }
  return utf8.size();
}

std::shared_ptr<const Dialogue::Ticket> Dialogue::say(std::vector<DialogueLine> lines, std::function<void()> done) {
  auto ticket = std::make_shared<Ticket>();
  queue_.push_back({std::move(lines), std::move(done), ticket});
  // During a done callback showing_ is already false, so the size test matters. If older says
  // still wait, this one stays behind them and finish_front() starts the front; if the queue was
  // empty, it starts here.
  if (!showing_ && queue_.size() == 1) start_front();
  return ticket;
}

void Dialogue::start_front() {
  showing_ = true;
  skip_all_ = false;
  // An empty list ends by the same path as a full one, so its ticket and callback are served
  // alike.
  if (queue_.front().lines.empty()) {
    finish_front();
    return;
  }
  line_ = 0;
  show_line();
}

const DialogueLine* Dialogue::line() const {
  if (!showing_ || queue_.empty() || line_ < 0) return nullptr;
  const auto& lines = queue_.front().lines;
  return line_ < static_cast<int>(lines.size()) ? &lines[static_cast<size_t>(line_)] : nullptr;
}

void Dialogue::show_line() {
  // Needs a front entry and line_ within its lines; start_front() and on_advanced() see to both.
  const DialogueLine& l = queue_.front().lines[static_cast<size_t>(line_)];
  cast_ = &cast(l.speaker);
  text_size_ = l.speaker == "narrator" ? NARRATOR_TEXT_SIZE : TEXT_SIZE;
  length_ = code_points(l.text);
  // shown_ keeps the fraction between frames and visible_ is its whole part. At 60 frames a second
  // a frame adds about 0.92, so the first frame shows nothing and the second shows one character.
  shown_ = 0.0;
  visible_ = 0;
  typing_ = true;
  prompt_alpha_ = 0.0;
  ui_text::play(play_sound, "talk");
}

std::string Dialogue::visible_text() const {
  const DialogueLine* l = line();
  if (l == nullptr) return {};
  return l->text.substr(0, prefix_bytes(l->text, visible_));
}

void Dialogue::next() {
  if (!showing_) return;
  // The first press on a running line completes the text; it takes another one to leave the line.
  if (typing_) {
    typing_ = false;
    visible_ = length_;
    shown_ = length_;
    prompt_alpha_ = 1.0;
    return;
  }
  emit_advanced();
}

void Dialogue::skip() {
  if (!showing_) return;
  // Makes on_advanced() finish whatever lines remain. It stays set until start_front() clears it
  // for the next conversation.
  skip_all_ = true;
  emit_advanced();
}

void Dialogue::emit_advanced() {
  const std::shared_ptr<bool> alive = alive_;
  advanced.emit();
  if (*alive) on_advanced();
}

void Dialogue::on_advanced() {
  // A listener of the signal may have ended the conversation itself, for example with skip(), so
  // the state is checked again.
  if (!showing_ || queue_.empty()) return;
  if (skip_all_ || line_ + 1 >= static_cast<int>(queue_.front().lines.size())) {
    finish_front();
    return;
  }
  ++line_;
  show_line();
}

void Dialogue::finish_front() {
  // The entry leaves the queue and the state is reset before the callback runs, so a say() made
  // inside it meets a box that is idle.
  Pending p = std::move(queue_.front());
  queue_.pop_front();
  showing_ = false;
  typing_ = false;
  line_ = -1;
  standing_down_ = true;  // until the end of this frame
  // Set before the callback, so code run from it already sees the ticket as done.
  p.ticket->done = true;
  if (p.done) {
    const std::shared_ptr<bool> alive = alive_;
    p.done();  // may say() again, or free the box
    if (!*alive) return;
  }
  // If the callback's own say() has started, showing_ is true again and nothing must be started
  // twice.
  if (!showing_ && !queue_.empty()) start_front();
}

void Dialogue::frame(double dt) {
  standing_down_ = false;
  // A negative or non-finite step would turn the typing back or spoil the clock for good, so it
  // counts as no time.
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  clock_ms_ += dt * 1000.0;
  if (typing_) {
    shown_ += dt * CHARS_PER_SECOND;
    // The limit is applied while the value is still a double, so a huge step cannot overflow the
    // int.
    visible_ = static_cast<int>(std::min<double>(length_, std::floor(shown_)));
    // An empty text has length 0 and so completes on its first frame.
    if (visible_ >= length_) {
      typing_ = false;
      visible_ = length_;
      prompt_alpha_ = 1.0;
    }
  } else if (showing_) {
    // Pulses between 0.2 and 1.0, one cycle in about 1.57 seconds.
    prompt_alpha_ = 0.6 + 0.4 * std::sin(clock_ms_ / 250.0);
  }
}

bool Dialogue::input(const InputEvent& e) {
  if (e.type == InputType::Key) {
    if (!showing_ || !e.pressed) return false;
    if (e.key == SDLK_SPACE || e.key == SDLK_RETURN || e.key == SDLK_KP_ENTER) {
      if (!e.repeat) next();
      return true;  // a held key is used up without racing on
    }
    return false;
  }
  return take_pointer(e);
}

bool Dialogue::take_pointer(const InputEvent& e) {
  const bool active = catching();
  // The Skip rectangle depends on the screen width alone, so the default text height will do. At
  // 1280 wide it spans x 1094 to 1264 and y 16 to 76.
  const Rect skip_rect = layout(screen).skip;
  // Made-up presses leave here, before the switch, so they cannot reach next() or skip() a second
  // time.
  if (e.emulated_from_touch) return take_touch_twin(e, active, !fingers_.empty(), twin_down_);
  switch (e.type) {
    case InputType::TouchDown:
      if (!active) return false;
      if (!contains(fingers_, e.finger)) fingers_.push_back(e.finger);
      if (showing_) {
        if (skip_rect.contains(e.pos)) {
          // Skip acts on release: the same finger must go down and come up on the button. Sliding
          // off before letting go drops it.
          skip_finger_ = e.finger;
        } else {
          skip_finger_ = NO_SKIP;
          next();
        }
      }
      return true;
    case InputType::TouchDrag:
      // A finger taken on its way down stays taken even if the box stops catching before it lifts.
      return active || contains(fingers_, e.finger);
    case InputType::TouchUp:
      if (contains(fingers_, e.finger)) {
        std::erase(fingers_, e.finger);
        if (skip_finger_ == e.finger) {
          // Cleared before skip(), which may free the box. After that call only the return is
          // left, and it touches no member.
          skip_finger_ = NO_SKIP;
          if (showing_ && skip_rect.contains(e.pos)) skip();
        }
        return true;
      }
      return active;
    case InputType::MouseButton: {
      const uint32_t bit = button_bit(e.button);
      if (e.pressed) {
        if (!active) return false;
        // Remembers which buttons went down here, so that their releases are taken too, even after
        // the conversation has ended.
        buttons_ |= bit;
        if (showing_ && e.button == MouseButton::Left) {
          if (skip_rect.contains(e.pos)) {
            skip_finger_ = SKIP_MOUSE;
          } else {
            skip_finger_ = NO_SKIP;
            next();
          }
        }
        return true;
      }
      if (buttons_ & bit) {
        buttons_ &= ~bit;
        if (e.button == MouseButton::Left && skip_finger_ == SKIP_MOUSE) {
          skip_finger_ = NO_SKIP;
          if (showing_ && skip_rect.contains(e.pos)) skip();
        }
        return true;
      }
      return active;
    }
    case InputType::MouseMotion:
    case InputType::MouseWheel:
      return active;
    case InputType::Key:
    case InputType::FocusLost:  // every layer hears it; nothing to take
      return false;
  }
  return false;
}

// Builds the box up from the bottom edge. At 1280x720 with a name and short text, the column is 64
// + 96 + 4 + 26 = 190 high, the box 258, and its top sits at 720 - 8 - 258 = 454.
Dialogue::Layout Dialogue::layout(Vec2 scr, double text_height, double name_width) const {
  Layout l;
  l.skip = Rect(scr.x - SKIP_INSET - SKIP_W, SKIP_INSET, SKIP_W, SKIP_H);
  const bool portrait = portrait_shown();
  const bool name = name_shown();
  const double box_w = std::max(BOX_MIN_W, 2 * BOX_MARGIN + PORTRAIT + ROW_GAP + TEXT_MIN_W);
  const double col_h = (name ? NAME_H + COLUMN_GAP : 0.0) + std::max(TEXT_MIN_H, text_height) + COLUMN_GAP + PROMPT_H;
  // The portrait's height counts even when there is none, so a short narrator line gives a box of
  // 218, with its 126 high column centred.
  const double box_h = 2 * BOX_MARGIN + std::max(PORTRAIT, col_h);
  l.box = Rect(std::floor((scr.x - box_w) / 2.0), scr.y - 8.0 - box_h, box_w, box_h);
  const double inner_x = l.box.x + BOX_MARGIN, inner_y = l.box.y + BOX_MARGIN;
  const double inner_h = box_h - 2 * BOX_MARGIN;
  l.portrait = portrait ? Rect(inner_x, inner_y + (inner_h - PORTRAIT) / 2.0, PORTRAIT, PORTRAIT) : Rect();
  // Without a portrait the text takes over its space: 912 wide instead of 744.
  const double col_x = portrait ? inner_x + PORTRAIT + ROW_GAP : inner_x;
  const double col_w = l.box.right() - BOX_MARGIN - col_x;
  double y = inner_y + (inner_h - col_h) / 2.0;
  if (name) {
    l.name = Rect(col_x, y, std::min(col_w, name_width), NAME_H);
    y += NAME_H + COLUMN_GAP;
  }
  l.text = Rect(col_x, y, col_w, std::max(TEXT_MIN_H, text_height));
  y += l.text.h + COLUMN_GAP;
  l.prompt = Rect(col_x, y, col_w, PROMPT_H);
  return l;
}

std::shared_ptr<const Image> Dialogue::portrait_picture() const {
  if (cast_ == nullptr || cast_->portrait == 0) return nullptr;
  if (cast_->portrait > 0) return Art::avatar(cast_->portrait);
  if (!goblin_face_) {
    Assets* assets = Art::assets();
    auto sheet = assets != nullptr ? assets->load_image(GOBLIN_SHEET) : nullptr;
    // A failed load is not remembered, so the next draw tries again; a successful cut is kept.
    if (sheet == nullptr) return nullptr;
    goblin_face_ = std::make_shared<Image>(sheet->cut(static_cast<int>(GOBLIN_FACE.x), static_cast<int>(GOBLIN_FACE.y),
                                                      static_cast<int>(GOBLIN_FACE.w), static_cast<int>(GOBLIN_FACE.h)));
  }
  return goblin_face_;
}

void Dialogue::draw(Canvas& canvas) {
  // Stored even while nothing shows, because pointer handling needs it to place Skip.
  screen = canvas.size();
  if (!showing_) return;
  const DialogueLine* l = line();
  if (l == nullptr) return;
  const bool world = canvas.world_space();
  canvas.set_world_space(false);

  // The text width depends on neither text height nor name width, so a first layout with defaults
  // gives the width to wrap by. The second layout then uses the real row count.
  const std::vector<std::string> rows = ui_text::wrap(l->text, text_size_, layout(screen).text.w);
  const double lh = ui_text::line_height(text_size_);
  const Ui::Style ribbon = Ui::ribbon(cast_->ribbon_row);
  const double name_w = name_shown() ? ui_text::measure(cast_->name, NAME_SIZE, 6).x + ribbon->content[gui::LEFT] +
                                           ribbon->content[gui::RIGHT]
                                     : 0.0;
  layout_ = layout(screen, lh * static_cast<double>(rows.size()), name_w);

  Ui::scroll(BOX_MARGIN)->draw(canvas, layout_.box, 1.0, 1.0);
  if (auto pic = portrait_picture(); pic && !pic->empty()) {
    // The smaller ratio fits the whole picture into the square without stretching it.
    const double s = std::min(layout_.portrait.w / pic->width(), layout_.portrait.h / pic->height());
    const double w = pic->width() * s, h = pic->height() * s;
    const Rect dst(layout_.portrait.x + (layout_.portrait.w - w) / 2.0, layout_.portrait.y + (layout_.portrait.h - h) / 2.0,
                   w, h);
    canvas.draw_image(*pic, Rect(0, 0, pic->width(), pic->height()), dst, WHITE, cast_->mirrored);
  }
  if (name_shown()) {
    const Rect r = layout_.name;
    ribbon->draw(canvas, r, 1.0, 1.0);
    const double inner_h = r.h - ribbon->content[gui::TOP] - ribbon->content[gui::BOTTOM];
    const double th = ui_text::line_height(NAME_SIZE);
    ui_text::draw(canvas, cast_->name, Vec2(r.center().x, r.y + ribbon->content[gui::TOP] + (inner_h - th) / 2.0),
                  NAME_SIZE, CREAM, 6, INK, TextAlign::Center);
  }
  // The typed part of the text, on the lines the whole text will take.
  int left = visible_;
  double y = layout_.text.y;
  for (const std::string& row : rows) {
    if (left <= 0) break;
    const int n = code_points(row);
    ui_text::draw(canvas, std::string_view(row).substr(0, prefix_bytes(row, left)), Vec2(layout_.text.x, y),
                  text_size_, INK);
    // "Hello world" on two rows with 8 typed: the first row uses 5, the blank 1, and 2 are left
    // for "wo".
    left -= n;
    // The blank a wrap swallowed still counts as typed.
    if (left > 0 && &row != &rows.back()) left -= 1;
    y += lh;
  }
  const auto alpha = static_cast<uint8_t>(std::lround(255.0 * std::clamp(prompt_alpha_, 0.0, 1.0)));
  if (alpha > 0)
    ui_text::draw(canvas, PROMPT, Vec2(layout_.prompt.right(), layout_.prompt.y), PROMPT_SIZE,
                  PROMPT_COLOR.with_alpha(alpha), 0, INK, TextAlign::Right);

  // Skip: the menu button of row 1 (the sword plate, cream text with an ink outline).
  const Rect sk = layout_.skip;
  Ui::sword(1)->draw(canvas, sk, 1.0, 1.0);
  const Ui::Style sword = Ui::sword(1);
  const double cx = sk.x + sword->content[gui::LEFT] +
                    (sk.w - sword->content[gui::LEFT] - sword->content[gui::RIGHT]) / 2.0;
  ui_text::draw(canvas, "Skip", Vec2(cx, sk.y + (sk.h - ui_text::line_height(SKIP_FONT)) / 2.0), SKIP_FONT, CREAM, 8,
                INK, TextAlign::Center);
  canvas.set_world_space(world);
}

}  // namespace ewt
