#pragma once
// A picture (or a region of one), drawn into the widget's rectangle keeping
// its proportions, centred, optionally tinted.
#include <memory>

#include "platform/gui_widget.h"
#include "platform/image.h"

namespace ewt::gui {

class ImageRect : public Widget {
 public:
  explicit ImageRect(std::shared_ptr<const Image> image = nullptr, Vec2 size = {}) : image(std::move(image)) {
    min_size = size;
  }
  std::shared_ptr<const Image> image;
  Rect region;  // w or h <= 0: the whole picture
  Color tint{255, 255, 255, 255};
  bool keep_aspect = true;
  // Without min_size the picture's own size is its minimum.
  Vec2 content_min_size() const override;
  void draw(Painter& p) override;
};

}  // namespace ewt::gui
