/*
 * Drives a Session through its ways to start a game and checks the Match that comes out. A starter
 * answers at once with a bool, while the old scene stays up until frame() runs, so each test calls
 * the starter, then frame(), then reads shown(). What the session remembers, such as mode, seed,
 * map and rotation, is compared with the match, because restart and continue depend on it. The
 * network tests share one set-up record and feed start_net and net_rebuild good and broken data.
 * Defs::LOCAL belongs to no session and so carries over from one start to the next.
 */
#include <gtest/gtest.h>

#include "core/binary_codec.h"
#include "core/gzip.h"
#include "session/session.h"
#include "session_fixture.h"

namespace ewt {
namespace {

using testing_session::FakeFog;
using testing_session::FakeStory;
using testing_session::SessionTest;

// Step handed to _tick: 120 ticks add up to 2.0 and 30 ticks to 0.5.
constexpr double DT = 1.0 / 60.0;

// One entry of a set-up's "slots" list. The position in that list is the clan number, while peer
// is the relay slot that start_net compares with net_.slot, so the two numbers may differ.
Value slot(int64_t peer, bool human, const char* faction = "human") {
  return Value::dict_of({{"peer", peer}, {"name", human ? "P" : "AI"}, {"faction", faction}, {"human", human}});
}

// The host's set-up: clan 0 is the host (relay slot 0), clan 1 a player on
// relay slot 5, clan 2 a computer clan.
Value three_clans() {
  // Built anew on each call, so a test can spoil its own record with set or erase and still
  // compare net_setup with a fresh, unspoiled one.
  return Value::dict_of({{"seed", 321},
                         {"level", "hard"},
                         {"slots", Value::array_of({slot(0, true), slot(5, true, "goblin"), slot(-1, false)})},
                         {"size", "small"},
                         {"map", 3},
                         {"bandits", "off"}});
}

// With a seed, the expected index is the seed modulo 5 (12 gives 2, 10 gives 0) and the rotation
// stays out of it. Without one, the index is the step after the stored turn, and that new turn is
// written back.
TEST_F(SessionTest, StartSkirmishChoosesTheMapByItsBranch) {
  // opponents leaves out the local player, so 4 opponents means five clans, which is what the size
  // has to hold. A seed of -1 asks the session to draw one itself.
  struct Case {
    const char* what;
    const char* setting;
    int64_t seed;
    int opponents;
    const char* size;
    int index;  // -1: from the rotation (stored medium 1 -> 2, large 3 -> 4)
  };
  const Case cases[] = {
      {"no seed: size by clans, index from the rotation", "auto", -1, 2, "medium", 2},
      {"no seed, eight clans", "small", -1, 7, "large", 4},
      {"seed, auto reads as medium, index from the seed", "auto", 12, 1, "medium", 2},
      {"seed, small grows to medium for five", "small", 13, 4, "medium", 3},
      {"seed, small grows to large for seven", "small", 14, 6, "large", 4},
      {"seed, auto grows to large for seven", "auto", 10, 6, "large", 0},
      {"seed, the setting when it holds the clans", "large", 11, 1, "large", 1},
  };
  Session& s = make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s.map_size = c.setting;
    // Set again for each row, because a row without a seed moves the rotation on: after the first
    // one medium would stand at 2 and the expected indices would no longer fit.
    s.map_turn = Value::dict_of({{"medium", 1}, {"large", 3}});
    // A value that a local game must not keep, so the check for 0 below proves that the start
    // resets it and did not merely find it there.
    Defs::LOCAL = 3;
    ASSERT_TRUE(s.start_skirmish("hard", c.seed, c.opponents));
    frame();
    Match* m = shown();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Defs::LOCAL, 0);
    EXPECT_EQ(s.mode, "skirmish");
    EXPECT_EQ(m->mode, "skirmish");
    EXPECT_EQ(m->ai_level, "hard");
    EXPECT_EQ(m->ai_count, c.opponents);
    EXPECT_EQ(m->players.size(), static_cast<size_t>(c.opponents + 1));
    EXPECT_EQ(m->map_size, c.size);
    EXPECT_EQ(m->map_index, c.index);
    EXPECT_EQ(s.last_map.size, c.size);
    EXPECT_EQ(s.last_map.index, c.index);
    if (c.seed >= 0) {
      EXPECT_EQ(m->seed_value, c.seed);
      EXPECT_EQ(s.map_turn, Value::dict_of({{"medium", 1}, {"large", 3}}));  // the rotation is untouched
    } else {
      // A drawn seed cannot be predicted, so only its range is checked; the session must then have
      // stored the same number as the match, which restart needs.
      EXPECT_GE(m->seed_value, 0);
      EXPECT_LE(m->seed_value, 99999);
      EXPECT_EQ(s.map_turn.get_int(c.size), c.index);
    }
    EXPECT_EQ(s.seed_value, m->seed_value);
  }
  // Opponents beyond the clan table are held to 1..7.
  ASSERT_TRUE(s.start_skirmish("easy", 5, 20));
  // Read without a frame() in between: the 20 is cut to 7 by the starter itself, before the new
  // match is shown.
  EXPECT_EQ(s.ai_count, 7);
}

