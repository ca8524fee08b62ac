#pragma once
// A push button (or, in toggle mode, a switch) with a caption and/or an
// icon, a panel style per state, and a text colour per state.
//
// It acts on the left button's release over it after a press on it (a
// touch arrives as those same mouse events, so one tap acts once), and on
// Enter or Space while focused. Acting plays `press_sound` through the
// sound hook first, flips the toggle, then calls on_toggled and on_pressed.
// on_down and on_up report the press itself (for press-and-hold buttons).
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui_label.h"
#include "platform/gui_nine_patch.h"
#include "platform/gui_widget.h"
#include "platform/image.h"

namespace ewt::gui {

class Button : public Widget {
 public:
  enum State { NORMAL = 0, HOVER = 1, PRESSED = 2, DISABLED = 3, FOCUS = 4 };
  // Plays a named sound; the interface kit sets it.
  static std::function<void(const std::string&)>& sound_hook();

  explicit Button(std::string text = {});

  std::string text;
  int px = 20;
  std::array<Color, 4> font_color{Color{255, 255, 255, 255}, Color{255, 255, 255, 255}, Color{255, 255, 255, 255},
                                  Color{160, 160, 160, 255}};  // by State up to DISABLED
  int outline = 0;
  Color outline_color{0, 0, 0, 255};
  std::array<std::shared_ptr<NinePatch>, 5> style{};  // by State; FOCUS is drawn over the others
  std::shared_ptr<const Image> icon;
  Color icon_tint{255, 255, 255, 255};
  double icon_max_w = 0.0;   // above 0: the icon is at most this wide
  bool icon_top = false;     // icon above the caption (else left of it)
  Align text_align = Align::Center;
  TextFace* face = nullptr;
  bool round = false;        // hit shape: the circle inside the rectangle
  bool disabled = false;
  bool toggle_mode = false;
  bool button_pressed = false;  // the toggle's state
  std::string press_sound;

  std::function<void()> on_pressed;
  std::function<void(bool)> on_toggled;
  std::function<void()> on_down;
  std::function<void()> on_up;

  // Acts as a press would (keyboard, scripted input).
  void press();
  // Sets the toggle without acting.
  void set_pressed_no_signal(bool on) { button_pressed = on; }
  bool is_down() const { return down_; }
  State state() const;

  Vec2 content_min_size() const override;
  // Children (an icon and a label, say) fill the content rectangle.
  void layout_children() override;
  void draw(Painter& p) override;
  bool gui_input(const GuiEvent& e) override;
  void capture_lost() override;
  bool has_point(Vec2 local) const override;
  std::string caption() const override { return text; }
  bool is_button() const override { return true; }

 protected:
  TextFace* the_face() const;
  const NinePatch* current_style() const;

 private:
  bool down_ = false;
  bool over_ = false;
};

}  // namespace ewt::gui
