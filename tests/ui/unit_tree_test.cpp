#include "ui/unit_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/draw_target.h"
#include "platform/input_queue.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "world/art.h"
#include "ui/hud.h"
#include "ui/hud_fixture.h"
#include "ui/ui.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace {

// Returns a pointer into m.roads, so the model must outlive it. An unknown kind gives null, and
// the callers below dereference without checking, so they must name a road the model has.
const TreeRoad* road(const UnitTreeModel& m, const std::string& kind) {
  for (const TreeRoad& r : m.roads)
    if (r.kind == kind) return &r;
  return nullptr;
}

TEST(UnitTreeModel, RoadsFromTheTrainingTable) {
  const UnitTreeModel m = UnitTreeModel::build("human");
  struct Case {
    const char* kind;
    const char* hall;
    bool mounts;
    const char* stats;
  };
  // The order of the rows matters: they are compared with m.roads by position, so a reordered
  // table fails even when its contents are the same.
  const Case cases[] = {
      {"warrior", "barracks", true, "HP 170  dmg 14\nmelee"},
      {"archer", "archery", true, "HP 100  dmg 15\nranged 300"},
      {"monk", "monastery", true, "HP 85  heals 20\nrange 220"},
      {"siege", "armory", false, "HP 300  dmg 50\nrange 440, wrecks buildings"},
  };
  // Must be an ASSERT: the loop indexes m.roads up to 3, so a shorter list has to end the test
  // here.
  ASSERT_EQ(m.roads.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    const TreeRoad& r = m.roads[i];
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.hall.building, c.hall) << c.kind;
    // The expected cost comes from the row that trains a pawn at this hall, joined with two
    // spaces. The literal "30 food  10 wood  10 water" further down pins the actual numbers for
    // one hall, so a mistake shared by both sides still shows.
    EXPECT_EQ(r.hall.cost, UnitTreeModel::cost_text(Defs::train_row(c.hall, "pawn")->cost, "  ")) << c.kind;
    EXPECT_EQ(r.mounts, c.mounts) << c.kind;
    EXPECT_EQ(r.soldier.info, c.stats) << c.kind;
    EXPECT_EQ(r.soldier.title, Defs::name_for(c.kind, "human"));
  }
  EXPECT_EQ(road(m, "warrior")->hall.cost, "30 food  10 wood  10 water");
  EXPECT_EQ(road(m, "warrior")->stable.cost, "1 horse");
  EXPECT_EQ(road(m, "warrior")->rider.info, "x1.6 speed\nhorse 120 HP");
  EXPECT_EQ(road(m, "archer")->rider.title, "Mounted " + Defs::name_for("archer", "human"));
  EXPECT_EQ(road(m, "siege")->no_mount, "no horse");
  // The peasant's card puts one resource on a line, where the halls separate them with two spaces.
  EXPECT_EQ(m.peasant.cost, "40 food\n15 wood\n10 water");
  EXPECT_EQ(m.peasant.from, "from a " + Defs::name_for("house", "human"));
}

TEST(UnitTreeModel, HybridsGroupedByResult) {
  const UnitTreeModel m = UnitTreeModel::build("human");
  // Hybrids and their recipes are read by index from here on, so both counts are asserted first.
  ASSERT_EQ(m.hybrids.size(), 2u);
  const TreeHybrid& lancer = m.hybrids[0];
  EXPECT_EQ(lancer.result, "lancer");
  ASSERT_EQ(lancer.recipes.size(), 2u);
  EXPECT_EQ(lancer.recipes[0].walker, "archer");
  EXPECT_EQ(lancer.recipes[0].building, "barracks");
  EXPECT_EQ(lancer.recipes[1].walker, "warrior");
  EXPECT_EQ(lancer.recipes[1].building, "archery");
  // The leading newline is part of the search, so the stable text must begin a line of its own
  // rather than follow other text.
  const std::string stable_line = "\n" + Defs::name_for("stable", "human") + ": Mounted " + Defs::name_for("lancer", "human");
  EXPECT_NE(lancer.card.info.find(stable_line), std::string::npos) << lancer.card.info;
  // The first line break of the card must be the one right before the cost. The stats, which take
  // two lines on a road's card, therefore have to be joined into one here.
  EXPECT_EQ(lancer.card.info.find('\n'), lancer.card.info.find("\n40 food"));  // stats on one line, then the cost

  const TreeHybrid& raider = m.hybrids[1];
  EXPECT_EQ(raider.result, "raider");
  ASSERT_EQ(raider.recipes.size(), 1u);
  EXPECT_EQ(raider.recipes[0].walker, "warrior");
  EXPECT_EQ(raider.recipes[0].building, "monastery");
  // Searched without a leading newline, so a stable entry would be found wherever it stood in the
  // card.
  EXPECT_EQ(raider.card.info.find(Defs::name_for("stable", "human") + ":"), std::string::npos);
  EXPECT_EQ(raider.card.face.name, "assets/sprites/units/berserker_avatar_1.png");
}

