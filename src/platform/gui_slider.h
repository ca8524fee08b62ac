#pragma once
// A horizontal slider between min_value and max_value in steps: a press or
// a drag on the track sets the value; Left and Right (or Down and Up) step
// it while focused. on_changed hears every change of the value.
#include <functional>
#include <memory>

#include "platform/gui_nine_patch.h"
#include "platform/gui_widget.h"

namespace ewt::gui {

class Slider : public Widget {
 public:
  Slider(double min_value = 0.0, double max_value = 1.0, double step = 0.05);
  double min_value, max_value, step;
  double value() const { return value_; }
  // Clamped and snapped to the step; on_changed only with `notify` and a change.
  void set_value(double v, bool notify = false);
  std::function<void(double)> on_changed;
  std::shared_ptr<NinePatch> track_style;
  Color track{59, 42, 30, 255};
  Color fill_color{241, 200, 74, 255};
  Color grabber{255, 244, 220, 255};

  Vec2 content_min_size() const override { return {120, 24}; }
  void draw(Painter& p) override;
  bool gui_input(const GuiEvent& e) override;
  void capture_lost() override { dragging_ = false; }

 private:
  double value_at(double x) const;
  double value_ = 0.0;
  bool dragging_ = false;
};

}  // namespace ewt::gui
