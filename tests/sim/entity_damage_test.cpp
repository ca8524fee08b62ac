#include <gtest/gtest.h>

#include "match_test_util.h"
#include "recording_presenter.h"
#include "sim/match.h"

namespace ewt {
namespace {

using testing_util::units_of;

// A mission match: two human clans, no bases, a map to stand on.
class EntityDamage : public ::testing::Test {
 protected:
  void SetUp() override {
    Defs::LOCAL = 0;
    m.set_presenter(&rec);
    m.setup("mission1", 1207, "medium", Value(), 1);
    spot = m.map.cell_center(m.map.base_cells[0]) + Vec2(128, 256);
  }
  void TearDown() override { Defs::LOCAL = 0; }

  Unit* unit(int p, const std::string& kind) {
    Unit* u = m.spawn_unit(p, kind, spot);
    EXPECT_NE(u, nullptr) << kind;
    return u;
  }

  RecordingPresenter rec;
  Match m;
  Vec2 spot;
};

TEST_F(EntityDamage, DamageRuleTable) {
  struct Case {
    const char* victim;
    int rank;
    bool armor_upgrade;
    const char* attacker;  // "" none, "tower" a building
    double amount;
    double expected_loss;
  };
  const Case cases[] = {
      // plain units: amount x factor - row armour
      {"archer", 0, false, "warrior", 20.0, 20.0 * 1.1},
      {"warrior", 0, false, "warrior", 20.0, 20.0 * 0.9 - 2},
      {"lancer", 0, false, "", 30.0, 30.0 - 3},  // no attacker: factor 1
      // ranks: 2 armour each, for every unit, peasants included
      {"warrior", 2, false, "warrior", 20.0, 20.0 * 0.9 - 2 - 4},
      {"pawn", 3, false, "warrior", 20.0, 20.0 - 6},
      // the researched armour: not for peasants
      {"warrior", 0, true, "warrior", 20.0, 20.0 * 0.9 - 2 - 2},
      {"pawn", 0, true, "warrior", 20.0, 20.0},
      {"pawn", 1, true, "", 10.0, 10.0 - 2},
      // a building shoots "pierce"
      {"archer", 0, false, "tower", 12.0, 12.0},
      {"warrior", 0, false, "tower", 12.0, 12.0 * 0.9 - 2},
      // at least one point, however strong the armour
      {"warrior", 3, true, "warrior", 3.0, 1.0},
      {"king", 0, false, "", 0.0, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.victim) + " hit by " + c.attacker);
    m.players[1].upgrades.clear();
    if (c.armor_upgrade) m.players[1].upgrades.insert("armor");
    Unit* v = unit(1, c.victim);
    v->rank = c.rank;
    v->apply_rank();
    const double before = v->hp;
    Entity* attacker = nullptr;
    if (std::string(c.attacker) == "tower") {
      attacker = m.spawn_building(0, "castle", m.map.base_cells[0], true);
    } else if (*c.attacker != '\0') {
      attacker = unit(0, c.attacker);
    }
    v->take_damage(c.amount, attacker);
    EXPECT_NEAR(before - v->hp, c.expected_loss, 1e-9);
    EXPECT_DOUBLE_EQ(v->flash, 0.12);
    m.remove_entity(v->id);
    if (attacker != nullptr) m.remove_entity(attacker->id);
    m.end_frame();
  }
}

TEST_F(EntityDamage, HorseSoaksFirst) {
  Unit* rider = unit(1, "warrior");
  rider->mount();
  ASSERT_TRUE(rider->mounted);
  EXPECT_DOUBLE_EQ(rider->horse_hp, 120.0);
  EXPECT_DOUBLE_EQ(rider->speed, 96.0 * 1.6);
  const double full = rider->hp;
  Defs::LOCAL = 1;
  m.time = 12.5;
  // The horse takes the whole hit; the clock and the flash still change.
  rider->take_damage(52.0, nullptr);  // 50 after armour
  EXPECT_DOUBLE_EQ(rider->hp, full);
  EXPECT_DOUBLE_EQ(rider->horse_hp, 70.0);
  EXPECT_DOUBLE_EQ(m.combat_t, 12.5);
  EXPECT_DOUBLE_EQ(rider->flash, 0.12);
  // The excess of the hit that kills the horse reaches the rider.
  rider->take_damage(102.0, nullptr);  // 100 after armour: 70 to the horse, 30 through
  EXPECT_FALSE(rider->mounted);
  EXPECT_DOUBLE_EQ(rider->horse_hp, 0.0);
  EXPECT_DOUBLE_EQ(rider->hp, full - 30.0);
  EXPECT_DOUBLE_EQ(rider->speed, 96.0);
  // The 1-point minimum comes before the horse: a mounted rider's horse
  // still loses 1 to a feather.
  rider->mount();
  rider->take_damage(0.0, nullptr);
  EXPECT_DOUBLE_EQ(rider->horse_hp, 119.0);
}

TEST_F(EntityDamage, CombatClockOnlyForTheLocalClan) {
  Unit* mine = unit(0, "warrior");
  Unit* theirs = unit(1, "warrior");
  m.time = 7.0;
  theirs->take_damage(10.0, nullptr);
  EXPECT_DOUBLE_EQ(m.combat_t, -100.0);
  theirs->take_damage(10.0, mine);
  EXPECT_DOUBLE_EQ(m.combat_t, 7.0);
  m.time = 9.0;
  mine->take_damage(10.0, nullptr);
  EXPECT_DOUBLE_EQ(m.combat_t, 9.0);
}

TEST_F(EntityDamage, HitToExactlyZeroKillsOnceAndLaterHitsChangeNothing) {
  int killed = 0;
  Value last;
  Connection c = m.event.connect([&](const std::string& name, const Value& data) {
    if (name == "killed") {
      ++killed;
      last = data;
    }
  });
  Unit* killer = unit(0, "warrior");
  Unit* v = unit(1, "archer");
  v->hp = 11.0;  // 10 x 1.1 = 11: exactly 0 afterwards
  const EntityId vid = v->id;
  v->take_damage(10.0, killer);
  EXPECT_EQ(killed, 1);
  EXPECT_TRUE(v->dead);
  EXPECT_DOUBLE_EQ(v->hp, 0.0);
  EXPECT_EQ(m.get_entity(vid), nullptr);
  EXPECT_EQ(last.get_int("entity", -1), vid);
  EXPECT_EQ(last.get_int("by", -1), 0);
  EXPECT_EQ(last.get_string("kind", ""), "archer");
  // Rewards: value 6 gives 12 honour, a kill, a loss and 6 experience.
  EXPECT_EQ(m.players[0].honour, 12);
  EXPECT_EQ(m.players[0].kills, 1);
  EXPECT_EQ(m.players[1].losses, 1);
  EXPECT_EQ(killer->xp, 6);
  EXPECT_EQ(rec.forgotten, std::vector<int64_t>{vid});

  // Within the same frame the object still exists; a second hit does nothing.
  v->take_damage(50.0, killer);
  EXPECT_EQ(killed, 1);
  EXPECT_DOUBLE_EQ(v->hp, 0.0);
  EXPECT_EQ(m.players[0].honour, 12);
  m.end_frame();
}

TEST_F(EntityDamage, ScriptedDamageWithoutAttackerKills) {
  Unit* v = unit(1, "pawn");
  v->take_damage(1000.0, nullptr);
  EXPECT_TRUE(v->dead);
  EXPECT_EQ(m.players[0].kills, 0);
  EXPECT_EQ(m.players[1].losses, 1);
  m.end_frame();
}

TEST_F(EntityDamage, FieldsAreTrampledNotDestroyed) {
  Building* field = m.spawn_building(1, "farm", m.map.base_cells[0] + Cell(0, 6), true);
  ASSERT_NE(field, nullptr);
  Unit* raider = unit(0, "warrior");
  field->take_damage(1e6, raider);
  EXPECT_FALSE(field->dead);
  EXPECT_EQ(field->owner_id, Defs::NEUTRAL);
  // Every change of hands restores the field to full health.
  EXPECT_DOUBLE_EQ(field->hp, field->max_hp);
  EXPECT_EQ(m.players[0].honour, 8);  // value 4
  EXPECT_EQ(m.get_entity(field->id), field);
  // A wild field beaten down just gets its health back, and nobody honour.
  field->take_damage(1e6, raider);
  EXPECT_DOUBLE_EQ(field->hp, field->max_hp);
  EXPECT_EQ(field->owner_id, Defs::NEUTRAL);
  EXPECT_EQ(m.players[0].honour, 8);
}

TEST_F(EntityDamage, ResourceNodesCannotBeHurt) {
  for (EntityId id : m.entities.ids()) {
    Entity* e = m.get_entity(id);
    if (e == nullptr || !e->is_resource()) continue;
    e->take_damage(1e9, nullptr);
    EXPECT_DOUBLE_EQ(e->hp, 1.0);
    EXPECT_FALSE(e->dead);
  }
}

TEST_F(EntityDamage, EnemyTruthTable) {
  struct Case {
    int a;
    int b;
    bool enemy;
  };
  const Case cases[] = {
      {0, 0, false}, {0, 1, true}, {3, 7, true}, {0, Defs::NEUTRAL, false}, {Defs::NEUTRAL, 0, false},
      {Defs::NEUTRAL, Defs::NEUTRAL, false}, {Defs::GOBLINS, 0, true}, {5, Defs::GOBLINS, true},
      {Defs::GOBLINS, Defs::GOBLINS, false}, {Defs::NEUTRAL, Defs::GOBLINS, false},
  };
  Entity e;
  for (const Case& c : cases) {
    e.owner_id = c.a;
    EXPECT_EQ(e.is_enemy_of(c.b), c.enemy) << c.a << " vs " << c.b;
  }
}

TEST_F(EntityDamage, HealIsCapped) {
  Unit* u = unit(0, "monk");
  u->hp = 40.0;
  u->heal(20.0);
  EXPECT_DOUBLE_EQ(u->hp, 60.0);
  u->heal(1000.0);
  EXPECT_DOUBLE_EQ(u->hp, u->max_hp);
  u->heal(-50.0);
  EXPECT_DOUBLE_EQ(u->hp, u->max_hp);
}

TEST_F(EntityDamage, RanksFromExperience) {
  struct Case {
    int64_t xp;
    int rank;
  };
  const Case cases[] = {{0, 0}, {9, 0}, {10, 1}, {24, 1}, {25, 2}, {49, 2}, {50, 3}, {500, 3}};
  for (const Case& c : cases) {
    Unit* w = unit(0, "warrior");
    w->hp -= 20.0;  // hurt units keep their wound through a promotion
    w->add_xp(c.xp);
    EXPECT_EQ(w->rank, c.rank) << c.xp;
    EXPECT_DOUBLE_EQ(w->max_hp, 170.0 * (1.0 + 0.12 * c.rank));
    EXPECT_DOUBLE_EQ(w->hp, w->max_hp - 20.0);
  }
  // Several ranks at once give one toast naming the table's name.
  ASSERT_FALSE(rec.toasts.empty());
  EXPECT_EQ(rec.toasts.back(), "Warrior reached rank 3");
  // Peasants and bandits never gain.
  Unit* p = unit(0, "pawn");
  p->add_xp(100);
  EXPECT_EQ(p->xp, 0);
  Unit* g = unit(Defs::GOBLINS, "goblin_torch");
  g->add_xp(100);
  EXPECT_EQ(g->rank, 0);
}

TEST_F(EntityDamage, DisplayNamesAndFlags) {
  Unit* w = unit(0, "warrior");
  EXPECT_EQ(w->display_name(), "Warrior");
  EXPECT_TRUE(w->can_attack());
  EXPECT_FALSE(w->is_pawn());
  EXPECT_FALSE(w->is_goblin());
  Unit* g = unit(Defs::GOBLINS, "goblin_tnt");
  EXPECT_TRUE(g->is_goblin());
  EXPECT_EQ(g->display_name(), "Goblin Bomber");
  Entity plain;
  plain.kind = "big_old_thing";
  EXPECT_EQ(plain.display_name(), "Big Old Thing");
  w->mark_target();
  EXPECT_DOUBLE_EQ(w->target_flash, 0.9);
  w->flash = 0.12;
  w->update_flashes(0.5);  // the blink runs first; the flash waits
  EXPECT_DOUBLE_EQ(w->target_flash, 0.4);
  EXPECT_DOUBLE_EQ(w->flash, 0.12);
}

}  // namespace
}  // namespace ewt