TEST(UnitTreeModel, GoblinNamesStatsAndMounts) {
  const UnitTreeModel m = UnitTreeModel::build("goblin");
  EXPECT_EQ(road(m, "warrior")->stable.cost, "1 pig");
  EXPECT_EQ(road(m, "warrior")->rider.title, "Pig " + Defs::name_for("warrior", "goblin"));
  EXPECT_EQ(road(m, "warrior")->rider.info, "x1.6 speed\npig 120 HP");
  EXPECT_EQ(road(m, "siege")->no_mount, "no pig");
  EXPECT_EQ(road(m, "warrior")->hall.name, Defs::name_for("barracks", "goblin"));
  // The goblin raider throws from range (its faction's own row).
  EXPECT_EQ(UnitTreeModel::stats("raider", "goblin").substr(UnitTreeModel::stats("raider", "goblin").find('\n')),
            "\nranged 210");
  // Index 1 is the raider, as in the human model: the card must use the goblin row too, not just
  // the direct stats call above.
  EXPECT_NE(m.hybrids[1].card.info.find("ranged 210"), std::string::npos);
  // Faces: a portrait where one exists, else the idle frame.
  EXPECT_EQ(UnitTreeModel::face("warrior", "goblin").kind, TreePicture::Kind::GoblinAvatar);
  EXPECT_EQ(UnitTreeModel::face("archer", "goblin").kind, TreePicture::Kind::GoblinIdle);
  EXPECT_EQ(UnitTreeModel::face("archer", "human").number, 3);
  // Reach of exactly 100 px reads as melee on this screen.
  EXPECT_EQ(UnitTreeModel::stats("warrior", "human").find("ranged"), std::string::npos);
  // Reads the reach from the table, so raising it past 100 fails here and shows that the melee
  // wording above rests on this number.
  EXPECT_LE(Defs::unit_def("warrior", "human")->range, 100.0);
}

