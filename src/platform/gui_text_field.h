#pragma once
// A one-line text entry: a press focuses it; typed keys insert text at the
// caret (letters follow Shift), Backspace and Delete remove a code point,
// Left, Right, Home and End move the caret, Enter submits. At most
// max_length code points are kept.
#include <functional>
#include <memory>
#include <string>

#include "platform/gui_label.h"
#include "platform/gui_nine_patch.h"
#include "platform/gui_widget.h"

namespace ewt::gui {

class TextField : public Widget {
 public:
  explicit TextField(std::string text = {});
  std::string placeholder;
  size_t max_length = 64;
  int px = 20;
  Color color{59, 42, 30, 255};
  Color placeholder_color{59, 42, 30, 128};
  std::shared_ptr<NinePatch> style;
  TextFace* face = nullptr;
  std::function<void(const std::string&)> on_changed;
  std::function<void(const std::string&)> on_submit;

  const std::string& text() const { return text_; }
  // Cut to max_length code points; the caret goes to the end.
  void set_text(std::string t);
  size_t caret() const { return caret_; }  // in code points
  // Inserts typed text at the caret (as far as max_length allows).
  void insert(std::string_view utf8);

  Vec2 content_min_size() const override;
  void draw(Painter& p) override;
  bool gui_input(const GuiEvent& e) override;
  std::string caption() const override { return text_; }

 private:
  size_t byte_at(size_t cp) const;
  std::string text_;
  size_t caret_ = 0;
};

}  // namespace ewt::gui
