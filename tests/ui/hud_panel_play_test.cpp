// A whole skirmish against one easy computer clan, played only through
// mouse events injected into the platform's queue: the HUD's widgets take
// what lands on them and the rest reaches Controls, as on a real screen.
// The player gathers, builds a house, a barracks and an armory from the
// build menu, trains peasants, converts peasants to warriors, researches at
// the armory, attack-moves the army and, once kills have earned the honour,
// uses Heal All with soldiers selected; then keeps attacking until the
// match has a result (the computer clan may win).
// The quick bar's Army button and the idle entry of the resource bar are
// pressed by their widget names ("army", "idle").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ai/computer_hooks.h"
#include "platform/assets.h"
#include "platform/input_queue.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/recording_presenter.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "ui/hud.h"
#include "ui/hud_controls_link.h"
#include "ui/hud_parts.h"
#include "ui/ui.h"
#include "world/art.h"
#include "world/builtin_assets.h"
#include "world/camera_rig.h"
#include "world/fog.h"

namespace ewt {
namespace {

constexpr double TICK = 1.0 / 60.0;

class Player {
 public:
  Player() {
    Defs::LOCAL = 0;
    root_ = std::filesystem::temp_directory_path() / ("ewt_panel_play_" + std::to_string(getpid()));
    std::filesystem::create_directories(root_);
    assets_ = std::make_unique<Assets>(root_.string());
    register_builtin_assets(*assets_);
    Ui::init(assets_.get());
    Art::init(*assets_);
    m.set_presenter(&rec);
    MatchHooks hooks = computer_hooks();
    hooks.make_fog = [] { return std::make_unique<Fog>(); };
    hooks.make_controls = [] { return std::make_unique<Controls>(); };
    HudEnv env;
    env.input = &q;
    env.play = [](const std::string&) {};
    env.clock_ms = [this] { return now; };
    hooks.make_hud = [env] { return std::make_unique<Hud>(env); };
    SetupChoices choices;
    choices.bandits = "off";
    // A map on which the scripted player's army earns the honour for Heal
    // All before the match ends (the play is scripted, the computer is not).
    m.setup("skirmish", 12, "easy", Value(), 1, choices, hooks);
    cam.take_state(m.cam);
    cam.screen_size = {1280.0, 720.0};
    cam.zoom = 1.0;
    cam.enter_scene();
    c = dynamic_cast<Controls*>(m.controls.get());
    c->attach(&cam, dynamic_cast<Fog*>(m.fog.get()), nullptr, [this] { return now; });
    hud = dynamic_cast<Hud*>(m.hud.get());
    link = std::make_unique<HudControlsLink>(*c);
    hud->set_controls(link.get());
    install_hud_parts(*hud);
    hud->enter();
    hud->set_view_size({1280.0, 720.0});
    frames(2);
  }
  ~Player() {
    m.set_presenter(nullptr);
    Ui::init(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // One drawn frame of 1/60 s: the tick, then the presentation.
  void frame() {
    m._tick(TICK);
    m.frame(TICK);
    c->frame(TICK);
    hud->frame(TICK);
    hud->end_frame();
    m.end_frame();
    now += 16;
  }
  void frames(int n) {
    for (int i = 0; i < n && !m.game_over; ++i) frame();
  }
  void seconds(double s) { frames(static_cast<int>(s * 60.0)); }
  void flush() {
    q.dispatch([this](const InputEvent& e) { return c->input(e); });
    frames(1);
    now += 700;  // clicks stay apart: no double clicks by accident
  }
  // The view moves there first (the player pans), then the pointer acts.
  Vec2 at(Vec2 world) {
    if (!cam.view_rect().grown(-200.0).contains(world)) cam.snap_to(world);
    return cam.world_to_screen(world);
  }
  void click_screen(MouseButton b, Vec2 s) {
    q.inject(InputEvent::mouse_motion(s, {}));
    q.inject(InputEvent::mouse_button(b, true, s));
    q.inject(InputEvent::mouse_button(b, false, s));
    flush();
  }
  void click(MouseButton b, Vec2 world) { click_screen(b, at(world)); }
  void box(Vec2 lo, Vec2 hi) {
    const Vec2 a = at(lo), z = cam.world_to_screen(hi);
    q.inject(InputEvent::mouse_button(MouseButton::Left, true, a));
    q.inject(InputEvent::mouse_motion((a + z) / 2.0, (z - a) / 2.0, button_bit(MouseButton::Left)));
    q.inject(InputEvent::mouse_motion(z, (z - a) / 2.0, button_bit(MouseButton::Left)));
    q.inject(InputEvent::mouse_button(MouseButton::Left, false, z));
    flush();
  }
  void select_unit(const Unit* u) {
    click(MouseButton::Left, u->pos + Vec2(0.0, -28.0));
    if (c->selected != std::vector<EntityId>{u->id}) box(u->pos - Vec2(20, 50), u->pos + Vec2(20, 10));
  }
  // A HUD widget by its name, pressed with the mouse.
  bool press_named(const std::string& name) {
    gui::Widget* w = hud->named(name);
    if (w == nullptr || !w->visible_in_tree()) return false;
    click_screen(MouseButton::Left, w->global_rect().center());
    return true;
  }
  bool select_army() { return press_named("army") && !c->selected.empty(); }
  bool select_idle() { return press_named("idle") && !c->selected.empty(); }
  // A HUD button by the start of its caption, pressed with the mouse.
  bool press(const std::string& caption) {
    gui::Button* b = hud->find_button(caption);
    if (b == nullptr || b->disabled) return false;
    click_screen(MouseButton::Left, b->global_rect().center());
    return true;
  }
  // Places the kind being placed on the first free site around `near`.
  bool place_near(Vec2 near, Cell size) {
    const Cell base = WorldMap::cell_of(near);
    for (int r = 3; r < 16; ++r) {
      for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
          if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
          const Cell cell = base + Cell(dx, dy);
          if (!m.map.can_place(cell - Cell(1, 1), size + Cell(2, 2))) continue;
          const Vec2 spot = WorldMap::cell_center(cell) + Vec2((size.x - 1) * 32.0, (size.y - 1) * 32.0);
          q.inject(InputEvent::mouse_motion(at(spot), {}));
          flush();
          if (c->ghost_cell != cell) continue;
          click(MouseButton::Left, spot);
          return !c->placing();
        }
      }
    }
    return false;
  }

