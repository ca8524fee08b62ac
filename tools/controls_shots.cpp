// controls_shots: plays the opening of a headless skirmish through the real
// scene and input queue and writes pictures of what the player's controls
// draw: a selection box being dragged, the placement ghost over good and
// over blocked ground, a wall being drawn, the attack aim, and a selected
// castle with its corners and rally flag.
//
//   controls_shots [out-folder]      (default: artefacts/controls)
//
// Exit status 2 when the folder or a picture cannot be written.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/match_scene.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "sim/building.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "world/art.h"
#include "world/builtin_assets.h"

namespace {

using namespace ewt;

struct Shots {
  App& app;
  MatchScene& scene;
  std::filesystem::path out;
  int failed = 0;

  Vec2 scr(Vec2 world) const { return scene.cam.world_to_screen(world); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) app.step_frame(1.0 / 60.0);
  }
  void send(const InputEvent& e) { app.input().inject(e); }
  void shot(const std::string& name) {
    const std::string path = (out / (name + ".png")).string();
    app.request_screenshot(path, std::nullopt, [this, path](bool ok, const std::string& why) {
      if (!ok) {
        std::fprintf(stderr, "controls_shots: cannot write %s: %s\n", path.c_str(), why.c_str());
        ++failed;
      } else {
        std::printf("%s\n", path.c_str());
      }
    });
    frames(1);
  }
};

Building* castle_of(Match& m) {
  for (const auto& item : m.buildings_by_id) {
    if (item.value->owner_id == Defs::LOCAL && item.value->kind == "castle") return item.value;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path out = argc >= 2 ? fs::path(argv[1]) : fs::path("artefacts/controls");
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "controls_shots: cannot make %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 2;
  }
  AppOptions options;
  options.window.headless = true;
  std::string reason;
  std::unique_ptr<App> app = App::create(options, reason);
  if (!app) {
    std::fprintf(stderr, "controls_shots: %s\n", reason.c_str());
    return 2;
  }
  register_builtin_assets(app->assets());
  Art::init(app->assets());
  MatchScene::Options opts;
  opts.seed = 7;
  opts.choices.bandits = "off";
  auto owned = std::make_unique<MatchScene>(opts);
  MatchScene& scene = *owned;
  app->change_scene(std::move(owned));
  Shots s{*app, scene, out};
  Controls& c = *scene.controls();
  Match& m = scene.match;
  s.frames(30);

  Building* castle = castle_of(m);
  if (castle == nullptr) {
    std::fprintf(stderr, "controls_shots: no castle for the local clan\n");
    return 2;
  }
  // A few soldiers in front of the castle for the aim and the box.
  for (int i = 0; i < 4; ++i) m.spawn_unit(Defs::LOCAL, i % 2 == 0 ? "warrior" : "archer", castle->door() + Vec2(-120.0 + 70.0 * i, 160.0));
  scene.cam.snap_to(castle->pos + Vec2(120.0, 60.0));
  s.frames(2);

  // 1. A box being dragged over the soldiers.
  const Vec2 a = s.scr(castle->door() + Vec2(-170.0, 100.0)), b = s.scr(castle->door() + Vec2(150.0, 200.0));
  s.send(InputEvent::mouse_button(MouseButton::Left, true, a));
  s.send(InputEvent::mouse_motion((a + b) / 2.0, (b - a) / 2.0, button_bit(MouseButton::Left)));
  s.send(InputEvent::mouse_motion(b, (b - a) / 2.0, button_bit(MouseButton::Left)));
  s.frames(1);
  s.shot("box");
  s.send(InputEvent::mouse_button(MouseButton::Left, false, b));
  s.frames(1);

  // 2. The aim overlay from the selected soldiers.
  c.update_aim({50.0, -15.0});
  s.shot("aim");
  c.aiming = false;

  // 3. The ghost over good ground and over the castle.
  std::vector<Entity*> pawns;
  for (const auto& item : m.units_by_id) {
    if (item.value->owner_id == Defs::LOCAL && item.value->is_pawn()) pawns.push_back(item.value);
  }
  c.set_selection(pawns);
  c.start_place("house");
  s.send(InputEvent::mouse_motion(s.scr(castle->pos + Vec2(-330.0, 200.0)), {}));
  s.frames(1);
  s.shot("ghost_good");
  s.send(InputEvent::mouse_motion(s.scr(castle->pos + Vec2(40.0, -20.0)), {}));
  s.frames(1);
  s.shot("ghost_bad");
  c.cancel_place();

  // 4. A wall being drawn: the start set, the pointer at the other end.
  c.set_selection(pawns);
  c.start_place("wall");
  const Vec2 w0 = s.scr(castle->pos + Vec2(-260.0, 260.0));
  s.send(InputEvent::mouse_button(MouseButton::Left, true, w0));
  s.send(InputEvent::mouse_button(MouseButton::Left, false, w0));
  s.send(InputEvent::mouse_motion(s.scr(castle->pos + Vec2(300.0, 330.0)), {}));
  s.frames(1);
  s.shot("wall");
  c.cancel_place();

  // 5. The castle selected shows its corners; a house its rally flag,
  //    linked to a tree.
  c.set_selection({castle});
  s.frames(1);
  s.shot("castle_corners");
  Building* house = m.spawn_building(Defs::LOCAL, "house", castle->cell + Cell(-4, 0), true);
  ResourceNode* tree = house != nullptr ? m.nearest_resource("wood", house->pos, 1500.0) : nullptr;
  if (house != nullptr) {
    c.set_selection({house});
    c.set_rally(tree != nullptr ? tree->pos : house->pos + Vec2(200.0, 200.0));
    s.frames(20);
    s.shot("house_rally");
  }

  app->change_scene(nullptr);
  app->step_frame(0.0);
  return s.failed > 0 ? 2 : 0;
}
