// The HUD with its selection panel, build menu and power buttons drawn
// headless, one picture per layout, into artefacts/hud/ of the build folder
// for a look by eye: the desktop layout at 1280 x 720 and a phone's touch
// layout at 2400 x 1080. The checks make sure the panel is on screen, its
// buttons stand inside it without overlapping, and that it was really drawn.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/headless_app.h"
#include "sim/bare_match.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "ui/hud_controls_link.h"
#include "ui/hud_parts.h"
#include "ui/ui.h"
#include "world/art.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace {

using test::BareMatch;

// A software target of any size.
struct Target {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Canvas> canvas;
  // Each step runs only if the one before it worked, so a null canvas stands for any failure and
  // is the only thing the caller has to check.
  Target(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface != nullptr) renderer = SDL_CreateSoftwareRenderer(surface);
    if (renderer != nullptr) canvas = std::make_unique<Canvas>(renderer);
  }
  // Taken down in reverse order: the canvas uses the renderer, and the renderer draws into the
  // surface. The canvas needs an explicit reset because members are destroyed only after this body
  // has run. The unique_ptr also keeps a Target from being copied, so the raw pointers are
  // released once.
  ~Target() {
    canvas.reset();
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (surface != nullptr) SDL_FreeSurface(surface);
  }
};

// One picture: the file name without its ending, the layout, and the scene. The entities that make
// returns belong to the match and are only selected.
struct Shot {
  const char* file;
  bool touch;
  std::function<std::vector<Entity*>(BareMatch&)> make;
  std::string tab = "";  // a build tab to open first
};

// Half a pixel of tolerance lets neighbours touch or round into each other. If one button ends at
// x = 100, another starting at 99.6 is clear, while one starting at 99 overlaps.
bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w - 0.5 && b.x < a.x + a.w - 0.5 && a.y < b.y + b.h - 0.5 && b.y < a.y + a.h - 0.5;
}