  std::vector<Unit*> mine(const std::string& kind) const {
    std::vector<Unit*> out;
    for (auto item : m.units_by_id) {
      Unit* u = item.value;
      if (u->owner_id == 0 && !u->dead && (kind.empty() ? !u->is_pawn() : u->kind == kind)) out.push_back(u);
    }
    return out;
  }
  // An entity that is still in the match, or null.
  Entity* live(EntityId id) const {
    Entity* e = m.get_entity(id);
    return e != nullptr && !e->dead ? e : nullptr;
  }
  // A building still standing and finished.
  bool finished(EntityId id) const {
    const Entity* e = live(id);
    return e != nullptr && e->is_building() && static_cast<const Building*>(e)->complete;
  }
  bool select_id(EntityId id) {
    Entity* e = live(id);
    if (e == nullptr || !e->is_unit()) return false;
    select_unit(static_cast<Unit*>(e));
    return true;
  }
  int idle_pawns() const {
    int n = 0;
    for (auto item : m.units_by_id) {
      const Unit* u = item.value;
      if (u->owner_id == 0 && !u->dead && u->is_pawn() && u->state == S::IDLE && u->job.empty()) ++n;
    }
    return n;
  }
  Building* building(int p, const std::string& kind) const {
    for (auto item : m.buildings_by_id) {
      if (item.value->owner_id == p && item.value->kind == kind && !item.value->dead) return item.value;
    }
    return nullptr;
  }
  std::vector<std::string> commands_seen;

  Match m;
  RecordingPresenter rec;
  CameraRig cam;
  InputQueue q;
  Controls* c = nullptr;
  Hud* hud = nullptr;
  std::unique_ptr<HudControlsLink> link;
  uint64_t now = 50000;