// Starters may be called from code that runs inside the match being replaced, so none of them may
// destroy it on the spot. Each one only arranges the change, and frame() carries it out.
TEST_F(SessionTest, TheOldMatchLivesUntilTheEndOfTheFrameAndEveryStarterUnpauses) {
  Session& s = make();
  ASSERT_TRUE(s.start_skirmish("easy", 1, 1));
  frame();
  Match* first = shown();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(s.current_match(), first);

  // The order counts for the last entry: restart has no kind of its own and here repeats the
  // mission started just before it.
  const std::vector<std::pair<const char*, std::function<bool()>>> starters = {
      {"skirmish", [&] { return s.start_skirmish("medium", 2, 1); }},
      {"sandbox", [&] { return s.start_sandbox(); }},
      {"stress", [&] { return s.start_stress(); }},
      {"tutorial", [&] { return s.start_tutorial(); }},
      {"mission", [&] { return s.start_mission1(); }},
      {"restart", [&] { return s.restart(); }},
  };
  for (const auto& [name, start] : starters) {
    SCOPED_TRACE(name);
    app_->set_paused(true);
    // Good only until frame(), which ends the old match. Every use of this pointer therefore comes
    // before that call, and afterwards only shown() is asked.
    Match* before = shown();
    ASSERT_TRUE(start());
    // Called from inside the old match (a resync comes from its lockstep):
    // it is still whole.
    EXPECT_FALSE(scene_gone_);
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(before->players.size() > 0, true);
    // Checked before frame(), so the unpausing has to happen in the starter's own call and not
    // when the scene changes.
    EXPECT_FALSE(app_->paused());
    frame();
    EXPECT_NE(shown(), nullptr);
    EXPECT_EQ(s.current_match(), shown());
  }
  // The title follows the same rules as the starters, but with no match to follow: current_match()
  // must become null and not keep pointing at the one that has gone.
  app_->set_paused(true);
  ASSERT_TRUE(s.go_title());
  EXPECT_FALSE(app_->paused());
  frame();
  EXPECT_TRUE(scene_gone_);
  EXPECT_TRUE(title_shown());
  EXPECT_EQ(s.current_match(), nullptr);
}

