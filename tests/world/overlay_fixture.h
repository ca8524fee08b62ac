#pragma once
// A flat meadow drawn by the world view at zoom 1 on a 1280 x 720 target:
// clan 0 (the local player, human), clan 1 (goblin faction) and clan 2
// (human), the built-in art, no computer players. Tests place what they
// want to look at, draw, save the picture under artefacts/indicators/ and
// read pixels where the marks belong.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/assets.h"
#include "platform/draw_target.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "world/builtin_assets.h"
#include "world/camera_rig.h"
#include "world/world_view.h"

namespace ewt::test {

class OverlayStage {
 public:
  static constexpr int W = 1280, H = 720;
  static constexpr int CELLS_W = 40, CELLS_H = 24;

  OverlayStage() {
    Defs::LOCAL = 0;
    register_builtin_assets(assets);
    m.map.reset_grid(CELLS_W, CELLS_H);
    for (int y = 0; y < CELLS_H; ++y)
      for (int x = 0; x < CELLS_W; ++x) m.map.set_terrain(Cell(x, y), WorldMap::GROUND);
    m.map.build_path_grid();
    m.mode = "fixture";
    m.players.push_back(PlayerState::fresh("human"));
    m.players.push_back(PlayerState::fresh("goblin"));
    m.players.push_back(PlayerState::fresh("human"));
    m.pop_limit = Defs::pop_limit(3);
    view = std::make_unique<WorldView>(m, assets);
    cam.screen_size = Vec2(W, H);
    cam.zoom = 1.0;
    cam.keyboard_pan = false;
    cam.position = Vec2(CELLS_W * 32.0, CELLS_H * 32.0);
    std::filesystem::create_directories("artefacts/indicators");
  }
  ~OverlayStage() {
    view.reset();
    Defs::LOCAL = 0;
  }

  // World point of a screen point and back, at zoom 1 around the centre.
  Vec2 world(Vec2 screen) const { return cam.position + screen - Vec2(W / 2.0, H / 2.0); }
  Vec2 screen(Vec2 world_p) const { return world_p - cam.position + Vec2(W / 2.0, H / 2.0); }

  Unit* unit(int p, const std::string& kind, Vec2 screen_at) { return m.spawn_unit(p, kind, world(screen_at)); }
  // A building whose position (bottom centre) lands near screen_at.
  Building* building(int p, const std::string& kind, Vec2 screen_at, bool built = true) {
    const BuildingDef* def = Defs::building_def(kind);
    if (def == nullptr) return nullptr;
    const Vec2 w = world(screen_at);
    const Cell c(static_cast<int>(w.x / 64.0) - def->w / 2, static_cast<int>(w.y / 64.0) - def->h);
    return m.spawn_building(p, kind, c, built);
  }

  // One frame of the view, drawn and saved; the picture.
  Image shot(const std::string& name, double dt = 0.0) {
    view->frame(dt, cam);
    Canvas& c = target.canvas();
    c.clear(Color::rgba(0, 0, 0));
    view->draw(c, cam);
    Image img;
    c.read_pixels(Rect(0, 0, W, H), img);
    std::string why;
    EXPECT_TRUE(img.save_png("artefacts/indicators/" + name + ".png", why)) << why;
    return img;
  }

  Assets assets;
  DrawTarget target{W, H};
  Match m;
  std::unique_ptr<WorldView> view;
  CameraRig cam;
};

// Pixels in r (screen) that pass the test.
template <class Pred>
int count_in(const Image& img, Rect r, Pred test) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
      if (x >= 0 && y >= 0 && x < img.width() && y < img.height() && test(img.get(x, y))) ++n;
    }
  return n;
}

// Within tol of a colour on every channel.
inline auto like(Color want, int tol = 12) {
  return [want, tol](Color p) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    return d(p.r, want.r) <= tol && d(p.g, want.g) <= tol && d(p.b, want.b) <= tol;
  };
}

}  // namespace ewt::test
