// The minimap in the eight-clan stress match: the redraw it makes four
// times a second (one dot per visible actor and the camera frame), and the
// drawing it does every frame (terrain picture, dots, frame) into a
// 1280 x 720 software target.
//
//   BM_MinimapRedraw/<stress scale>   one redraw through the local fog
//   BM_MinimapDraw/<stress scale>     one frame's drawing of the big map
//
// A redraw every 0.25 s at 60 frames a second costs redraw / 15 per frame;
// "actors" is the number of units and buildings walked.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/computer_hooks.h"
#include "platform/canvas.h"
#include "sim/match.h"
#include "ui/minimap.h"
#include "world/camera_rig.h"
#include "world/fog.h"

namespace {

using namespace ewt;

struct StressMatch {
  explicit StressMatch(double scale) {
    Defs::LOCAL = 0;
    match.setup("skirmish", 77, "medium", Value(), 7, SetupChoices(), computer_hooks());
    match.setup_stress(scale);
    for (int i = 0; i < 120; ++i) {
      match._tick(1.0 / 60.0);
      match.end_frame();
    }
    cam.take_state(match.cam);
    cam.screen_size = Vec2(1280, 720);
    cam.enter_scene();
    fog.setup(match, Value());
    map.game = &match;
    map.cam = &cam;
    map.fog = &fog;
    map.rect = Rect(320, 160, 640, 400);
    map.enter();
  }
  Match match;
  CameraRig cam;
  Fog fog;
  Minimap map;
};

void BM_MinimapRedraw(benchmark::State& state) {
  StressMatch s(static_cast<double>(state.range(0)));
  for (auto _ : state) {
    s.map.redraw();
    benchmark::DoNotOptimize(s.map.dots().data());
  }
  state.counters["actors"] = static_cast<double>(s.match.actors().size());
  state.counters["dots"] = static_cast<double>(s.map.dots().size());
}
BENCHMARK(BM_MinimapRedraw)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_MinimapDraw(benchmark::State& state) {
  StressMatch s(static_cast<double>(state.range(0)));
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    Canvas canvas(renderer);
    s.map.redraw();
    s.map.draw(canvas);  // uploads the terrain picture outside the timing
    for (auto _ : state) {
      s.map.draw(canvas);
      SDL_RenderFlush(renderer);
    }
    state.counters["dots"] = static_cast<double>(s.map.dots().size());
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_MinimapDraw)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