TEST(TrainingTree, FactionByWhereItOpens) {
  struct Case {
    const char* what;
    bool over_match;
    const char* session_mode;
    const char* local_faction;
    const char* want;
  };
  // The goblin rows that stay human each break one condition: the first is not over a match, the
  // network one is not in skirmish mode. An unknown faction such as "elf" falls back to human.
  const Case cases[] = {
      {"title after a goblin skirmish", false, "skirmish", "goblin", "human"},
      {"tutorial", true, "tutorial", "human", "human"},
      {"network match as goblins", true, "net", "goblin", "human"},
      {"campaign", true, "mission1", "human", "human"},
      {"goblin skirmish", true, "skirmish", "goblin", "goblin"},
      {"continued goblin skirmish, chosen faction since set to human", true, "skirmish", "goblin", "goblin"},
      {"human skirmish", true, "skirmish", "human", "human"},
      {"a clan of a faction the screen does not know", true, "skirmish", "elf", "human"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TrainingTree::faction_for(c.over_match, c.session_mode, c.local_faction), c.want) << c.what;

  // Over a match: the local clan's own faction, a save's over the choice made since.
  Match m;
  // Position in players is the clan number: 0 is human and 1 is goblin, which is what Defs::LOCAL
  // selects below.
  m.players.push_back(PlayerState::fresh("human"));
  m.players.push_back(PlayerState::fresh("goblin"));
  Defs::LOCAL = 1;
  EXPECT_EQ(TrainingTree::faction_for(&m, "skirmish"), "goblin");
  Defs::LOCAL = 5;  // no such clan
  EXPECT_EQ(TrainingTree::faction_for(&m, "skirmish"), "human");
  // Puts the global back to a valid clan. With no match at all the answer is human even in
  // skirmish mode.
  Defs::LOCAL = 0;
  EXPECT_EQ(TrainingTree::faction_for(nullptr, "skirmish"), "human");
}

// The tree over a HUD button that acts on its release, through the real queue.
class TreeTap : public ::testing::Test {
 protected:
  // Puts the tree and a rival button on the same queue. The button takes left events inside its
  // rectangle and counts a press when a release follows a press there, so a closing tap that
  // leaked through would show in presses.
  void SetUp() override {
    tree.play_sound = [this](const std::string& s) { sounds.push_back(s); };
    tree.attach(queue);
    button = queue.add_handler(10, [this](const InputEvent& e) {
      if (e.type != InputType::MouseButton || e.button != MouseButton::Left || !button_rect.contains(e.pos))
        return false;
      if (e.pressed) {
        down = true;
      } else if (down) {
        down = false;
        ++presses;
      }
      return true;
    });
  }
  // One event makes one frame: queue it, dispatch it, then advance the tree by 1/60 s. The
  // callback given to dispatch counts what reaches the world, so the tests can tell a swallowed
  // event from an ignored one.
  void frame(const InputEvent& e) {
    queue.inject(e);
    queue.dispatch([this](const InputEvent&) {
      ++world_events;
      return false;
    });
    tree.frame(1.0 / 60.0);
  }

  // Members are destroyed in reverse order: the connection goes before the queue, and the queue
  // before the tree attached to it. Keep this order when adding members.
  TrainingTree tree{"human"};
  InputQueue queue;
  Connection button;
  Rect button_rect{8, 8, 120, 40};  // in the shade, outside the panel
  std::vector<std::string> sounds;
  bool down = false;
  int presses = 0, world_events = 0;
};

TEST_F(TreeTap, ATapOnTheShadeClosesOnceAndNeverPressesTheButtonUnder) {
  // Guards the fixture's fixed rectangle: if the panel grew over the button, the taps below would
  // no longer land on the shade.
  ASSERT_FALSE(tree.panel_rect().contains(button_rect.center()));
  const Vec2 on_panel = tree.panel_rect().center();
  frame(InputEvent::touch_down(0, on_panel));
  frame(InputEvent::touch_up(0, on_panel));
  EXPECT_FALSE(tree.closed());
  // Closing happens on touch down, but the tree stays until the finger lifts. That lets it swallow
  // the release as well, which would otherwise reach the button beneath.
  frame(InputEvent::touch_down(0, button_rect.center()));
  EXPECT_TRUE(tree.closed());
  EXPECT_FALSE(tree.gone());  // the finger is still down
  frame(InputEvent::touch_up(0, button_rect.center()));
  EXPECT_TRUE(tree.gone());
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(world_events, 0);
  EXPECT_EQ(sounds, std::vector<std::string>{"click"});
  tree.close();  // idempotent
  EXPECT_EQ(sounds.size(), 1u);
  // Once it is gone, the button works again.
  frame(InputEvent::mouse_button(MouseButton::Left, true, button_rect.center()));
  frame(InputEvent::mouse_button(MouseButton::Left, false, button_rect.center()));
  EXPECT_EQ(presses, 1);
}

TEST_F(TreeTap, CloseButtonActsOnItsRelease) {
  const Vec2 x = tree.close_rect().center();
  frame(InputEvent::mouse_button(MouseButton::Left, true, x));
  EXPECT_FALSE(tree.closed());
  frame(InputEvent::mouse_button(MouseButton::Left, false, x));
  EXPECT_TRUE(tree.closed());
  EXPECT_TRUE(tree.gone());
  // A press that began elsewhere on the panel and is released on the button does nothing.
  TrainingTree other("goblin");
  const Vec2 c = other.close_rect().center();
  // This tree is not attached to a queue, so events go straight to input. Both return true: the
  // tree consumes them even though nothing happens.
  EXPECT_TRUE(other.input(InputEvent::mouse_button(MouseButton::Left, true, other.panel_rect().center())));
  EXPECT_TRUE(other.input(InputEvent::mouse_button(MouseButton::Left, false, c)));
  EXPECT_FALSE(other.closed());
}

// From the HUD: the T button and key toggle it, its faction follows the
// session's mode and the local clan, and a tap on its shade over a HUD
// button closes it without pressing that button.
TEST(TrainingTreeInTheHud, OpensTogglesAndTakesItsClosingTap) {
  // Captured by reference, so assigning a new mode later changes what the HUD sees without
  // rebuilding it. It is declared before the rig so that it outlives it.
  std::string mode = "skirmish";
  test::HudRig r({1280, 720}, [&](HudEnv& e) { e.session_mode = [&] { return mode; }; });
  r.m.players[static_cast<size_t>(Defs::LOCAL)].faction = "goblin";
  r.click(r.hud->named("unit_tree"));
  ASSERT_NE(r.hud->unit_tree(), nullptr);
  EXPECT_EQ(r.hud->unit_tree()->model().faction, "goblin");
  r.hud->open_unit_tree();  // the T key closes it
  r.step();
  EXPECT_EQ(r.hud->unit_tree(), nullptr);
  // The local clan is still goblin, so the human tree that follows is due to the mode alone.
  mode = "tutorial";
  r.hud->open_unit_tree();
  ASSERT_NE(r.hud->unit_tree(), nullptr);
  EXPECT_EQ(r.hud->unit_tree()->model().faction, "human");
  // The Build quick button lies under the shade, outside the panel.
  gui::Widget* build = r.hud->named("build");
  ASSERT_FALSE(r.hud->unit_tree()->panel_rect().contains(r.centre(build)));
  // Drops the sounds of the earlier opening and closing, leaving those of the next tap to compare.
  r.sounds.clear();
  r.tap(build);
  EXPECT_EQ(r.hud->unit_tree(), nullptr);
  EXPECT_EQ(r.sounds, std::vector<std::string>{"click"});  // the tree's close, not the button's press
  // Counts afresh at each call, so the same lambda gives 0 after the closing tap and 1 after the
  // next one.
  auto builders = [&] { return std::count(r.fake.calls.begin(), r.fake.calls.end(), "builder"); };
  EXPECT_EQ(builders(), 0);
  r.tap(build);  // with the tree gone the button works
  EXPECT_EQ(builders(), 1);
  EXPECT_EQ(r.world_events, 0);
}

TEST(TrainingTreeLook, BothFactions) {
  Assets assets;
  register_builtin_assets(assets);
  Art::init(assets);
  Ui::init(&assets);
  test::DrawTarget target(1280, 720);
  ASSERT_TRUE(target.ok());
  // Saving needs the folder; an existing one is not an error.
  std::filesystem::create_directories("artefacts");
  for (const char* f : {"human", "goblin"}) {
    TrainingTree tree(f);
    Canvas& c = target.canvas();
    c.clear(Color::hex("4f7a3a"));
    tree.draw(c);
    const Rect panel = tree.panel_rect();
    EXPECT_GE(panel.x, 0.0) << f;
    EXPECT_LE(panel.right(), 1280.0) << f;
    EXPECT_GE(panel.y, 0.0) << f;
    EXPECT_LE(panel.bottom(), 720.0) << f;
    std::string reason;
    EXPECT_TRUE(target.all().save_png(std::string("artefacts/unit_tree_") + f + ".png", reason)) << reason;
  }
  // Ui was given a pointer to the local assets, so it is released before they go out of scope.
  Ui::init(nullptr);
}

}  // namespace
}  // namespace ewt