TEST_F(SessionTest, RestartStartsTheSameKindOfGameAgain) {
  Session& s = make();
  s.map_size = "auto";
  // No seed and an automatic size, so seed, size and index are all chosen by the session. A
  // restart that passed on the -1 again would draw another game.
  ASSERT_TRUE(s.start_skirmish("hard", -1, 3));
  frame();
  const int64_t seed = shown()->seed_value;
  const std::string size = shown()->map_size;
  const int index = shown()->map_index;
  // Taken after the first start has already moved the rotation, so any difference later can come
  // only from the restart.
  const Value turns = s.map_turn;
  ASSERT_TRUE(s.restart());
  frame();
  EXPECT_EQ(shown()->seed_value, seed);
  EXPECT_EQ(shown()->map_size, size);
  EXPECT_EQ(shown()->map_index, index);
  EXPECT_EQ(shown()->ai_count, 3);
  EXPECT_EQ(shown()->ai_level, "hard");
  EXPECT_EQ(s.map_turn, turns);  // a replay takes no new map from the rotation

  // No frame() between the two calls: the skirmish is still on show when restart runs, yet the
  // tutorial must come back. Restart goes by what the session last started, not by the match on
  // screen.
  ASSERT_TRUE(s.start_tutorial());
  ASSERT_TRUE(s.restart());
  frame();
  EXPECT_EQ(s.mode, "tutorial");
  EXPECT_EQ(stories_.back().mode, "tutorial");
  ASSERT_TRUE(s.start_mission1());
  ASSERT_TRUE(s.restart());
  frame();
  EXPECT_EQ(shown()->mode, "mission1");

  // A network game cannot be replayed by one machine alone, so restart leads to the title. The
  // same holds when the session has no mode at all, and the call still reports success.
  ASSERT_TRUE(s.start_net(three_clans()));
  frame();
  ASSERT_TRUE(s.restart());
  frame();
  EXPECT_TRUE(title_shown());
  s.mode = "";
  EXPECT_TRUE(s.restart());
  frame();
  EXPECT_TRUE(title_shown());
}

TEST_F(SessionTest, TheTestLayoutsAndTheirOneShotFlags) {
  Session& s = make();
  // A leftover number unlike the 3 that start_stress sets by default, so the check on ai_count
  // shows that the starter replaced it.
  s.ai_count = 5;
  ASSERT_TRUE(s.start_stress());
  frame();
  EXPECT_EQ(shown()->ai_level, "easy");
  EXPECT_EQ(shown()->seed_value, 4242);
  EXPECT_EQ(shown()->ai_count, 3);
  EXPECT_TRUE(shown()->stress);
  // The flag is spent when the match is built. If it stayed set, the sandbox started further down
  // would come out as a stress layout too.
  EXPECT_FALSE(s.stress_next);
  // One clan or fewer keeps the opponents as they were.
  ASSERT_TRUE(s.start_stress(1, 2.0));
  frame();
  EXPECT_EQ(s.ai_count, 3);
  EXPECT_EQ(s.stress_scale, 2.0);

  ASSERT_TRUE(s.start_sandbox());
  frame();
  EXPECT_TRUE(shown()->sandbox);
  EXPECT_FALSE(shown()->stress);
  EXPECT_EQ(shown()->ai_count, 1);
  EXPECT_FALSE(s.sandbox_next);
  // An ordinary game right after the sandbox, to show that the sandbox flag does not reach the
  // next match either.
  ASSERT_TRUE(s.start_skirmish("easy", 3, 1));
  frame();
  EXPECT_FALSE(shown()->sandbox);
}

