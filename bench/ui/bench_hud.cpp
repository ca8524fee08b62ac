// The HUD's own cost per drawn frame over a busy skirmish (the showcase's
// battle: four clans, two armies of every kind) at 1280 x 720 on the
// software renderer, with objectives, a toast and a banner showing and
// soldiers selected.
//
//   BM_Hud_Frame          the per-frame refresh (numbers, visibility, fades,
//                         the idle count every 20th frame, the 0.2 s refresh)
//   BM_Hud_Draw           drawing the whole HUD layer
//   BM_Hud_FrameAndDraw   both, as one frame does
//   BM_Hud_Pause          the pause menu open over it (frame and draw)
//
// Compare with a 16.7 ms frame: the HUD should stay well under 1.7 ms.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "ai/computer_hooks.h"
#include "platform/assets.h"
#include "platform/canvas.h"
#include "platform/input_queue.h"
#include "ui/hud.h"
#include "ui/ui.h"
#include "world/builtin_assets.h"
#include "world/skirmish_showcase.h"

namespace {

using namespace ewt;

class ArmySelected : public HudControls {
 public:
  Signal<> sel, grp;
  Signal<>& selection_changed() override { return sel; }
  Signal<>& group_changed() override { return grp; }
  bool enabled() const override { return true; }
  bool army_selected() const override { return true; }
  void clear_selection() override {}
  int group_size(int n) const override { return n; }
  void select_group(int) override {}
  void save_group(int) override {}
  void select_idle_pawn() override {}
  void select_army() override {}
  void select_builder() override {}
  bool box_mode() const override { return false; }
  void set_box_mode(bool) override {}
  void hold() override {}
  void retreat() override {}
  void attack_nearest() override {}
  void update_aim(Vec2) override {}
  void end_aim() override {}
  bool aiming() const override { return false; }
  void cancel_aim() override {}
};

struct Busy {
  Assets assets;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Canvas> canvas;
  std::unique_ptr<SkirmishShowcase> show;
  InputQueue input;
  ArmySelected controls;
  std::unique_ptr<Hud> hud;

  Busy() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    canvas = std::make_unique<Canvas>(renderer);
    register_builtin_assets(assets);
    Ui::init(&assets);
    show = std::make_unique<SkirmishShowcase>(assets, computer_hooks());
    show->step(3.0);
    HudEnv env;
    env.input = &input;
    env.play = [](const std::string&) {};
    hud = std::make_unique<Hud>(env);
    hud->setup(show->match);
    hud->set_controls(&controls);
    hud->enter();
    hud->set_view_size({1280, 720});
    hud->set_objectives("Hold the valley", {{"a", "Build two houses", true}, {"b", "Gather 400 wood", false}});
    hud->toast("Not enough resources");
    hud->banner("Night falls", "The raiders come at dusk", 1e9);
    for (int i = 0; i < 3; ++i) {
      hud->frame(1.0 / 60.0);
      hud->draw(*canvas);
    }
  }
  ~Busy() {
    hud.reset();
    show.reset();
    canvas.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  void keep_toast() {
    if (hud->toast_left() < 1.0) hud->toast("Not enough resources");
  }
};

Busy& busy() {
  static Busy b;
  return b;
}

void BM_Hud_Frame(benchmark::State& state) {
  Busy& b = busy();
  for (auto _ : state) {
    b.keep_toast();
    b.hud->frame(1.0 / 60.0);
    b.hud->end_frame();
  }
}
BENCHMARK(BM_Hud_Frame)->Unit(benchmark::kMicrosecond);

void BM_Hud_Draw(benchmark::State& state) {
  Busy& b = busy();
  for (auto _ : state) b.hud->draw(*b.canvas);
}
BENCHMARK(BM_Hud_Draw)->Unit(benchmark::kMicrosecond);

void BM_Hud_FrameAndDraw(benchmark::State& state) {
  Busy& b = busy();
  for (auto _ : state) {
    b.keep_toast();
    b.hud->frame(1.0 / 60.0);
    b.hud->draw(*b.canvas);
    b.hud->end_frame();
  }
}
BENCHMARK(BM_Hud_FrameAndDraw)->Unit(benchmark::kMicrosecond);

void BM_Hud_Pause(benchmark::State& state) {
  Busy& b = busy();
  b.hud->toggle_pause();
  for (auto _ : state) {
    b.hud->frame(1.0 / 60.0);
    b.hud->draw(*b.canvas);
    b.hud->end_frame();
  }
  b.hud->toggle_pause();
}
BENCHMARK(BM_Hud_Pause)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
