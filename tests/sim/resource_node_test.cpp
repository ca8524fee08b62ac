// Resource nodes: yields, butchering, stumps and regrowth, herd wandering
// and leading.
#include <gtest/gtest.h>

#include "unit_test_field.h"
#include "work_field.h"

namespace ewt {
namespace {

using test::UnitField;

TEST(ResourceNodes, YieldsInLoadsAndRegrowth) {
  struct Case {
    const char* type;
    int64_t load;
    int loads;
    bool comes_back;
    double due_min;
    double due_max;
  };
  // Amounts are load times loads: a tree holds 120, gold 400, a sheep 150. A tree's regrowth delay
  // is 120 s times a factor from 0.8 to 1.3, so it falls between 96 and 156 s; gold does not come
  // back.
  const Case cases[] = {
      {"tree", 10, 12, true, 120.0 * 0.8, 120.0 * 1.3},
      {"gold", 8, 50, false, 0.0, 0.0},
      {"sheep", 10, 15, true, 30.0, 30.0},
      {"horse", 1, 1, true, 150.0, 150.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    UnitField f;
    f.m.time = 7.0;
    ResourceNode* r = f.node(c.type, Cell(6, 6));
    ASSERT_NE(r, nullptr);
    const EntityId rid = r->id;
    int loads = 0;
    // The node is looked up by id because a used-up node is no longer found. The bound of 1000
    // ends the loop if a node does not run out.
    while (f.m.get_entity(rid) != nullptr && loads < 1000) {
      EXPECT_EQ(r->harvest(c.load), c.load);
      ++loads;
    }
    EXPECT_EQ(loads, c.loads);
    EXPECT_EQ(r->harvest(c.load), 0);  // a used-up node gives nothing more
    EXPECT_EQ(f.m.map.blocker_at(Cell(6, 6)), WorldMap::NO_ID);
    ASSERT_EQ(f.m._regrow.size(), c.comes_back ? 1u : 0u);
    if (!c.comes_back) continue;
    const RegrowEntry& e = f.m._regrow[0];
    EXPECT_EQ(e.type, c.type);
    EXPECT_EQ(e.cell, Cell(6, 6));
    // The match clock starts at 7 here, so the delay is the stored time less 7.
    EXPECT_GE(e.t - 7.0, c.due_min);
    EXPECT_LE(e.t - 7.0, c.due_max);
    if (std::string(c.type) == "tree") {
      EXPECT_EQ(e.stump, rid);
      ASSERT_EQ(f.m.stumps.size(), 1u);
      EXPECT_EQ(f.m.stumps[0]->id, rid);
      // The picture number runs from 1 to 4 and follows from the id alone: id 6 gives 6 % 4 + 1 =
      // 3.
      EXPECT_EQ(f.m.stumps[0]->stump_picture, static_cast<int>(rid % 4) + 1);
      f.m._free_stump(rid);
      EXPECT_TRUE(f.m.stumps.empty());
    }
  }
}

TEST(ResourceNodes, TreeRegrowthFactorIsOneDrawOfTheMatchGenerator) {
  UnitField f;
  ResourceNode* r = f.node("tree", Cell(3, 3));
  r->amount = 5;
  // A copy of the generator foretells the draw without using it up. Equal states afterwards prove
  // that the regrowth took exactly one draw.
  Rng copy = f.m.rng;
  const double factor = copy.randf_range(0.8, 1.3);
  r->harvest(10);
  ASSERT_EQ(f.m._regrow.size(), 1u);
  EXPECT_DOUBLE_EQ(f.m._regrow[0].t, 120.0 * factor);
  EXPECT_EQ(f.m.rng.state(), copy.state());
}

TEST(ResourceNodes, FirstCutButchersASheepAndMeatStaysPut) {
  UnitField f;
  ResourceNode* s = f.node("sheep", Cell(8, 8));
  // A timer at zero is due, so a live sheep would pick a new spot on its next step. Cutting it
  // must stop that.
  s->wander_t = 0.0;
  const Vec2 at = s->pos;
  EXPECT_EQ(s->display_name(), "Sheep");
  EXPECT_EQ(s->harvest(10), 10);
  EXPECT_TRUE(s->butchered);
  EXPECT_EQ(s->display_name(), "Meat");
  const uint64_t before = f.m.rng.state();
  for (int i = 0; i < 600; ++i) s->sim(UnitField::DT);
  EXPECT_EQ(s->pos, at);
  EXPECT_EQ(f.m.rng.state(), before);  // meat draws nothing
}

TEST(ResourceNodes, WanderResetsDrawTimerXAndYEvenOnABlockedCell) {
  // Water everywhere but the sheep's own cell: every candidate is refused.
  std::vector<std::string> rows(12, std::string(12, '~'));
  rows[6][6] = '.';
  UnitField f(rows);
  ResourceNode* s = f.node("sheep", Cell(6, 6));
  s->wander_t = 0.001;
  Rng copy = f.m.rng;
  // The draws must come in this order: timer, then x, then y. Skipping x and y for a blocked cell
  // would shift later random numbers. A timer draw of 0.5 gives 3.0 + 5.0 * 0.5 = 5.5.
  const double t = copy.randf();
  copy.randf();
  copy.randf();
  s->sim(UnitField::DT);
  EXPECT_EQ(f.m.rng.state(), copy.state());
  EXPECT_DOUBLE_EQ(s->wander_t, 3.0 + 5.0 * t);
  EXPECT_EQ(s->move_to, s->home);
}

TEST(ResourceNodes, SheepWanderNearHomeAtWalkingPace) {
  UnitField f;
  ResourceNode* s = f.node("sheep", Cell(20, 15));
  const Vec2 home = s->home;
  Vec2 last = s->pos;
  for (int i = 0; i < 60 * 60; ++i) {
    s->sim(UnitField::DT);
    EXPECT_LE(s->pos.distance_to(last), ResourceNode::SHEEP_WALK * UnitField::DT + 1e-9);
    EXPECT_LE(std::fabs(s->pos.x - home.x), 90.0 + 1e-9);
    EXPECT_LE(std::fabs(s->pos.y - home.y), 70.0 + 1e-9);
    last = s->pos;
  }
  // Zero would mean that the sheep stands at home with home as its target, so that wandering had
  // no effect at all.
  EXPECT_GT(s->pos.distance_to(home) + s->move_to.distance_to(home), 0.0);
}

TEST(ResourceNodes, LedHorseKeepsBehindASlowLeader) {
  UnitField f;
  ResourceNode* h = f.node("horse", Cell(5, 10));
  Unit* p = f.unit(0, "pawn", UnitField::at(6, 10));
  p->speed = 40.0;  // slower than the lead speed
  h->led_by = p->id;
  p->order_move(UnitField::at(30, 10));
  for (int i = 0; i < 60 * 10; ++i) {
    p->sim(UnitField::DT);
    h->sim(UnitField::DT);
  }
  // The leader walks towards larger x, so the horse's place is 70 behind it in x and 4 less in y.
  const Vec2 goal = p->pos + Vec2(-70.0, -4.0);
  EXPECT_LT(h->pos.distance_to(goal), 12.0);
  // The leader dies: the horse is free where it stands, home unchanged.
  const Vec2 home = h->home;
  p->take_damage(1e9, nullptr);
  // The death is settled by end_frame before the horse's next step, in which it drops its leader.
  f.m.end_frame();
  h->sim(UnitField::DT);
  EXPECT_EQ(h->led_by, -1);
  EXPECT_EQ(h->home, home);
}

TEST(ResourceNodes, NodesCannotBeHurtAndUnreachableOnesAreSkippedByEveryClan) {
  UnitField f;
  ResourceNode* near = f.node("tree", Cell(5, 5));
  ResourceNode* far = f.node("tree", Cell(9, 5));
  near->take_damage(1e9, nullptr);
  EXPECT_FALSE(near->dead);
  // The near tree is one cell away and the far one five, so the answer changes only because of the
  // unreachable mark.
  EXPECT_EQ(f.m.nearest_resource("wood", UnitField::at(4, 5), 2000.0), near);
  near->unreachable = true;
  EXPECT_EQ(f.m.nearest_resource("wood", UnitField::at(4, 5), 2000.0), far);
}

}  // namespace
}  // namespace ewt
