// hud_shots: the HUD over the headless skirmish showcase, drawn to PNG
// files for a look by eye: the desktop layout at 1280 x 720, a phone's
// touch layout in device pixels (2400 x 1080 on a 2.7-inch short side, so
// the automatic scale is 1.5), the big map, the pause menu, the result
// panel, a toast and a banner; and under sheets/ every generated interface
// sheet as it is before cutting.
//
//   hud_shots [out-folder]        (default: artefacts/hud)
//
// Exit status 2 when the folder or a picture cannot be written.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ai/computer_hooks.h"
#include "core/console.h"
#include "platform/assets.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/input_queue.h"
#include "ui/hud.h"
#include "ui/ui.h"
#include "world/builtin_assets.h"
#include "world/camera_rig.h"
#include "world/skirmish_showcase.h"
#include "world/stand_in/stand_in_interface.h"
#include "world/world_view.h"

namespace {

using namespace ewt;

// An input layer that answers as if soldiers were selected.
class ShowControls : public HudControls {
 public:
  // Nothing in this program fires these signals. They are real members because the interface
  // returns references, which need an object that lives as long as the HUD using them.
  Signal<> sel, grp;
  bool army = true;
  Signal<>& selection_changed() override { return sel; }
  Signal<>& group_changed() override { return grp; }
  bool enabled() const override { return true; }
  bool army_selected() const override { return army; }
  void clear_selection() override {}
  // Group 1 reports six soldiers and every other group none, so the pictures have both a filled
  // group and empty ones to show.
  int group_size(int n) const override { return n == 1 ? 6 : 0; }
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

// An off-screen drawing target: a 32-bit surface, a software renderer on it and a canvas on that.
// Each stage is built only if the one before succeeded, so a non-null canvas means the whole chain
// exists.
struct Target {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Canvas> canvas;
  Target(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer) canvas = std::make_unique<Canvas>(renderer);
  }
  ~Target() {
    // The canvas holds the renderer, and the renderer draws into the surface, so they are released
    // in reverse order. Without this reset the canvas would outlive its renderer, because members
    // are destroyed only after the destructor body has run.
    canvas.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

// One battle scene with a HUD over it. step() moves both forward in time; shot() draws them as
// they stand without advancing anything, so a change made through hud() or match() is normally
// followed by a step() before its picture.
class Shooter {
 public:
  Shooter(Assets& assets, Vec2 size, bool phone, std::filesystem::path out)
      : target_(static_cast<int>(size.x), static_cast<int>(size.y)), show_(assets, computer_hooks(),
                                                                          SkirmishShowcase::Layout::Battle, size),
        out_(std::move(out)) {
    HudEnv env;
    env.input = &input_;
    env.touchscreen = phone;
    env.mobile = phone;
    // The height is taken as the short side, so sizes must be landscape. With the fixed 400 dpi,
    // the phone's 1080 pixels come to 1080 / 400 = 2.7 inches.
    env.screen_short_px = size.y;
    env.screen_dpi = 400;
    env.play = [](const std::string&) {};
    // The callback keeps this, and the environment holds the address of input_, so a Shooter has
    // to stay at one address while its HUD exists.
    env.look_at = [this](Vec2 p) { show_.cam.position = p; };
    hud_ = std::make_unique<Hud>(env);
    hud_->setup(show_.match);
    hud_->set_controls(&controls_);
    hud_->enter();
    hud_->set_view_size(size);
    hud_->set_objectives("Hold the valley", {{"a", "Build two houses", true},
                                              {"b", "Gather 400 wood before nightfall", false},
                                              {"c", "Train 4 warriors at the barracks", false}});
  }
  // Check this before the first shot(), which dereferences the canvas without testing it.
  bool ok() const { return target_.canvas != nullptr; }
  Hud& hud() { return *hud_; }
  Match& match() { return show_.match; }
  InputQueue& input() { return input_; }
  void step(double seconds) {
    // Time moves in fixed slices of 0.05 s, the scene before the HUD, so each HUD frame follows
    // the scene's newest state. A call with 0.1 runs two rounds; a length that is no multiple of
    // 0.05 is rounded up to a whole slice.
    for (double t = 0; t < seconds; t += 0.05) {
      show_.step(0.05);
      hud_->frame(0.05);
      hud_->end_frame();
    }
  }
  bool shot(const std::string& name) {
    Image img;
    Canvas& c = *target_.canvas;
    c.clear(Color::rgba(0, 0, 0));
    // The world goes down first and the HUD over it; the other way round the world would paint
    // over the HUD.
    show_.view().draw(c, show_.cam);
    hud_->draw(c);
    if (!c.read_pixels({0, 0, c.size().x, c.size().y}, img)) return false;
    std::string why;
    const auto file = out_ / name;
    if (!img.save_png(file.string(), why)) {
      std::fprintf(stderr, "hud_shots: cannot write %s: %s\n", file.string().c_str(), why.c_str());
      return false;
    }
    std::printf("%s\n", file.string().c_str());
    return true;
  }

 private:
  // Members are destroyed from last to first, so hud_ goes before the controls, scene and input
  // queue it was given. Keep it declared after them.
  Target target_;
  InputQueue input_;
  SkirmishShowcase show_;
  ShowControls controls_;
  std::unique_ptr<Hud> hud_;
  std::filesystem::path out_;
};

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path out = argc >= 2 ? fs::path(argv[1]) : fs::path("artefacts/hud");
  std::error_code ec;
  // A folder that already exists is no error here, so repeated runs can use the same one.
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "hud_shots: cannot make %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 2;
  }
  fs::create_directories(out / "sheets", ec);
  for (const std::string& path : stand_in_interface_paths()) {
    // Sheet paths contain folders, but the output is flat: a/b.png is written as a_b.png, which
    // needs no further subfolders.
    std::string name = path;
    for (char& c : name)
      if (c == '/') c = '_';
    std::string why;
    if (!make_stand_in_interface(path).save_png((out / "sheets" / name).string(), why)) {
      std::fprintf(stderr, "hud_shots: cannot write %s: %s\n", name.c_str(), why.c_str());
      return 2;
    }
  }
  Assets assets;
  register_builtin_assets(assets);
  // Ui gets the address of assets, so assets is declared outside both blocks below and outlives
  // the two Shooters.
  Ui::init(&assets);
  bool ok = true;
  {
    // The block ends the desktop scene and frees its surface before the larger phone one is built.
    Shooter desk(assets, {1280, 720}, false, out);
    if (!desk.ok()) return 2;
    desk.step(2.0);
    desk.hud().toast("Not enough resources");
    desk.step(0.2);
    // The && skips the remaining shots after the first failure, while the steps between them still
    // run; the exit status is then 2.
    ok = ok && desk.shot("hud_1280x720.png");
    // The pointer rests on the Menu button: its tooltip.
    if (gui::Widget* menu = desk.hud().named("menu")) {
      // The target point is read from the button's current rectangle, so it follows the layout if
      // the button moves.
      desk.input().inject(InputEvent::mouse_motion(menu->global_rect().center(), {1, 1}));
      desk.input().dispatch([](const InputEvent&) { return false; });
      desk.step(0.7);
      ok = ok && desk.shot("tooltip.png");
      // Moving the pointer away keeps it from resting on the button in the later pictures.
      desk.input().inject(InputEvent::mouse_motion({640, 400}, {1, 1}));
      desk.input().dispatch([](const InputEvent&) { return false; });
    }
    desk.hud().banner("Night falls", "The raiders come at dusk: guard the farms.", 4.0);
    desk.step(0.3);
    ok = ok && desk.shot("banner.png");
    desk.hud().set_map_mode(1);
    desk.step(0.3);
    ok = ok && desk.shot("map_big.png");
    // The map mode is put back first, so that the pause menu is not pictured together with the big
    // map.
    desk.hud().set_map_mode(0);
    desk.hud().toggle_pause();
    desk.step(0.1);
    ok = ok && desk.shot("pause_menu.png");
    // The call is a toggle: this second one undoes the first, and the pair must stay balanced for
    // the result picture.
    desk.hud().toggle_pause();
    // Ending the match and showing the panel are separate calls here; both get the same outcome so
    // that they agree.
    desk.match().end_match(true);
    desk.hud().show_result(true);
    desk.step(0.1);
    ok = ok && desk.shot("result_panel.png");
  }
  {
    Shooter phone(assets, {2400, 1080}, true, out);
    if (!phone.ok()) return 2;
    phone.step(2.0);
    phone.hud().toast("Tap where new units should go");
    phone.step(0.2);
    ok = ok && phone.shot("hud_phone_2400x1080.png");
  }
  return ok ? 0 : 2;
}