TEST_F(SessionTest, StoriesAreAttachedWithTheirMatchAndTheRunnersFlag) {
  auto sfx = make_sfx();
  Session::Options o = options();
  // The session receives a plain pointer; the test keeps the owner and can ask it which track is
  // playing.
  o.sfx = sfx.get();
  Session& s = make(std::move(o));
  // The session's test_bot has to arrive at the story as auto_play, which is checked on the record
  // the fixture keeps of each story made.
  s.test_bot = true;
  ASSERT_TRUE(s.start_tutorial());
  frame();
  ASSERT_EQ(stories_.size(), 1u);
  EXPECT_EQ(stories_[0].game, shown());
  EXPECT_TRUE(stories_[0].auto_play);
  EXPECT_NE(dynamic_cast<FakeStory*>(shown()->story.get()), nullptr);
  EXPECT_EQ(shown()->seed_value, 4242);
  EXPECT_EQ(shown()->ai_level, "easy");
  EXPECT_EQ(s.ai_count, 1);
  EXPECT_EQ(sfx->current_track(), "village");

  // Moves away from the tutorial's "village" first; otherwise a mission start that wrongly played
  // "village" could not be told from one that left the music alone.
  sfx->play_music("title");
  ASSERT_TRUE(s.start_mission1());
  frame();
  EXPECT_EQ(stories_.back().mode, "mission1");
  EXPECT_EQ(shown()->mode, "mission1");
  EXPECT_EQ(shown()->seed_value, 1207);
  EXPECT_EQ(sfx->current_track(), "title");  // the mission chooses its own
  EXPECT_TRUE(s.has_story("tutorial"));

  // A build without the story keeps the player where they are.
  Session::Options bare = options();
  // With no way to make a story, has_story is false and start_tutorial must refuse before it
  // changes the scene.
  bare.wiring.make_story = nullptr;
  Session& plain = make(std::move(bare));
  Match* before = shown();
  EXPECT_FALSE(plain.has_story("tutorial"));
  EXPECT_FALSE(plain.start_tutorial());
  frame();
  EXPECT_EQ(shown(), before);
}

TEST_F(SessionTest, ContinuePicksUpTheSaveSlot) {
  Session& s = make();
  // The one call here that returns false and still changes the scene: false means no game was
  // continued, not that nothing happened.
  EXPECT_FALSE(s.continue_game());  // nothing saved: back to the title
  frame();
  EXPECT_TRUE(title_shown());

  s.player_faction = "goblin";
  s.enemy_faction = "mixed";
  ASSERT_TRUE(s.start_skirmish("hard", 77, 3));
  frame();
  // Lets time pass before saving, so that a continued match can be told from one begun again with
  // seed 77, whose time would be 0.0.
  for (int i = 0; i < 120; ++i) shown()->_tick(DT);
  const double saved_time = shown()->time;
  ASSERT_TRUE(SaveGame::write(*shown()).ok);

  // Later, another game from the menu.
  s.player_faction = "human";
  // These menu choices and the skirmish after them overwrite what the session knew, so level, seed
  // and factions can come back only from the save.
  s.enemy_faction = "human";
  ASSERT_TRUE(s.start_skirmish("easy", 5, 1));
  frame();
  ASSERT_TRUE(s.continue_game());
  frame();
  EXPECT_EQ(s.mode, "skirmish");
  EXPECT_EQ(s.ai_level, "hard");
  EXPECT_EQ(s.seed_value, 77);
  EXPECT_NEAR(shown()->time, saved_time, 1e-9);
  EXPECT_EQ(shown()->players.size(), 4u);
  EXPECT_EQ(shown()->players[0].faction, "goblin");

  // Restart replays the continued game from its start, not the last menu game.
  const std::string size = shown()->map_size;
  const int index = shown()->map_index;
  ASSERT_TRUE(s.restart());
  frame();
  EXPECT_EQ(shown()->seed_value, 77);
  EXPECT_EQ(shown()->time, 0.0);
  EXPECT_EQ(shown()->map_size, size);
  EXPECT_EQ(shown()->map_index, index);
  EXPECT_EQ(shown()->players.size(), 4u);
  EXPECT_EQ(shown()->players[0].faction, "goblin");
  // The saved game had "mixed" enemies, seen here as goblin for clan 1 and human for clan 2. The
  // session's own "human" setting, made after the save, would give human for both.
  EXPECT_EQ(shown()->players[1].faction, "goblin");
  EXPECT_EQ(shown()->players[2].faction, "human");
}

