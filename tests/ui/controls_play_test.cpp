// The opening of a real skirmish played only through input events on the
// platform's queue: peasants sent to a tree, a gold stone and a sheep, a
// house placed with the ghost, a rally point set and a control group saved
// and recalled; the match then shows exactly those orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ai/computer_hooks.h"
#include "platform/input_queue.h"
#include "sim/recording_presenter.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "world/camera_rig.h"
#include "world/fog.h"

namespace ewt {
namespace {

struct Player {
  Match m;
  RecordingPresenter rec;
  CameraRig cam;
  InputQueue q;
  Controls* c = nullptr;
  uint64_t now = 50000;

  Player() {
    Defs::LOCAL = 0;
    m.set_presenter(&rec);
    MatchHooks hooks = computer_hooks();
    hooks.make_fog = [] { return std::make_unique<Fog>(); };
    hooks.make_controls = [] { return std::make_unique<Controls>(); };
    SetupChoices choices;
    choices.bandits = "off";
    m.setup("skirmish", 7, "easy", Value(), 1, choices, hooks);
    cam.take_state(m.cam);
    cam.screen_size = {1280.0, 720.0};
    cam.zoom = 1.0;
    cam.enter_scene();
    c = dynamic_cast<Controls*>(m.controls.get());
    c->attach(&cam, dynamic_cast<Fog*>(m.fog.get()), nullptr, [this] { return now; });
  }
  ~Player() { m.set_presenter(nullptr); }

