#pragma once
// A line (or, with a wrap width, a paragraph) of text in one colour, with
// an optional outline. The text is rendered at the size it has on screen,
// so scaled interfaces stay crisp.
#include <string>

#include "platform/gui_widget.h"

namespace ewt {
class TextFace;
}

namespace ewt::gui {

enum class Align { Begin, Center, End };

// The face text widgets use unless given one (set by the interface kit).
TextFace* default_face();
void set_default_face(TextFace* face);

class Label : public Widget {
 public:
  explicit Label(std::string text = {}, int px = 20, Color color = Color{255, 255, 255, 255});

  std::string text;
  int px = 20;
  Color color;
  int outline = 0;
  Color outline_color{0, 0, 0, 255};
  Align h_align = Align::Begin;
  Align v_align = Align::Center;
  double wrap_width = 0.0;  // above 0: lines break at this width
  TextFace* face = nullptr;  // null: default_face()

  Vec2 content_min_size() const override;
  void draw(Painter& p) override;
  std::string caption() const override { return text; }

 private:
  TextFace* the_face() const;
};

}  // namespace ewt::gui
