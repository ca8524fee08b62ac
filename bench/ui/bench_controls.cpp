// The player's controls on a busy screen: 400 own soldiers in view on a
// generated skirmish map, all of them selected.
//
//   BM_Controls_Hover        one hover refresh: entity_at over every entity
//                            (runs at most every 0.08 s in play)
//   BM_Controls_Frame        a frame's work with the hover due every frame
//                            (the worst case) and a marks list to age
//   BM_Controls_Overlays/N   drawing the overlays into a 1280 x 720 software
//                            target with N units selected (40: routes drawn,
//                            400: too many for routes), a placement ghost,
//                            target rings and the selection box
//   BM_Controls_BoxSelect    a box over all 400
//
// Compare with a 16.7 ms frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ai/computer_hooks.h"
#include "platform/canvas.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "world/builtin_assets.h"
#include "world/camera_rig.h"

namespace {

using namespace ewt;

struct Busy {
  Match match;
  CameraRig cam;
  Controls* c = nullptr;
  std::vector<Unit*> army;
  uint64_t now = 10000;

  Busy() {
    Defs::LOCAL = 0;
    MatchHooks hooks = computer_hooks();
    hooks.make_controls = [] { return std::make_unique<Controls>(); };
    match.setup("skirmish", 77, "medium", Value(), 1, SetupChoices(), hooks);
    cam.take_state(match.cam);
    cam.screen_size = Vec2(1280, 720);
    cam.zoom = 0.6;
    cam.enter_scene();
    c = dynamic_cast<Controls*>(match.controls.get());
    c->attach(&cam, nullptr, nullptr, [this] { return now; });
    const Rect view = cam.view_rect();
    for (int i = 0; i < 400; ++i) {
      const Vec2 at(view.x + 60.0 + (i % 25) * 80.0, view.y + 60.0 + (i / 25) * 70.0);
      if (Unit* u = match.spawn_unit(0, i % 3 == 0 ? "archer" : "warrior", at)) army.push_back(u);
    }
    // A few enemies in view too, attacked by part of the army.
    for (int i = 0; i < 20; ++i) {
      Unit* foe = match.spawn_unit(1, "warrior", Vec2(view.x + 100.0 + i * 90.0, view.bottom() - 80.0));
      if (foe != nullptr && i < static_cast<int>(army.size())) {
        army[static_cast<size_t>(i)]->state = S::ATTACK;
        army[static_cast<size_t>(i)]->target_id = foe->id;
      }
    }
    // Part of the army on the way somewhere, with paths to draw.
    for (size_t i = 20; i < 60 && i < army.size(); ++i) {
      Unit* u = army[i];
      u->state = S::MOVE;
      u->path = {u->pos + Vec2(200, 40), u->pos + Vec2(300, 200), u->pos + Vec2(500, 260)};
      u->path_i = 0;
    }
    c->set_selection(std::vector<Entity*>(army.begin(), army.end()));
    c->input(InputEvent::mouse_motion(Vec2(640, 360), Vec2()));
  }
};

void BM_Controls_Hover(benchmark::State& state) {
  Busy b;
  const Vec2 w = b.cam.screen_to_world(Vec2(640, 360));
  for (auto _ : state) benchmark::DoNotOptimize(b.c->entity_at(w));
  state.counters["entities"] = static_cast<double>(b.match.entities.size());
}
BENCHMARK(BM_Controls_Hover);

void BM_Controls_Frame(benchmark::State& state) {
  Busy b;
  for (auto _ : state) {
    b.c->command_at(b.cam.screen_to_world(Vec2(900, 500)));  // leaves an order mark
    b.match.command_queue.clear();
    b.c->frame(Controls::HOVER_EVERY);
  }
}
BENCHMARK(BM_Controls_Frame);

void BM_Controls_Overlays(benchmark::State& state) {
  Busy b;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (renderer == nullptr) {
    state.SkipWithError("no software renderer");
    return;
  }
  {
    Canvas canvas(renderer);
    const size_t n = static_cast<size_t>(state.range(0));
    b.c->set_selection(std::vector<Entity*>(b.army.begin(), b.army.begin() + static_cast<long>(std::min(n, b.army.size()))));
    b.c->start_place("barracks");
    b.c->input(InputEvent::mouse_motion(Vec2(700, 300), Vec2()));
    for (auto _ : state) {
      canvas.clear(Color::rgba(0, 0, 0));
      b.c->draw(canvas);
      SDL_RenderFlush(renderer);
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_Controls_Overlays)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_Controls_BoxSelect(benchmark::State& state) {
  Busy b;
  for (auto _ : state) b.c->box_select(Vec2(0, 0), Vec2(1280, 720));
}
BENCHMARK(BM_Controls_BoxSelect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