  void flush() {
    q.dispatch([this](const InputEvent& e) { return c->input(e); });
    now += 700;  // keeps clicks apart: no double clicks by accident
  }
  // The view moves there first (the player pans), then the pointer acts.
  Vec2 at(Vec2 world) {
    if (!cam.view_rect().grown(-80.0).contains(world)) cam.snap_to(world);
    return cam.world_to_screen(world);
  }
  void box(Vec2 lo, Vec2 hi) {
    const Vec2 a = at(lo), b = cam.world_to_screen(hi);
    q.inject(InputEvent::mouse_button(MouseButton::Left, true, a));
    q.inject(InputEvent::mouse_motion((a + b) / 2.0, (b - a) / 2.0, button_bit(MouseButton::Left)));
    q.inject(InputEvent::mouse_motion(b, (b - a) / 2.0, button_bit(MouseButton::Left)));
    q.inject(InputEvent::mouse_button(MouseButton::Left, false, b));
    flush();
  }
  void box_around(const std::vector<Unit*>& us) {
    Vec2 lo = us.front()->pos, hi = lo;
    for (const Unit* u : us) {
      lo = {std::min(lo.x, u->pos.x), std::min(lo.y, u->pos.y)};
      hi = {std::max(hi.x, u->pos.x), std::max(hi.y, u->pos.y)};
    }
    box(lo - Vec2(8, 8), hi + Vec2(8, 8));
  }
  void button(MouseButton b, Vec2 world) {
    const Vec2 s = at(world);
    q.inject(InputEvent::mouse_motion(s, {}));
    q.inject(InputEvent::mouse_button(b, true, s));
    q.inject(InputEvent::mouse_button(b, false, s));
    flush();
  }
  void key(SDL_Keycode k, bool ctrl = false) {
    q.inject(InputEvent::key_event(k, SDL_SCANCODE_UNKNOWN, true, ctrl));
    q.inject(InputEvent::key_event(k, SDL_SCANCODE_UNKNOWN, false, ctrl));
    flush();
  }
  std::vector<EntityId> sel() const { return c->selected; }
};

std::vector<EntityId> ids(std::initializer_list<const Entity*> es) {
  std::vector<EntityId> out;
  for (const Entity* e : es) out.push_back(e->id);
  return out;
}

TEST(ControlsPlay, TheOpeningOfASkirmishThroughInjectedInput) {
  Player p;
  Match& m = p.m;
  std::vector<Unit*> pawns;
  for (const auto& item : m.units_by_id) {
    if (item.value->owner_id == 0 && item.value->is_pawn()) pawns.push_back(item.value);
  }
  ASSERT_EQ(pawns.size(), 5u);
  Building* castle = nullptr;
  for (const auto& item : m.buildings_by_id) {
    if (item.value->owner_id == 0 && item.value->kind == "castle") castle = item.value;
  }
  ASSERT_NE(castle, nullptr);
  ResourceNode* tree = m.nearest_resource("wood", castle->pos, 4000.0);
  ResourceNode* gold = m.nearest_resource("gold", castle->pos, 4000.0);
  ResourceNode* sheep = m.nearest_resource("food", castle->pos, 4000.0);
  ASSERT_TRUE(tree && gold && sheep);
  Unit* const a = pawns[0];
  Unit* const b = pawns[1];
  Unit* const c = pawns[2];
  Unit* const d = pawns[3];
  Unit* const e = pawns[4];

  // Peasant by peasant: box, then right-click the work. Each leaves the
  // selection once put to work.
  const std::pair<Unit*, ResourceNode*> jobs[] = {{a, tree}, {b, gold}, {c, sheep}};
  for (auto [pawn, node] : jobs) {
    p.box_around({pawn});
    ASSERT_EQ(p.sel(), ids({pawn})) << node->kind;
    p.button(MouseButton::Right, node->pos - Vec2(0.0, 20.0));
    EXPECT_TRUE(p.sel().empty()) << node->kind;
  }

  // The last two build a house: placement starts from the build menu's call,
  // the ghost follows the pointer, a click builds.
  p.box_around({d, e});
  ASSERT_EQ(p.sel(), ids({d, e}));
  Cell site{-1, -1};
  for (int r = 3; r < 12 && site.x < 0; ++r) {
    for (int dy = -r; dy <= r && site.x < 0; ++dy) {
      for (int dx = -r; dx <= r && site.x < 0; ++dx) {
        const Cell cell = castle->cell + Cell(dx, dy);
        if (m.map.can_place(cell, {2, 2})) site = cell;
      }
    }
  }
  ASSERT_GE(site.x, 0);
  p.c->start_place("house");
  ASSERT_TRUE(p.c->placing());
  const Vec2 spot = WorldMap::cell_center(site + Cell(1, 1));
  p.q.inject(InputEvent::mouse_motion(p.at(spot), {}));
  p.flush();
  ASSERT_EQ(p.c->ghost_cell, site);
  p.button(MouseButton::Left, spot);
  EXPECT_FALSE(p.c->placing());

  // The castle's rally point, on open ground below it.
  p.button(MouseButton::Left, castle->pos + Vec2(-110.0, -40.0));
  ASSERT_EQ(p.sel(), ids({castle}));
  const Vec2 rally = castle->door() + Vec2(-40.0, 260.0);
  ASSERT_EQ(p.c->entity_at(rally), nullptr);
  p.button(MouseButton::Right, rally);

  // Group 1: the tree cutter, saved, cleared with Esc and called back.
  p.button(MouseButton::Left, a->pos + Vec2(0.0, -28.0));
  ASSERT_EQ(p.sel(), ids({a}));
  p.key(SDLK_1, true);
  p.key(SDLK_ESCAPE);
  EXPECT_TRUE(p.sel().empty());
  p.key(SDLK_1);
  EXPECT_EQ(p.sel(), ids({a}));

  // The match applies what was ordered, and only that.
  std::vector<std::string> types;
  for (const Value& v : m.command_queue) types.push_back(v.get_string("type"));
  EXPECT_EQ(types, (std::vector<std::string>{"gather", "gather", "gather", "build", "rally"}));
  for (int i = 0; i < 3; ++i) m._tick(1.0 / 60.0);
  EXPECT_EQ(a->res_target, tree->id);
  EXPECT_EQ(b->res_target, gold->id);
  EXPECT_EQ(c->res_target, sheep->id);
  const EntityId house = m.map.building_at(site);
  const Entity* built = m.get_entity(house);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->kind, "house");
  EXPECT_EQ(built->owner_id, 0);
  EXPECT_EQ(d->build_target, house);
  EXPECT_EQ(e->build_target, house);
  EXPECT_EQ(castle->rally, rally);
  EXPECT_EQ(p.c->groups[1], ids({a}));
}

}  // namespace
}  // namespace ewt