TEST(HudPanelShots, EachLayoutDrawsInsideTheScreen) {
  auto app = headless_app();
  ASSERT_NE(app, nullptr);
  register_builtin_assets(app->assets());
  Ui::init(&app->assets());
  Art::init(app->assets());
  // Relative to the working directory; without the folder, saving the pictures would fail.
  std::filesystem::create_directories("artefacts/hud");

  const std::vector<Shot> shots = {
      {"panel_peasant", false, [](BareMatch& t) { return std::vector<Entity*>{t.unit(0, "pawn", {5, 5})}; }},
      {"panel_build_menu_army", false, [](BareMatch& t) { return std::vector<Entity*>{t.unit(0, "pawn", {5, 5})}; },
       "Army"},
      {"panel_mixed_group", false,
       [](BareMatch& t) {
         return std::vector<Entity*>{t.unit(0, "warrior", {5, 5}), t.unit(0, "warrior", {6, 5}),
                                     t.unit(0, "archer", {7, 5}), t.unit(0, "pawn", {8, 5})};
       }},
      {"panel_castle_no_king", false, [](BareMatch& t) { return std::vector<Entity*>{t.building(0, "castle", {10, 10})}; }},
      {"panel_castle_with_king", false,
       [](BareMatch& t) {
         t.unit(0, "king", {30, 30});
         return std::vector<Entity*>{t.building(0, "castle", {10, 10})};
       }},
      {"panel_stable", false,
       [](BareMatch& t) {
         Building* s = t.building(0, "stable", {10, 10});
         s->horses = 2;
         return std::vector<Entity*>{s};
       }},
      {"panel_field", false,
       [](BareMatch& t) {
         Building* f = t.building(0, "farm", {10, 10});
         f->growth = 0.42;
         f->water_level = 63.0;
         return std::vector<Entity*>{f};
       }},
      {"panel_armory", false,
       [](BareMatch& t) {
         // One owned upgrade and one being forged, so that both states appear in the same picture.
         t.m.players[0].upgrades.insert("blades");
         Building* a = t.building(0, "armory", {10, 10});
         a->queue.push_back(QueueEntry{"", "bows", 12.0, 30.0});
         return std::vector<Entity*>{a};
       }},
      {"panel_soldiers_powers", false,
       [](BareMatch& t) { return std::vector<Entity*>{t.unit(0, "warrior", {5, 5}), t.unit(0, "archer", {6, 5})}; }},
      {"panel_peasant_touch", true, [](BareMatch& t) { return std::vector<Entity*>{t.unit(0, "pawn", {5, 5})}; }},
      {"panel_mixed_group_touch", true,
       [](BareMatch& t) { return std::vector<Entity*>{t.unit(0, "warrior", {5, 5}), t.unit(0, "pawn", {8, 5})}; }},
      {"panel_house_touch", true, [](BareMatch& t) { return std::vector<Entity*>{t.building(0, "house", {10, 10})}; }},
      {"panel_soldiers_wheel_touch", true,
       [](BareMatch& t) { return std::vector<Entity*>{t.unit(0, "warrior", {5, 5}), t.unit(0, "warrior", {6, 5})}; }},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.file);
    const Vec2 size = s.touch ? Vec2(2400, 1080) : Vec2(1280, 720);
    Target target(static_cast<int>(size.x), static_cast<int>(size.y));
    ASSERT_NE(target.canvas, nullptr);
    BareMatch t;
    t.set_res(0, 180, 70, 120, 40);
    // 50 honour pays for mend (45) but not for horn (60), and horn is also cooling down with 12.2
    // seconds left, so the pictures show the two powers in different states.
    t.m.players[0].honour = 50;
    t.m.players[0].cooldowns["horn"] = 12.2;
    auto controls = std::make_unique<Controls>();
    // The raw pointer is taken before the match becomes the owner; after the move, controls is
    // empty.
    Controls* c = controls.get();
    t.m.controls = std::move(controls);
    c->setup(t.m);
    HudControlsLink link(*c);
    HudEnv env;
    env.touchscreen = s.touch;
    env.mobile = s.touch;
    // The shorter side of the view, 720 on desktop and 1080 on the phone.
    env.screen_short_px = size.y;
    env.screen_dpi = 400;
    env.play = [](const std::string&) {};
    Hud hud(env);
    hud.setup(t.m);
    hud.set_controls(&link);
    install_hud_parts(hud);
    hud.enter();
    hud.set_view_size(size);
    c->set_selection(s.make(t));
    // Lets the HUD run a few frames on the new selection before buttons are looked up or measured;
    // the same is done after a tab is pressed.
    for (int i = 0; i < 3; ++i) hud.frame(0.05);
    if (!s.tab.empty()) {
      gui::Button* tab = hud.find_button(s.tab);
      ASSERT_NE(tab, nullptr);
      tab->press();
      for (int i = 0; i < 3; ++i) hud.frame(0.05);
    }
    hud.end_frame();

    Canvas& canvas = *target.canvas;
    // A plain green ground that doubles as a marker: where nothing is drawn, this exact colour
    // remains, and the last check of the loop looks for it.
    canvas.clear(Color::rgba(0x6a, 0xb0, 0x48));
    hud.draw(canvas);
    Image shot;
    ASSERT_TRUE(canvas.read_pixels({0, 0, canvas.size().x, canvas.size().y}, shot));
    std::string reason;
    EXPECT_TRUE(shot.save_png(std::string("artefacts/hud/") + s.file + ".png", reason)) << reason;

    gui::Widget* panel = hud.sel_panel.get();
    ASSERT_NE(panel, nullptr);
    // The picture is already saved at this point; only the measuring is skipped for this layout.
    if (!panel->visible_in_tree()) {
      // Soldiers alone on the touch layout: the army chip stands in.
      gui::Widget* chip = hud.army_chip.get();
      ASSERT_NE(chip, nullptr);
      EXPECT_TRUE(chip->visible_in_tree());
      continue;
    }
    const Rect pr = panel->global_rect();
    EXPECT_GE(pr.x, -0.5);
    EXPECT_LE(pr.x + pr.w, size.x + 0.5);
    EXPECT_LE(pr.y + pr.h, size.y + 0.5);
    // Buttons scrolled out of the row's window are cut away; the rest stand apart.
    std::vector<Rect> seen;
    const gui::Widget* row = hud.actions.get();
    ASSERT_NE(row, nullptr);
    // The row can be wider than its parent, so the parent's rectangle is what the player sees of
    // it.
    const Rect window = row->parent()->global_rect();
    // A std::function, so that the lambda can call itself. in_row is handed down, so buttons
    // nested deeper in the row are still treated as part of it. Hidden widgets and those being
    // freed are passed over with everything below them, and a button's own children are not
    // visited.
    std::function<void(gui::Widget&, bool)> walk = [&](gui::Widget& w, bool in_row) {
      for (const auto& ch : w.children()) {
        if (!ch->visible || ch->freeing()) continue;
        const bool rowed = in_row || ch.get() == row;
        if (ch->is_button()) {
          const Rect r = ch->global_rect();
          // A button that is even partly outside the window is left out; only the ones in full
          // view are measured.
          if (rowed && (r.x < window.x - 0.5 || r.x + r.w > window.x + window.w + 0.5)) continue;
          EXPECT_GE(r.y, pr.y - 0.5) << ch->caption();
          EXPECT_LE(r.y + r.h, pr.y + pr.h + 0.5) << ch->caption();
          // Each button is compared with those found before it, which covers every pair once.
          for (const Rect& o : seen) EXPECT_FALSE(overlaps(r, o)) << ch->caption();
          seen.push_back(r);
        } else {
          walk(*ch, rowed);
        }
      }
    };
    walk(*panel, false);
    // Without this, a panel with no buttons would pass all the checks in the walk.
    EXPECT_FALSE(seen.empty());
    // The wood board is really drawn a little inside its left edge.
    const double k = hud.scale;
    // Sampled 14 units in from the left edge at half height, scaled with the HUD: a panel at x =
    // 100 with a scale of 2 is read at x = 128.
    const Color inside = shot.get(static_cast<int>(pr.x + 14 * k), static_cast<int>(pr.y + pr.h / 2));
    EXPECT_FALSE(inside.r == 0x6a && inside.g == 0xb0 && inside.b == 0x48);
  }
}

}  // namespace
}  // namespace ewt