TEST_F(SessionTest, ContinueAMissionResumesItsStory) {
  Session& s = make();
  ASSERT_TRUE(s.start_mission1());
  frame();
  for (int i = 0; i < 30; ++i) shown()->_tick(DT);
  ASSERT_TRUE(SaveGame::write(*shown()).ok);
  ASSERT_TRUE(s.go_title());
  frame();
  ASSERT_TRUE(s.continue_game());
  frame();
  EXPECT_EQ(s.mode, "mission1");
  EXPECT_EQ(shown()->mode, "mission1");
  // One story from the start and one from the continue. The second must be handed the saved story
  // state and belong to the new match, or the mission would begin again.
  ASSERT_EQ(stories_.size(), 2u);
  EXPECT_EQ(stories_[1].resume, Value::dict_of({{"step", 3}}));
  EXPECT_EQ(stories_[1].game, shown());
}

TEST_F(SessionTest, GoTitleLeavesTheNetworkGame) {
  Session& s = make();
  net_.slot = 0;
  ASSERT_TRUE(s.start_net(three_clans()));
  frame();
  // Starting must not leave the room by itself, so the single leave counted below belongs to
  // go_title.
  EXPECT_EQ(net_.leaves, 0);
  app_->set_paused(true);
  ASSERT_TRUE(s.go_title());
  frame();
  EXPECT_EQ(net_.leaves, 1);
  EXPECT_TRUE(s.net_setup.is_null());
  EXPECT_EQ(Defs::LOCAL, 0);
  EXPECT_FALSE(app_->paused());
  EXPECT_TRUE(title_shown());
}

TEST_F(SessionTest, StartNetBuildsTheHostsGameAndNothingOfOurs) {
  auto sfx = make_sfx();
  Session::Options o = options();
  o.sfx = sfx.get();
  Session& s = make(std::move(o));
  // Local choices that must not leak into a network game.
  s.player_faction = "goblin";
  s.enemy_faction = "goblin";
  s.bandits = "hard";
  s.map_size = "large";
  // Raised by hand as if a test layout were still waiting; the network match must not take them,
  // since every machine has to build the same game from the host's record.
  s.sandbox_next = true;
  s.stress_next = true;
  net_.slot = 5;
  ASSERT_TRUE(s.start_net(three_clans()));
  frame();
  Match* m = shown();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(s.mode, "net");
  // Relay slot 5 is found at position 1 of the list, so this machine plays clan 1. In the same way
  // humans below lists clan numbers, {0, 1}, and not relay slots.
  EXPECT_EQ(Defs::LOCAL, 1);
  EXPECT_EQ(s.net_setup, three_clans());
  EXPECT_EQ(m->seed_value, 321);
  EXPECT_EQ(m->ai_level, "hard");
  // Counts every clan but one, so the second human is included: three slots give 2, although only
  // one clan is played by the computer.
  EXPECT_EQ(m->ai_count, 2);
  EXPECT_EQ(m->map_size, "small");
  EXPECT_EQ(m->map_index, 3);
  EXPECT_EQ(m->bandits, "off");
  EXPECT_EQ(m->humans, (std::vector<int>{0, 1}));
  ASSERT_EQ(m->players.size(), 3u);
  EXPECT_EQ(m->players[0].faction, "human");
  EXPECT_EQ(m->players[1].faction, "goblin");
  EXPECT_EQ(m->players[2].faction, "human");
  EXPECT_FALSE(m->sandbox);
  EXPECT_FALSE(m->stress);
  ASSERT_NE(m->lockstep, nullptr);
  EXPECT_EQ(sfx->current_track(), "village");

  // No human slot carries this machine's relay slot: clan 0, with a warning.
  net_.slot = 9;
  lines_.clear();
  ASSERT_TRUE(s.start_net(three_clans()));
  EXPECT_EQ(Defs::LOCAL, 0);
  EXPECT_TRUE(logged("playing clan 0"));
}

