// Drawing a busy 8-clan match: the stress layout (every clan's army at its
// home, about 400 units) on a generated map with all the built-in art,
// drawn through the camera by the world view (frame work and draw) into a
// 1280 x 720 target. Six seconds of the real tick run first (outside the
// timing) so armies move and missiles and effects are about; the match then
// stands still while the view draws it.
//
//   BM_WorldView_Software/<zoom x 100>     SDL's software renderer on a surface
//   BM_WorldView_Software_NoOverlays/<zoom x 100>  the same without the
//                                          marks beyond ring and health bar
//   BM_WorldView_Accelerated/<zoom x 100>  a GPU renderer, when SDL offers one
//
// "fps" is frames per second of wall time. Zoom 45 is the widest view the
// player can choose, 100 the closest usual one.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ai/computer_hooks.h"
#include "platform/assets.h"
#include "platform/canvas.h"
#include "sim/match.h"
#include "world/builtin_assets.h"
#include "world/camera_rig.h"
#include "world/world_view.h"

namespace {

using namespace ewt;

constexpr int W = 1280, H = 720;

void run(benchmark::State& state, SDL_Renderer* renderer, bool overlays = true) {
  Defs::LOCAL = 0;
  Assets assets;
  register_builtin_assets(assets);
  Match match;
  match.setup("skirmish", 77, "medium", Value(), 7, SetupChoices(), computer_hooks());
  match.setup_stress(1.0);
  auto canvas = std::make_unique<Canvas>(renderer);
  WorldView view(match, assets);
  view.overlays = overlays;
  CameraRig cam;
  cam.take_state(match.cam);
  cam.screen_size = Vec2(W, H);
  cam.zoom = static_cast<double>(state.range(0)) / 100.0;
  cam.enter_scene();
  for (int i = 0; i < 360; ++i) {
    match._tick(1.0 / 60.0);
    view.frame(1.0 / 60.0, cam);
    match.end_frame();
  }
  // First frames load and upload the art outside the timing.
  for (int i = 0; i < 3; ++i) {
    view.frame(1.0 / 60.0, cam);
    canvas->clear(Color::rgba(0, 0, 0));
    view.draw(*canvas, cam);
    SDL_RenderFlush(renderer);
  }
  for (auto _ : state) {
    view.frame(1.0 / 60.0, cam);
    canvas->clear(Color::rgba(0, 0, 0));
    view.draw(*canvas, cam);
    SDL_RenderFlush(renderer);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawn"] = view.drawn_entities();
  state.counters["units"] = static_cast<double>(match.units_by_id.size());
  state.counters["missiles"] = view.drawn_missiles();
  state.counters["effects"] = static_cast<double>(view.effects().running().size());
}

void BM_WorldView_Software(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (renderer) {
    run(state, renderer);
    SDL_DestroyRenderer(renderer);
  } else {
    state.SkipWithError(SDL_GetError());
  }
  if (surface) SDL_FreeSurface(surface);
}
BENCHMARK(BM_WorldView_Software)->Arg(45)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same without the marks beyond the selection ring and the health bar:
// the difference is what the overlays cost.
void BM_WorldView_Software_NoOverlays(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (renderer) {
    run(state, renderer, false);
    SDL_DestroyRenderer(renderer);
  } else {
    state.SkipWithError(SDL_GetError());
  }
  if (surface) SDL_FreeSurface(surface);
}
BENCHMARK(BM_WorldView_Software_NoOverlays)->Arg(45)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorldView_Accelerated(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video driver");
    return;
  }
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, W, H, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
  SDL_RendererInfo info{};
  SDL_Texture* target = nullptr;
  if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && std::string(info.name) != "software") {
    target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, W, H);
  }
  if (target) {
    SDL_SetRenderTarget(renderer, target);
    state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + "/" + info.name);
    run(state, renderer);
    SDL_DestroyTexture(target);
  } else {
    state.SkipWithError("no accelerated renderer here");
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_WorldView_Accelerated)->Arg(45)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
