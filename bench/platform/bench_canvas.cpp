// Drawing cost of a busy battlefield: 5,000 animated sprites (small frames
// from one atlas, spread over the map, ordered by y through a DrawList) over
// a 160 x 100 tile layer of 64 px cells, into a 1280 x 720 target.
//
//   BM_Frame_Software/<zoom x 100>     the software renderer on a surface
//   BM_Frame_Accelerated/<zoom x 100>  a GPU renderer, when SDL offers one
//
// The "fps" counter is frames drawn per second of wall time (the GPU path
// waits for the GPU to finish each frame). Zoom 45 is the widest the
// camera allows; 100 is the usual view; 12 puts the whole map (and every
// sprite) on screen, a worst case the game never shows.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/animated_sprite.h"
#include "platform/canvas.h"
#include "platform/draw_list.h"
#include "platform/tile_layer.h"

namespace {

using namespace ewt;

constexpr int W = 1280, H = 720;
constexpr int MAP_W = 160, MAP_H = 100, CELL = 64;
constexpr int SPRITES = 5000;

// A small fixed generator so every run draws the same scene.
struct Lcg {
  uint64_t s;
  uint32_t next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(s >> 33);
  }
  double unit() { return next() / 2147483648.0; }
};

struct Scene {
  std::shared_ptr<TileSet> tiles = std::make_shared<TileSet>();
  std::unique_ptr<TileLayer> ground;
  std::shared_ptr<SpriteFrames> frames = std::make_shared<SpriteFrames>();
  std::vector<AnimatedSprite> sprites;
  std::vector<Vec2> positions;
  DrawList list;
  double time = 0;

  Scene() {
    Lcg rng{7};
    auto atlas = std::make_shared<Image>(9 * CELL, 6 * CELL);
    for (int ty = 0; ty < 6; ++ty)
      for (int tx = 0; tx < 9; ++tx)
        for (int y = 0; y < CELL; ++y)
          for (int x = 0; x < CELL; ++x) {
            auto n = static_cast<uint8_t>(rng.next() % 24);
            atlas->set(tx * CELL + x, ty * CELL + y,
                       {static_cast<uint8_t>(90 + tx * 4 + n), static_cast<uint8_t>(150 + ty * 6 + n), 70, 255});
          }
    tiles->set_source(0, atlas, CELL, CELL);
    ground = std::make_unique<TileLayer>(tiles, MAP_W, MAP_H, CELL);
    for (int y = 0; y < MAP_H; ++y)
      for (int x = 0; x < MAP_W; ++x)
        ground->set_cell({x, y}, {0, static_cast<int16_t>(rng.next() % 9), static_cast<int16_t>(rng.next() % 6)});

    // 8 frames of 48 x 48 in two rows (run and idle), a figure on clear ground.
    auto sheet = std::make_shared<Image>(8 * 48, 2 * 48);
    for (int r = 0; r < 2; ++r)
      for (int f = 0; f < 8; ++f) {
        int ox = f * 48, oy = r * 48;
        sheet->fill_rect(ox + 16, oy + 8 + (f % 2), 16, 30, {60, 110, 220, 255});
        sheet->fill_rect(ox + 18, oy + 2, 12, 10, {230, 190, 150, 255});
        sheet->blend_rect(ox + 10, oy + 38, 28, 6, {0, 0, 0, 90});
      }
    frames->add_strip("run", sheet, 48, 48, 12, true, 0);
    frames->add_strip("idle", sheet, 48, 48, 10, true, 1);
    frames->set_feet_y(40);
    for (int i = 0; i < SPRITES; ++i) {
      AnimatedSprite s(frames);
      s.play(i % 3 ? "run" : "idle");
      s.set_time(rng.unit());
      sprites.push_back(std::move(s));
      positions.push_back({rng.unit() * MAP_W * CELL, rng.unit() * MAP_H * CELL});
    }
  }

  void frame(Canvas& c, double zoom) {
    const double dt = 1.0 / 60.0;
    time += dt;
    c.clear({71, 171, 169, 255});
    c.set_camera({MAP_W * CELL / 2.0, MAP_H * CELL / 2.0}, zoom);
    c.set_world_space(true);
    ground->draw(c, time);
    for (size_t i = 0; i < sprites.size(); ++i) {
      sprites[i].advance(dt);
      if (const SpriteFrame* f = sprites[i].current_frame()) {
        SpriteDraw how;
        how.flip_h = i % 2 == 1;
        list.add_frame(positions[i].y, *frames, *f, positions[i], how);
      }
    }
    list.draw(c);
    c.set_world_space(false);
  }
};

// Waits until the GPU has finished, so its frames are timed in full.
using FinishFn = void (*)();
FinishFn gl_finish = nullptr;

void run(benchmark::State& state, SDL_Renderer* renderer) {
  double zoom = static_cast<double>(state.range(0)) / 100.0;
  auto canvas = std::make_unique<Canvas>(renderer);
  Scene scene;
  scene.frame(*canvas, zoom);  // uploads happen here, not in the timing
  SDL_RenderFlush(renderer);
  for (auto _ : state) {
    scene.frame(*canvas, zoom);
    SDL_RenderFlush(renderer);
    if (gl_finish) gl_finish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Frame_Software(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
  } else {
    run(state, renderer);
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
}
BENCHMARK(BM_Frame_Software)->Arg(45)->Arg(100)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Frame_Accelerated(benchmark::State& state) {
  std::string why;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* target = nullptr;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = std::string("no video driver: ") + SDL_GetError();
  } else {
    window = SDL_CreateWindow("bench", 0, 0, W, H, SDL_WINDOW_HIDDEN);
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    SDL_RendererInfo info{};
    if (!window || !renderer) {
      why = std::string("no accelerated renderer: ") + SDL_GetError();
    } else if (SDL_GetRendererInfo(renderer, &info) == 0 && std::string(info.name) == "software") {
      why = "SDL offers only the software renderer here";
    } else {
      target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, W, H);
      if (target) SDL_SetRenderTarget(renderer, target);
      std::string label = std::string(SDL_GetCurrentVideoDriver()) + "/" + info.name;
      using GetStringFn = const unsigned char* (*)(unsigned);
      if (std::string(info.name).rfind("opengl", 0) == 0) {
        gl_finish = reinterpret_cast<FinishFn>(SDL_GL_GetProcAddress("glFinish"));
        auto get_string = reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
        if (get_string) {
          const unsigned char* gl = get_string(0x1F01);  // GL_RENDERER
          if (gl) label += std::string(" (") + reinterpret_cast<const char*>(gl) + ")";
        }
      }
      state.SetLabel(label);
    }
  }
  if (why.empty() && target) {
    run(state, renderer);
  } else {
    state.SkipWithError(why.empty() ? "no render target" : why.c_str());
  }
  gl_finish = nullptr;
  if (target) SDL_DestroyTexture(target);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_Frame_Accelerated)->Arg(45)->Arg(100)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
