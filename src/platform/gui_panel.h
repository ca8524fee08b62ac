#pragma once
// A framed panel: draws its nine-patch style (or a flat colour) over its
// rectangle and lays its children inside the style's content margins.
// It stops the pointer, so clicks on a panel never reach the world.
#include <memory>

#include "platform/gui_nine_patch.h"
#include "platform/gui_widget.h"

namespace ewt::gui {

class Panel : public Widget {
 public:
  explicit Panel(std::shared_ptr<NinePatch> style = nullptr) : style(std::move(style)) {
    mouse_filter = MouseFilter::Stop;
  }
  std::shared_ptr<NinePatch> style;
  Color fill{0, 0, 0, 0};  // drawn when there is no style

  Rect content_rect() const;
  Vec2 content_min_size() const override;
  void layout_children() override;
  void draw(Painter& p) override;
};

}  // namespace ewt::gui
