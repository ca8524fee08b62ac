#pragma once
// The minimap (ui/minimap.h) in its wooden frame. The frame passes its
// settings on to the map before every use; the map's tapped_small and
// released come out as the frame's own.
#include <functional>
#include <memory>

#include "core/signal.h"
#include "platform/gui_panel.h"
#include "platform/image.h"
#include "ui/minimap.h"

namespace ewt {

class Fog;
class Match;

class HudMinimapFrame : public gui::Panel {
 public:
  explicit HudMinimapFrame(Match* match);
  Match* game = nullptr;
  const Fog* fog = nullptr;
  bool opens_big = true;
  // The camera's view in world pixels (empty: none shown).
  std::function<Rect()> view_rect;
  // Moves the camera to a world point.
  std::function<void(Vec2)> look_at;
  Signal<> tapped_small;
  Signal<> released;

  void set_map_min_size(Vec2 size);
  Rect map_rect() const;  // the map inside the frame, own units
  Vec2 world_point(Vec2 local) const;
  // Once per drawn frame: the map's four-a-second redraw.
  void frame(double dt);
  const Minimap& map() const { return map_; }
  void draw(gui::Painter& p) override;
  bool gui_input(const gui::GuiEvent& e) override;
  std::string caption() const override { return "Map"; }

 private:
  void pass_on();

  Minimap map_;
  Connection tapped_conn_, released_conn_;
};

}  // namespace ewt
