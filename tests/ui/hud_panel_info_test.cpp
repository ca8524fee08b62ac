// The panel's texts and pictures: cost texts, the information text of
// buildings, fields and resources, the peasant status, and portraits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/bare_match.h"
#include "ui/hud_selection.h"

namespace ewt {
namespace {

using test::BareMatch;

// Compares the panel's texts and picture descriptions with exact expected values, without loading
// an image. The larger tests are tables whose rows hold a lambda that changes or creates something
// in a BareMatch; the loop then passes the result to peasant_status, info_text or portrait. Each
// row gets a new match, so rows do not affect one another and their order is free.
TEST(HudPanelInfo, CostTextKeepsTheBundlesOrder) {
  EXPECT_EQ(cost_text(Defs::PAWN_COST), "40f 15w 10wtr");
  EXPECT_EQ(cost_text(ResourceBundle{}), "");
  // Water comes first because the bundle lists it first; there is no fixed resource order. Stone
  // has no short form and is written out.
  EXPECT_EQ(cost_text(ResourceBundle{{"water", 5}, {"gold", 2}, {"stone", 3}}), "5wtr 2g 3stone");
}

TEST(HudPanelInfo, TrimShowsATextThatStartsWithALineBreakFromItsSecondLine) {
  EXPECT_EQ(trim_info("\nInside: 0/3"), "Inside: 0/3");
  EXPECT_EQ(trim_info("  \n \n"), "");
  // Trimming works on the ends: the last line break goes, the one between the two lines stays.
  EXPECT_EQ(trim_info("ON FIRE! Send peasants\nHorses: 1/5\n"), "ON FIRE! Send peasants\nHorses: 1/5");
  // The panel shows at most three lines.
  EXPECT_EQ(first_lines("a\nb\nc\nd", 3), "a\nb\nc");
  // A text shorter than the limit comes back whole, without padding.
  EXPECT_EQ(first_lines("a\nb", 3), "a\nb");
}

// The set function runs on top of a common start (auto on, population 1 of 10, 500 of each
// resource), so a row states only what differs.
struct StatusCase {
  const char* name;
  std::function<void(BareMatch&, Building&)> set;
  std::string want;
};

// The checks run in this order: a peasant in the making, auto off, population, then food, wood and
// water. The shortage rows use the pawn's cost of 40 food, 15 wood and 10 water, and holding
// exactly those amounts counts as enough.
TEST(HudPanelInfo, PeasantStatusTakesTheFirstReasonThatApplies) {
  const std::vector<StatusCase> table = {
      {"ordered", [](BareMatch& t, Building& h) {
         // Has to come first, since the next line reads queue.front(), which is undefined on an
         // empty queue.
         h.order_pawn();
         // The time field is what remains, so a quarter left means 75% done.
         h.queue.front().time = h.queue.front().total * 0.25;
         h.auto_pawns = false;
         t.m.players[0].pop = t.m.players[0].pop_cap;  // being made comes first
       }, "Making a peasant: 75%"},
      {"auto off", [](BareMatch&, Building& h) { h.auto_pawns = false; }, "Auto is off"},
      {"room full", [](BareMatch& t, Building&) {
         t.m.players[0].pop = 5;
         t.m.players[0].pop_cap = 5;
       }, "Stopped: population full (5/5)"},
      {"at the match limit", [](BareMatch& t, Building&) {
         // Same population and cap as the row above; only the match limit differs, and its text
         // must win over "population full".
         t.m.pop_limit = 5;
         t.m.players[0].pop = 5;
         t.m.players[0].pop_cap = 5;
       }, "Population limit reached"},
      {"food short first", [](BareMatch& t, Building&) { t.set_res(0, 0, 0, 10, 0); },
       "Stopped: need 40 food (have 10)"},
      {"then wood", [](BareMatch& t, Building&) { t.set_res(0, 3, 0, 40, 0); }, "Stopped: need 15 wood (have 3)"},
      {"then water", [](BareMatch& t, Building&) { t.set_res(0, 15, 0, 40, 9); },
       "Stopped: need 10 water (have 9)"},
      {"all there", [](BareMatch& t, Building&) { t.set_res(0, 15, 0, 40, 10); }, "Waiting its turn"},
  };
  for (const StatusCase& row : table) {
    SCOPED_TRACE(row.name);
    BareMatch t;
    Building* h = t.building(0, "house", {10, 10});
    h->auto_pawns = true;
    t.m.players[0].pop = 1;
    t.m.players[0].pop_cap = 10;
    t.set_res(0, 500, 500, 500, 500);
    // Must follow the common setup, which would otherwise overwrite the row's changes.
    row.set(t, *h);
    EXPECT_EQ(peasant_status(t.m, *h), row.want);
    // The house's text opens with it (a peasant being made adds its training line).
    EXPECT_EQ(info_text(t.m, *h).rfind(row.want, 0), 0u);
  }
}

// The entity returned by make belongs to the match passed in, so that match must stay alive while
// the text is read.
struct InfoCase {
  const char* name;
  std::function<const Entity*(BareMatch&)> make;
  std::string want;
};

TEST(HudPanelInfo, InformationTextOfEachKind) {
  const std::vector<InfoCase> table = {
      {"site", [](BareMatch& t) {
         Building* b = t.building(0, "barracks", {10, 10}, false);
         // 42.7% is shown as 42%: the fraction is cut off, not rounded up.
         b->progress = 0.427;
         return b;
       }, "Building... 42%"},
      {"burning tower with people inside", [](BareMatch& t) {
         Building* b = t.building(0, "tower", {10, 10});
         // A fifth of full health is low enough for the fire warning, which takes the first line,
         // ahead of the garrison count.
         b->hp = b->max_hp * 0.2;
         b->garrison.push_back(GarrisonEntry{"archer", 50.0, false});
         return b;
       }, "ON FIRE! Send peasants\nInside: 1/3"},
      {"stable", [](BareMatch& t) {
         Building* b = t.building(0, "stable", {10, 10});
         b->horses = 2;
         return b;
       }, "Horses: 2/5"},
      {"well", [](BareMatch& t) { return t.building(0, "well", {10, 10}); }, "Carriers: 0"},
      {"forging", [](BareMatch& t) {
         Building* b = t.building(0, "armory", {10, 10});
         // The entry has either a unit kind or a research key, then time left and total time. 15
         // of 30 left gives 50%; the training row below has 9 of 10 left, so 10%.
         b->queue.push_back(QueueEntry{"", "bows", 15.0, 30.0});
         return b;
       }, "Forging War Bows 50%"},
      {"training", [](BareMatch& t) {
         Building* b = t.building(0, "barracks", {10, 10});
         b->queue.push_back(QueueEntry{"warrior", "", 9.0, 10.0});
         return b;
       }, "Training Warrior 10%"},
      {"unknown research from a save", [](BareMatch& t) {
         Building* b = t.building(0, "armory", {10, 10});
         // Two edge cases at once: an unknown key is shown as it stands, and a total of 0.0 must
         // give 0% instead of a division by zero.
         b->queue.push_back(QueueEntry{"", "gunpowder", 1.0, 0.0});
         return b;
       }, "Forging gunpowder 0%"},
      {"unknown result from a save", [](BareMatch& t) {
         Building* b = t.building(0, "barracks", {10, 10});
         b->queue.push_back(QueueEntry{"dragon", "", 5.0, 10.0});
         return b;
       }, "Training dragon 50%"},
      {"small wild field", [](BareMatch& t) { return t.building(Defs::NEUTRAL, "farm", {10, 10}); },
       "Wild field (small)"},
      {"big wild field", [](BareMatch& t) { return t.building(Defs::NEUTRAL, "big_farm", {10, 10}); },
       "Wild field (big)"},
      {"enemy field", [](BareMatch& t) { return t.building(1, "farm", {10, 10}); }, "Enemy field"},
      {"ripe field", [](BareMatch& t) {
         Building* b = t.building(0, "farm", {10, 10});
         b->ripe_food = 80;
         return b;
       }, "Ripe! 80 food"},
      {"dry field", [](BareMatch& t) {
         Building* b = t.building(0, "farm", {10, 10});
         // In double arithmetic 0.29 * 100 falls just below 29, so a bare cast to int would show
         // 28%. The expected 29% guards against that.
         b->growth = 0.29;
         b->water_level = 0.0;
         return b;
       }, "Growing 29%  Water 0% (dry!)  Farmers 0"},
      {"watered field", [](BareMatch& t) {
         Building* b = t.building(0, "farm", {10, 10});
         b->growth = 0.5;
         // Water is already a percentage and is cut to 57, not rounded to 58.
         b->water_level = 57.8;
         return b;
       }, "Growing 50%  Water 57%  Farmers 0"},
      {"tree", [](BareMatch& t) { return t.node("tree", {10, 10}); }, "120 wood left"},
      {"wild horse", [](BareMatch& t) { return t.node("horse", {10, 10}); }, ""},
      {"unit", [](BareMatch& t) { return t.unit(0, "warrior", {10, 10}); }, ""},
  };
  for (const InfoCase& row : table) {
    SCOPED_TRACE(row.name);
    BareMatch t;
    const Entity* e = row.make(t);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(info_text(t.m, *e), row.want);
  }
}

TEST(HudPanelInfo, BuildingTextIsRecomputedWithoutARebuild) {
  BareMatch t;
  Building* site = t.building(0, "house", {10, 10}, false);
  SelectionView v;
  v.selected = {site->id};
  const PanelContent a = build_panel(t.m, v);
  site->progress = 0.5;
  const PanelContent b = build_panel(t.m, v);
  // The key stands for the set of buttons. Progress must stay out of it, or a growing building
  // would look like a new panel at every step.
  EXPECT_EQ(a.key, b.key);  // same buttons ...
  EXPECT_EQ(a.info, "Building... 0%");
  EXPECT_EQ(b.info, "Building... 50%");  // ... new text
}

struct PortraitCase {
  const char* name;
  std::string faction;
  std::function<const Entity*(BareMatch&)> make;
  PanelPicture want;
};

// Expected picture for kinds described by name instead of by number or path. The goblin rows leave
// colour, faction and owner at their defaults; the UnitIdle and Building rows spell them out.
PanelPicture kind_pic(PanelPicture::Kind k, std::string what, std::string color = "", std::string faction = "",
                      int owner = Defs::NEUTRAL) {
  PanelPicture p = PanelPicture::of(k);
  p.what = std::move(what);
  p.color = std::move(color);
  p.faction = std::move(faction);
  p.owner = owner;
  return p;
}

// Numbered avatars go in steps of five per clan: an archer is 3 for clan 0 and 3 + 2 * 5 = 13 for
// clan 2. The clan 6 lancer is 1 + 4 * 5 = 21, not 31, so clan 6 uses the block at step four.
// Avatar files count from one, so clan 3's king is king_avatar_4.
TEST(HudPanelInfo, PortraitsByKindClanAndFaction) {
  const std::vector<PortraitCase> table = {
      {"clan 0 peasant", "human", [](BareMatch& t) { return t.unit(0, "pawn", {3, 3}); }, PanelPicture::avatar(5)},
      {"clan 2 archer", "human", [](BareMatch& t) { return t.unit(2, "archer", {3, 3}); }, PanelPicture::avatar(13)},
      {"clan 6 lancer", "human", [](BareMatch& t) { return t.unit(6, "lancer", {3, 3}); }, PanelPicture::avatar(21)},
      {"mounted lancer", "human", [](BareMatch& t) {
         Unit* u = t.unit(1, "lancer", {3, 3});
         // Being mounted replaces the lancer's numbered avatar with the horseman file.
         u->mounted = true;
         return u;
       }, PanelPicture::file("assets/sprites/units/horseman_avatar_2.png")},
      {"clan 3 king", "human", [](BareMatch& t) { return t.unit(3, "king", {3, 3}); },
       PanelPicture::file("assets/sprites/units/king_avatar_4.png")},
      {"clan 0 catapult", "human", [](BareMatch& t) { return t.unit(0, "siege", {3, 3}); },
       PanelPicture::file("assets/sprites/units/catapult_avatar_1.png")},
      {"clan 6 raider", "human", [](BareMatch& t) { return t.unit(6, "raider", {3, 3}); },
       kind_pic(PanelPicture::Kind::UnitIdle, "raider", "blue", "human", 6)},
      {"goblin warrior", "goblin", [](BareMatch& t) { return t.unit(0, "warrior", {3, 3}); },
       kind_pic(PanelPicture::Kind::GoblinAvatar, "warrior")},
      {"goblin archer has no avatar", "goblin", [](BareMatch& t) { return t.unit(0, "archer", {3, 3}); },
       PanelPicture::avatar(3)},
      {"gold", "human", [](BareMatch& t) { return t.node("gold", {3, 3}); }, PanelPicture::icon(3)},
      {"tree", "human", [](BareMatch& t) { return t.node("tree", {3, 3}); }, PanelPicture::icon(2)},
      {"house of clan 1", "human", [](BareMatch& t) { return t.building(1, "house", {3, 3}); },
       kind_pic(PanelPicture::Kind::Building, "house", "red", "human", 1)},
  };
  for (const PortraitCase& row : table) {
    SCOPED_TRACE(row.name);
    BareMatch t(8);
    // Sets player 0's faction only; rows for other clans keep what the match gave them.
    t.m.players[0].faction = row.faction;
    const Entity* e = row.make(t);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(portrait(t.m, *e), row.want);
  }
}

TEST(HudPanelInfo, TrainingButtonPicturesForTheLocalFaction) {
  BareMatch t;
  EXPECT_EQ(portrait_for(t.m, "raider"), PanelPicture::file("assets/sprites/units/berserker_avatar_1.png"));
  EXPECT_EQ(portrait_for(t.m, "lancer"), PanelPicture::avatar(1));
  // An unknown kind falls back to the peasant's avatar.
  EXPECT_EQ(portrait_for(t.m, "nonsense"), PanelPicture::avatar(5));
  t.m.players[0].faction = "goblin";
  EXPECT_EQ(portrait_for(t.m, "monk"), kind_pic(PanelPicture::Kind::GoblinAvatar, "monk"));
  // A goblin archer on a training button gets the idle picture, whereas portrait() of such a unit
  // gives the numbered avatar 3.
  EXPECT_EQ(portrait_for(t.m, "archer"), kind_pic(PanelPicture::Kind::GoblinIdle, "archer"));
}

}  // namespace
}  // namespace ewt