TEST_F(SessionTest, StartNetRefusesASetUpThatCannotBePlayed) {
  // Gives a good set-up with a single key replaced, so a refusal can be put down to that key
  // alone.
  const auto with = [](const char* key, Value v) {
    Value s = three_clans();
    s.set(key, std::move(v));
    return s;
  };
  // One clan more than the eight that a skirmish reaches with its limit of 7 opponents.
  Array nine;
  for (int i = 0; i < 9; ++i) nine.push_back(slot(i, true));
  const std::pair<const char*, Value> cases[] = {
      {"not a record", Value(5)},
      {"seed as text", with("seed", "321")},
      {"seed as a real", with("seed", 3.5)},
      {"no seed", [] {
         Value s = three_clans();
         s.erase("seed");
         return s;
       }()},
      {"slots not a list", with("slots", Value(Dict()))},
      {"a slot not a record", with("slots", Value::array_of({slot(0, true), Value(3)}))},
      {"one clan", with("slots", Value::array_of({slot(0, true)}))},
      {"nine clans", with("slots", Value(nine))},
      {"unknown faction", with("slots", Value::array_of({slot(0, true), slot(5, true, "elf")}))},
      {"unknown level", with("level", "insane")},
      {"level as a number", with("level", 2)},
      {"unknown bandits", with("bandits", "many")},
      {"unknown size", with("size", "huge")},
      {"map out of range", with("map", 7)},
      {"map as text", with("map", "2")},
  };
  Session& s = make();
  // Begins at the title, so that after each refusal the title must still be, or again be, what is
  // shown.
  ASSERT_TRUE(s.go_title());
  frame();
  for (const auto& [what, setup] : cases) {
    SCOPED_TRACE(what);
    // The counter runs on across the rows, so each row checks the difference: a refused set-up
    // leaves the room exactly once.
    const int leaves = net_.leaves;
    lines_.clear();
    Defs::LOCAL = 0;
    EXPECT_FALSE(s.start_net(setup));
    frame();
    EXPECT_TRUE(title_shown());
    EXPECT_EQ(net_.leaves, leaves + 1);
    EXPECT_TRUE(logged("[net] the host's match cannot be played: ")) << (lines_.empty() ? "" : lines_[0]);
    EXPECT_TRUE(s.net_setup.is_null());
    EXPECT_NE(s.mode, "net");
  }
}

class NetRebuild : public SessionTest {
 protected:
  // A running network game of the three clans, this machine the host.
  Session& running() {
    Session& s = make();
    net_.slot = 0;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot stand
    // in a function that returns a Session&.
    EXPECT_TRUE(s.start_net(three_clans()));
    frame();
    for (int i = 0; i < 30; ++i) shown()->_tick(DT);
    return s;
  }
  // Packs a record the way net_rebuild takes it, so a test can alter single fields of a captured
  // match and still send a well-formed payload.
  static std::vector<uint8_t> payload_of(const Value& record) { return SaveGame::encode_payload(record); }
};

// A bad resync must cost nothing: each payload is refused with the same match still running, the
// scene untouched and the set-up as it was.
TEST_F(NetRebuild, GarbageIsRefusedAndTheMatchGoesOn) {
  Session& s = running();
  Match* before = shown();
  const Value good = SaveGame::capture(*before);
  const auto changed = [&](const char* key, Value v) {
    Value r = good;
    r.set(key, std::move(v));
    return payload_of(r);
  };
  // Agrees with itself, with one opponent and two players, so the only ground for refusal is that
  // the set-up has three slots.
  Value two_clans = good;
  two_clans.set("ai_count", 1);
  two_clans.set("players", Value::array_of({good.get_array("players")[0], good.get_array("players")[1]}));
  Value mission = good;
  mission.set("mode", "mission1");
  mission.set("players", two_clans.get("players"));
  // The oversized row is all zeros and packs very small, so the length of the received bytes gives
  // no warning; the limit has to apply to the inflated size.
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"not gzip", {1, 2, 3, 4, 5}},
      {"gzip of nothing we know", Gzip::compress({9, 9, 9})},
      {"not a dictionary", payload_of(Value::array_of({1, 2}))},
      {"inflates beyond the cap", Gzip::compress(std::vector<uint8_t>(SaveGame::MAX_PAYLOAD + 1024, 0))},
      {"seed as text", changed("seed", "12")},
      {"players not a list", changed("players", Value(5))},
      {"clans differ from the slots", payload_of(two_clans)},
      {"not a skirmish", payload_of(mission)},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    lines_.clear();
    EXPECT_FALSE(s.net_rebuild(bytes, 1));
    frame();
    EXPECT_EQ(shown(), before);
    EXPECT_FALSE(scene_gone_);
    EXPECT_TRUE(logged("resync refused, the match goes on")) << (lines_.empty() ? "" : lines_[0]);
  }
  EXPECT_EQ(s.net_setup, three_clans());
}