 private:
  std::filesystem::path root_;
  std::unique_ptr<Assets> assets_;
};

TEST(HudPanelPlay, ASkirmishPlayedThroughTheHud) {
  Player p;
  Match& m = p.m;
  Building* castle = p.building(0, "castle");
  ASSERT_NE(castle, nullptr);
  // Entities are held by id from here on: anything may fall in the fight.
  const EntityId castle_id = castle->id;
  const Vec2 home = castle->pos;
  const Vec2 home_door = castle->door();
  std::vector<Unit*> pawns = p.mine("pawn");
  ASSERT_EQ(pawns.size(), 5u);

  // Gather: wood, wood, gold, food.
  const char* jobs[] = {"food", "wood", "food", "gold"};
  for (int i = 0; i < 4; ++i) {
    ResourceNode* node = m.nearest_resource(jobs[i], home, 4000.0);
    ASSERT_NE(node, nullptr);
    p.select_unit(pawns[i]);
    ASSERT_EQ(p.c->selected, std::vector<EntityId>{pawns[i]->id});
    p.click(MouseButton::Right, node->pos - Vec2(0.0, 20.0));
    EXPECT_EQ(pawns[i]->res_target, node->id) << jobs[i];
  }
  // A house and a well from the build menu, by the last peasant, who then
  // carries water.
  const EntityId builder = pawns[4]->id;
  ASSERT_TRUE(p.select_id(builder));
  ASSERT_TRUE(p.press("House"));
  ASSERT_EQ(p.c->place_kind, "house");
  ASSERT_TRUE(p.place_near(home, {2, 2}));
  Building* house = p.building(0, "house");
  ASSERT_NE(house, nullptr);
  const EntityId house_id = house->id;
  for (int i = 0; i < 90 && !p.finished(house_id); ++i) p.seconds(1.0);
  ASSERT_TRUE(p.finished(house_id));
  p.select_id(builder);
  ASSERT_TRUE(p.press("Well"));
  ASSERT_TRUE(p.place_near(home + Vec2(-250, 150), {2, 2}));
  Building* well = p.building(0, "well");
  ASSERT_NE(well, nullptr);
  const EntityId well_id = well->id;
  for (int i = 0; i < 90 && !p.finished(well_id); ++i) p.seconds(1.0);
  ASSERT_TRUE(p.finished(well_id));
  const Vec2 well_at = p.live(well_id)->pos - Vec2(0, 30);
  p.select_id(builder);
  p.click(MouseButton::Right, well_at);
  ASSERT_NE(p.building(0, "house"), nullptr);

  // Peasants from the house.
  bool ordered = false;
  for (int i = 0; i < 120 && !ordered; ++i) {
    if (p.live(house_id) == nullptr) break;
    p.click(MouseButton::Left, p.live(house_id)->pos - Vec2(0, 40));
    ordered = p.c->selected == std::vector<EntityId>{house_id} && p.press("Peasant");
    if (!ordered) p.seconds(1.0);
  }
  EXPECT_TRUE(ordered);

  // A barracks from the Army tab, once the wood is in.
  for (int i = 0; i < 240 && !m.can_afford(0, Defs::building_def("barracks")->cost); ++i) p.seconds(1.0);
  p.select_id(builder);
  ASSERT_TRUE(p.press("Army"));
  ASSERT_TRUE(p.press("Barracks"));
  ASSERT_TRUE(p.place_near(home + Vec2(0, 300), {3, 2}));
  Building* barracks = p.building(0, "barracks");
  ASSERT_NE(barracks, nullptr);
  const EntityId barracks_id = barracks->id;
  for (int i = 0; i < 120 && !p.finished(barracks_id); ++i) p.seconds(1.0);
  ASSERT_TRUE(p.finished(barracks_id));
  p.select_id(builder);
  p.click(MouseButton::Right, well_at);

  // Warriors from the free peasants (the new ones waiting at the door).
  auto convert = [&] {
    Building* b = p.building(0, "barracks");
    if (b == nullptr || p.mine("pawn").size() < 5) return;
    p.click(MouseButton::Left, b->pos - Vec2(0, 40));
    if (p.c->selected == std::vector<EntityId>{b->id}) p.press("Warrior");
  };
  for (int i = 0; i < 120 && p.mine("warrior").empty(); ++i) {
    convert();
    p.seconds(5.0);
  }
  EXPECT_FALSE(p.mine("warrior").empty());

  // An armory and its first research.
  for (int i = 0; i < 300 && !m.can_afford(0, Defs::building_def("armory")->cost); ++i) p.seconds(1.0);
  p.select_id(builder);
  ASSERT_TRUE(p.press("Army"));
  ASSERT_TRUE(p.press("Armory"));
  ASSERT_TRUE(p.place_near(home + Vec2(300, 0), {2, 2}));
  Building* armory = p.building(0, "armory");
  ASSERT_NE(armory, nullptr);
  const EntityId armory_id = armory->id;
  for (int i = 0; i < 120 && !p.finished(armory_id); ++i) p.seconds(1.0);
  ASSERT_TRUE(p.finished(armory_id));
  const Vec2 armory_at = p.live(armory_id)->pos - Vec2(0, 40);
  p.select_id(builder);
  p.click(MouseButton::Right, well_at);
  bool researched = false;
  for (int i = 0; i < 300 && !researched; ++i) {
    if (p.live(armory_id) == nullptr) break;
    p.click(MouseButton::Left, armory_at);
    researched = p.press("Iron Blades");
    if (!researched) p.seconds(1.0);
  }
  EXPECT_TRUE(researched);

  // New soldiers gather in front of the castle.
  ASSERT_NE(p.live(barracks_id), nullptr);
  const Vec2 barracks_at = p.live(barracks_id)->pos - Vec2(0, 40);
  p.click(MouseButton::Left, barracks_at);
  ASSERT_TRUE(p.press("Rally"));
  p.click(MouseButton::Left, home_door + Vec2(0, 140));
  EXPECT_FALSE(p.c->rally_mode);

  // More houses for room, and towers on the enemy's side of the castle.
  Building* enemy_castle = p.building(1, "castle");
  ASSERT_NE(enemy_castle, nullptr);
  const Vec2 towards = (enemy_castle->pos - home) * (1.0 / std::max(1.0, (enemy_castle->pos - home).length()));
  auto raise = [&](const char* tab, const char* kind, Vec2 near, Cell size) {
    const BuildingDef* def = Defs::building_def(kind);
    for (int i = 0; i < 120 && !m.can_afford(0, def->cost); ++i) p.seconds(1.0);
    if (!p.select_id(builder)) return;
    if (!p.press(tab) || !p.press(Defs::name_for(kind, "human"))) return;
    if (!p.place_near(near, size)) return;
    p.seconds(def->time + 8.0);
    p.select_id(builder);
    p.click(MouseButton::Right, well_at);
  };
  raise("Village", "house", home - towards * 300.0 + Vec2(0, -100), {2, 2});
  raise("Village", "house", home - towards * 300.0 + Vec2(0, 150), {2, 2});

  // The army grows by the castle and meets the enemy's attacks there; once
  // kills have earned the honour it is healed with Heal All, then it
  // attack-moves on the enemy's castle, again and again. The match must end,
  // either way.
  bool healed = false;
  bool attacked = false;
  const double limit = m.time + 3600.0;
  double next_convert = m.time;
  int job_n = 0;
  while (!m.game_over && m.time < limit) {
    if (m.time >= next_convert) {
      if (p.mine("pawn").size() >= 8) convert();
      next_convert = m.time + 8.0;
      // Idle peasants go to work: wood, food, gold in turn.
      for (int i = 0; i < 3 && p.idle_pawns() > 0 && p.select_idle(); ++i) {
        static const char* const work[] = {"food", "food", "wood", "food"};
        const Unit* u = static_cast<const Unit*>(m.get_entity(p.c->selected.front()));
        ResourceNode* node = m.nearest_resource(work[(job_n++) % 4], u->pos, 3000.0);
        if (node != nullptr) p.click(MouseButton::Right, node->pos - Vec2(0.0, 20.0));
      }
    }
    p.seconds(2.0);
    const size_t army = p.mine("").size();
    Entity* keep = p.live(castle_id);
    if (keep != nullptr && !m.has_hero(0) && m.can_afford(0, Defs::HERO_COST)) {
      p.click(MouseButton::Left, home - Vec2(0, 60));
      p.press(Defs::name_for("king", "human"));
    }
    if (!healed && army > 0 && m.players[0].honour >= 45 && p.select_army()) healed = p.press("Heal All");
    // An enemy by the castle: every soldier at it.
    keep = p.live(castle_id);
    const Entity* raider = keep == nullptr ? nullptr : m.nearest_enemy(*keep, 700.0);
    if (raider != nullptr && army > 0 && p.select_army()) {
      p.click(MouseButton::Right, raider->pos + Vec2(0, -20));
      continue;
    }
    Building* target = p.building(1, "castle");
    if (target == nullptr) target = p.building(1, "house");
    if (target == nullptr || army == 0 || m.time < next_convert - 2.0) continue;
    // Until healed, the army attack-moves to its post in front of the castle,
    // towards the enemy; then on to the enemy's castle.
    const bool go = (healed && army >= 3) || m.time > 1500.0;
    Vec2 goal = target->pos + Vec2(0, 120);
    if (!go && keep != nullptr) {
      const Vec2 d = target->pos - home;
      goal = home_door + d * (260.0 / std::max(1.0, d.length()));
    }
    if (p.c->entity_at(goal) == nullptr && p.select_army()) {
      p.click(MouseButton::Right, goal);
      for (const Unit* u : p.mine("")) attacked = attacked || u->amove;
    }
  }
  EXPECT_TRUE(attacked);
  EXPECT_TRUE(m.game_over);
  EXPECT_TRUE(healed);
  EXPECT_TRUE(m.players[0].has_upgrade("blades"));
}

}  // namespace
}  // namespace ewt
