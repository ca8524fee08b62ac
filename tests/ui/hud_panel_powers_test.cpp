// Power buttons: captions and greyed states from honour and cooldowns, and
// the refusals that come back from the Command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/bare_match.h"
#include "ui/powers_column.h"

namespace ewt {
namespace {

using test::BareMatch;

// One row: the honour and remaining cooldown a player starts with, the layout, and the caption and
// grey state that must follow.
struct PowerCase {
  std::string key;
  int64_t honour;
  double cooldown;
  bool touch;
  std::string caption;
  bool greyed;
};

TEST(HudPanelPowers, CaptionAndGreyFromHonourAndCooldown) {
  // A running cooldown beats the price: the caption is then the seconds rounded up (12.2 gives
  // 13s, 0.01 gives 1s) and the button is grey even with 500 honour. Otherwise desktop shows name
  // and cost, touch the bare cost, and honour equal to the cost is enough: 45 passes for mend, 44
  // does not.
  const std::vector<PowerCase> table = {
      {"horn", 0, 0.0, false, "War Horn\n60 hon", true},
      {"horn", 60, 0.0, false, "War Horn\n60 hon", false},
      {"mend", 45, 0.0, false, "Heal All\n45 hon", false},
      {"mend", 44, 0.0, true, "45", true},
      {"mend", 100, 0.0, true, "45", false},
      {"horn", 500, 12.2, false, "13s", true},
      {"horn", 500, 12.2, true, "13s", true},
      {"mend", 500, 0.01, false, "1s", true},
      {"mend", 500, 30.0, true, "30s", true},
  };
  for (const PowerCase& row : table) {
    SCOPED_TRACE(row.key + " " + std::to_string(row.honour) + " " + std::to_string(row.cooldown));
    BareMatch t;
    t.m.players[0].honour = row.honour;
    t.m.players[0].cooldowns[row.key] = row.cooldown;
    const PowerButtonState s = power_state(t.m, row.key, row.touch);
    EXPECT_EQ(s.caption, row.caption);
    EXPECT_EQ(s.greyed, row.greyed);
  }
}

TEST(HudPanelPowers, TooltipsNameThePowerItsCostAndEffect) {
  EXPECT_EQ(power_tooltip("horn"),
            "War Horn (60 Honour): Soldiers +35% damage and speed for 12s. Each use makes the next wait longer: "
            "30, 45, 55, then 60 s");
  EXPECT_EQ(power_tooltip("mend"),
            "Mend (45 Honour): Heal all your units by half. Each use makes the next wait longer: 30, 45, 55, then 60 s");
  EXPECT_EQ(wheel_power_tooltip("mend"),
            "Heal All: every unit heals by half (45 Honour). Each use makes the next wait longer: 30, 45, 55, then 60 s");
}

TEST(HudPanelPowers, PressIssuesThePowerAndTheMatchRefusesOrStartsTheCooldown) {
  BareMatch t;
  Unit* w = t.unit(0, "warrior", {5, 5});
  w->hp = 10.0;
  t.m.issue_command(power_command("mend"));
  // The command takes effect in the tick, so the toast and the hit points are read only after it.
  t.tick();
  ASSERT_FALSE(t.rec.toasts.empty());
  EXPECT_EQ(t.rec.toasts.back(), "Not enough Honour");
  EXPECT_EQ(w->hp, 10.0);

  t.m.players[0].honour = 45;
  t.m.issue_command(power_command("mend"));
  t.tick();
  EXPECT_GT(w->hp, 10.0);
  const PowerButtonState s = power_state(t.m, "mend", false);
  EXPECT_TRUE(s.greyed);
  // Read after the tick that used the power; rounding up keeps the caption at 30s even if a
  // fraction has already run off.
  EXPECT_EQ(s.caption, "30s");

  // Honour is topped up again so that the price cannot be the ground for this refusal, only the
  // cooldown.
  t.m.players[0].honour = 45;
  t.m.issue_command(power_command("mend"));
  t.tick();
  EXPECT_EQ(t.rec.toasts.back(), "Not ready yet");
}

}  // namespace
}  // namespace ewt
