#pragma once
// The minimap in its wooden frame: the map's terrain picture with a dot for
// every living unit and building the local player may see (all of them
// shown by the fog, or only the own ones without a fog), in its clan's
// colour, and the camera's view as a light frame. A tap on the small form asks for the big
// one (tapped_small); on the big form a press moves the camera to the
// point under it, and its release closes the big map (released).
#include <functional>
#include <memory>

#include "core/signal.h"
#include "platform/gui_panel.h"
#include "platform/image.h"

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
  void draw(gui::Painter& p) override;
  bool gui_input(const gui::GuiEvent& e) override;
  std::string caption() const override { return "Map"; }

 private:
  Image terrain_;
  Vec2 world_size_;
  bool down_ = false;
};

}  // namespace ewt
