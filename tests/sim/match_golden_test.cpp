// Frozen results of one set-up. They change only when the order or the kind
// of a draw changes (or map generation does): every machine of a network game
// must agree on them, under every compiler and optimisation level.
#include <gtest/gtest.h>

#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {
namespace {

TEST(MatchGolden, SkirmishSetUp) {
  Defs::LOCAL = 0;
  SetupChoices c;
  c.enemy_faction = "mixed";
  c.bandits = "hard";
  Match m;
  m.setup("skirmish", 4242, "hard", Value(), 3, c);
  EXPECT_EQ(m.map_name, "Deepwood");
  EXPECT_EQ(m.next_id, 7804);
  EXPECT_EQ(m.units_by_id.size(), 40u);
  EXPECT_EQ(m.state_hash(), 389240218);

  // Clouds: real draws (x and y over the map, speed 8..18).
  ASSERT_FALSE(m.clouds.empty());
  EXPECT_EQ(m.clouds[0].pos.x, 0x1.c31428a0e927ep+12);
  EXPECT_EQ(m.clouds[0].pos.y, 0x1.e01f2a3e12f57p+12);
  EXPECT_EQ(m.clouds[0].speed, 0x1.957d22300ce03p+3);

  // Decoration: whole-number draws for variant, offset and start frame.
  ASSERT_FALSE(m.decor.empty());
  EXPECT_EQ(m.decor[0].type, "rock");
  EXPECT_EQ(m.decor[0].variant, 4);
  EXPECT_EQ(m.decor[0].offset, Vec2(-9.0, -3.0));
  EXPECT_EQ(m.decor[0].frame, 0);

  // The first unit (a camp guard): its scan phase and start frame.
  const Unit* first = *m.units_by_id.find(m.units_by_id.ids().front());
  EXPECT_EQ(first->id, 7721);
  EXPECT_EQ(first->kind, "goblin_torch");
  EXPECT_EQ(first->scan, 0x1.2c3e9a703b0c5p-2);
  EXPECT_EQ(first->start_frame, 0);
}

TEST(MatchGolden, TitleSetUp) {
  Defs::LOCAL = 0;
  Match t;
  t.setup("title", 4242, "medium", Value(), 1);
  EXPECT_EQ(t.next_id, 849);
  EXPECT_EQ(t.state_hash(), 2029515298);
}

}  // namespace
}  // namespace ewt
