// The panel's presses reaching a real Controls on a real skirmish: the build
// menu starts the ghost, Build here builds where it stands, Cancel and Close
// leave placement, Move picks the building up, Rally waits for a tap, Stop
// holds soldiers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/computer_hooks.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/recording_presenter.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "ui/hud_actions_link.h"
#include "world/camera_rig.h"

namespace ewt {
namespace {

struct Skirmish {
  Match m;
  RecordingPresenter rec;
  CameraRig cam;
  Controls* c = nullptr;
  std::string tab = "village";

  Skirmish() {
    Defs::LOCAL = 0;
    m.set_presenter(&rec);
    MatchHooks hooks = computer_hooks();
    hooks.make_controls = [] { return std::make_unique<Controls>(); };
    SetupChoices choices;
    choices.bandits = "off";
    m.setup("skirmish", 7, "easy", Value(), 1, choices, hooks);
    cam.take_state(m.cam);
    cam.screen_size = {1280.0, 720.0};
    cam.zoom = 1.0;
    cam.enter_scene();
    c = dynamic_cast<Controls*>(m.controls.get());
    c->attach(&cam, nullptr, nullptr, [] { return uint64_t{0}; });
  }
  ~Skirmish() { m.set_presenter(nullptr); }

  template <class T>
  T* first(const std::string& kind) {
    for (Entity* e : m.actors()) {
      if (e->owner_id == 0 && e->kind == kind) return static_cast<T*>(e);
    }
    return nullptr;
  }
  bool press(const std::string& caption, bool touch = false) {
    ControlsPanelLink link(*c);
    const PanelContent pc = build_panel(m, selection_view(*c, touch, tab));
    for (const PanelButton& b : pc.buttons) {
      if (b.caption.rfind(caption, 0) == 0) return press_button(m, link, b, c->selection(), tab).acted;
    }
    ADD_FAILURE() << "no button " << caption;
    return false;
  }
};

TEST(HudPanelControls, PlacementFromTheBuildMenu) {
  Skirmish s;
  Unit* pawn = s.first<Unit>("pawn");
  ASSERT_NE(pawn, nullptr);
  s.c->set_selection({pawn});
  int changes = 0;
  auto conn = s.c->selection_changed.connect([&] { ++changes; });
  ASSERT_TRUE(s.press("House"));
  EXPECT_EQ(s.c->place_kind, "house");
  EXPECT_GT(changes, 0);
  // While placing only Build here, Turn and Cancel stand (a house does not turn for humans).
  EXPECT_EQ(build_panel(s.m, selection_view(*s.c, true, s.tab)).buttons.size(), 2u);
  ASSERT_TRUE(s.c->ghost_cell.has_value());  // the ghost starts in the middle of the view
  // The player moves the ghost to open ground beside the castle.
  const Building* castle = s.first<Building>("castle");
  Cell site{-1, -1};
  for (int r = 3; r < 12 && site.x < 0; ++r) {
    for (int dy = -r; dy <= r && site.x < 0; ++dy) {
      for (int dx = -r; dx <= r && site.x < 0; ++dx) {
        if (s.m.map.can_place(castle->cell + Cell(dx, dy), {2, 2})) site = castle->cell + Cell(dx, dy);
      }
    }
  }
  ASSERT_GE(site.x, 0);
  s.c->ghost_cell = site;
  s.press("Build here", true);
  ASSERT_FALSE(s.m.command_queue.empty());
  EXPECT_EQ(s.m.command_queue.back().get_string("type", ""), "build");
  EXPECT_EQ(s.m.command_queue.back().get_cell("cell", Cell(-1, -1)), site);
  s.c->set_selection({pawn});
  s.c->start_place("house");
  ASSERT_TRUE(s.press("Cancel"));
  EXPECT_FALSE(s.c->placing());
  s.c->start_place("house");
  ControlsPanelLink link(*s.c);
  press_close(link);
  EXPECT_FALSE(s.c->placing());
  EXPECT_TRUE(s.c->selected.empty());
}

TEST(HudPanelControls, BuildingButtonsAndStop) {
  Skirmish s;
  Building* castle = s.first<Building>("castle");
  ASSERT_NE(castle, nullptr);
  s.c->set_selection({castle});
  ASSERT_TRUE(s.press("Move"));
  EXPECT_EQ(s.c->moving_id, castle->id);
  s.c->cancel_place();

  Unit* pawn = s.first<Unit>("pawn");
  Building* house = s.m.spawn_building(0, "house", castle->cell + Cell(-4, 0), true);
  ASSERT_NE(house, nullptr);
  s.c->set_selection({house});
  ASSERT_TRUE(s.press("Rally"));
  EXPECT_TRUE(s.c->rally_mode);
  EXPECT_EQ(s.press("Auto"), true);
  EXPECT_EQ(s.m.command_queue.back().get_string("type", ""), "auto");

  // Stop with a soldier among them: the hold (its toast), every own selected unit.
  Unit* w = s.m.spawn_unit(0, "warrior", pawn->pos + Vec2(30, 0));
  s.c->set_selection({pawn, w});
  s.m.command_queue.clear();
  ASSERT_TRUE(s.press("Stop"));
  ASSERT_EQ(s.m.command_queue.size(), 1u);
  EXPECT_EQ(s.m.command_queue[0].get("ids").size(), 2u);
  EXPECT_EQ(s.rec.toasts.back(), "Hold!");
  ASSERT_TRUE(s.press("Retreat"));
  EXPECT_EQ(s.m.command_queue.back().get_string("type", ""), "move");
}

}  // namespace
}  // namespace ewt