TEST_F(NetRebuild, EveryMachineKeepsItsOwnCameraAndSeenCells) {
  Session& s = running();
  Match* before = shown();
  // The host's record carries the host's view; this machine looks elsewhere.
  Value record = SaveGame::capture(*before);
  record.set("camera", Value::array_of({Value(Vec2(100.0, 100.0)), Value(1.2)}));
  record.set("fog", Value(Bytes{7, 7, 7}));
  before->cam.snap_to(Vec2(900.0, 700.0));
  // Read back instead of written as 900, 700, so the comparison holds even if snap_to places the
  // camera elsewhere.
  const Vec2 mine = before->cam.pos;
  before->view_zoom = 0.6;
  auto* fog = dynamic_cast<FakeFog*>(before->fog.get());
  ASSERT_NE(fog, nullptr);
  // In the fake, mine is what this machine has seen and given is what a new fog receives. The
  // record holds 7, 7, 7, so finding 4, 5, 6 afterwards proves whose cells were used.
  fog->mine = Value(Bytes{4, 5, 6});

  ASSERT_TRUE(s.net_rebuild(payload_of(record), 4));
  EXPECT_FALSE(scene_gone_);  // freed at the end of the frame, not inside the call
  frame();
  Match* after = shown();
  ASSERT_NE(after, before);
  EXPECT_EQ(after->net_epoch, 4);
  EXPECT_EQ(after->cam.pos, mine);
  EXPECT_EQ(after->view_zoom, 0.6);
  auto* new_fog = dynamic_cast<FakeFog*>(after->fog.get());
  ASSERT_NE(new_fog, nullptr);
  EXPECT_EQ(new_fog->given, Value(Bytes{4, 5, 6}));
  // The state of the game itself does come from the record; only the view stays local.
  EXPECT_EQ(after->time, record.get_real("time"));
  EXPECT_EQ(after->players.size(), 3u);
  EXPECT_EQ(s.net_setup, three_clans());
  EXPECT_EQ(s.mode, "net");
}

TEST_F(NetRebuild, AClanHandedToTheComputerStaysSoAfterAResync) {
  Session& s = running();
  present_ = {};  // the player of clan 1 has left
  Match* before = shown();
  // Both calls are needed: add_ai puts a computer player into the running match, and
  // hand_to_computer changes the set-up, which the rebuilt match must agree with.
  before->add_ai(1);
  s.hand_to_computer(1);
  EXPECT_FALSE(s.net_setup.get_array("slots")[1].get_bool("human", true));
  ASSERT_TRUE(s.net_rebuild(SaveGame::resync_payload(*before), 1));
  frame();
  Match* after = shown();
  ASSERT_NE(after, before);
  EXPECT_EQ(after->humans, (std::vector<int>{0}));
  bool played = false;
  // Clan 2 has a computer player anyway, so it is not enough that the list is filled; clan 1 must
  // be in it.
  for (const auto& ai : after->ais) played = played || ai->player() == 1;
  EXPECT_TRUE(played);
  // The new lockstep waits for nobody who left: the match runs on.
  const double t = after->time;
  // If the new lockstep still waited for clan 1, these ticks would leave the time where it was.
  for (int i = 0; i < 10; ++i) after->_tick(DT);
  EXPECT_GT(after->time, t);
}

}  // namespace
}  // namespace ewt
