// The save slot: reading and checking records, the corruption table,
// capture and restore of units, buildings and clans, the ordered writer with
// failing and slow file layers, the resync payload, and continuing a saved
// match in this process and in fresh ones.
#include "sim/save/save_game.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ai/ai_player.h"
#include "ai/computer_hooks.h"
#include "core/gzip.h"
#include "core/text_codec.h"
#include "core/user_files.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/match.h"
#include "sim/match_test_util.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {
namespace {

using testing_util::buildings_of;
using testing_util::units_of;

// One simulation step. Tick counts in these tests are seconds times 60, so 150 * 60 ticks are 150
// s of play.
constexpr double DT = 1.0 / 60.0;
const double INF = std::numeric_limits<double>::infinity();

// The save slot with the real computer players and camps, whose memory a
// save keeps.
MatchHooks slot_hooks() {
  // install receives the hooks that computer_hooks has already filled in, so one MatchHooks
  // carries both the computer players and the saving.
  MatchHooks h = computer_hooks();
  SaveGame::install(h);
  return h;
}

// The empty Value stands where a saved record would go, which makes this a new match. opponents
// counts the computer clans that play beside clan 0.
std::unique_ptr<Match> new_skirmish(int64_t seed, int opponents) {
  auto m = std::make_unique<Match>();
  m->setup("skirmish", seed, "medium", Value(), opponents, SetupChoices(), slot_hooks());
  return m;
}

// A match rebuilt from a record, as Continue does.
std::unique_ptr<Match> rebuild(const Value& rec) {
  auto m = std::make_unique<Match>();
  // The 1 does not limit the clans when a record is given: a save with two opponents comes back
  // through here with both of its computer players.
  m->setup(rec.get_string("mode", "skirmish"), rec.get_int("seed", 0), rec.get_string("ai_level", "medium"), rec, 1,
           SetupChoices(), slot_hooks());
  return m;
}

// Every tick is followed by end_frame, so entities that died in a tick are settled before the next
// one starts.
void run(Match& m, int ticks) {
  for (int i = 0; i < ticks; ++i) {
    m._tick(DT);
    m.end_frame();
  }
}

// Sends every clan's units at the next clan's castle now and then, so the
// armies move and meet.
void run_scripted(Match& m, int ticks) {
  const int clans = static_cast<int>(m.players.size());
  for (int i = 0; i < ticks; ++i) {
    // The number of the tick about to run, taken from the match clock and not from i, so a rebuilt
    // match gives its orders at the same moments as its twin. At 10.0 s this is 601, and 601 % 600
    // == 1 sends the orders. Rounding absorbs the drift from adding up 1/60.
    const int64_t t = static_cast<int64_t>(std::llround(m.time * 60.0)) + 1;
    if (t % 600 == 1) {
      for (int p = 0; p < clans; ++p) {
        std::vector<EntityId> ids;
        // Pawns are left out, so they keep to their work while the rest marches.
        for (Unit* u : units_of(m, p)) {
          if (!u->is_pawn()) ids.push_back(u->id);
        }
        // The targets form a ring: with four clans, 0 goes for 1, 1 for 2, 2 for 3 and 3 for 0. A
        // clan whose neighbour has no castle left gets no order.
        for (Building* b : buildings_of(m, (p + 1) % clans, "castle")) {
          Value c = Command::with_ids("amove", p, ids);
          c.set("pos", Value(b->door() + Vec2(0.0, 120.0)));
          m.issue_command(c);
        }
      }
    }
    m._tick(DT);
    m.end_frame();
  }
}

// Returns a reference into rec itself, so what a test assigns through it lands in the record.
Value& entry(Value& rec, const char* key) { return rec.dict_mut().slot(key); }
// The index is not checked here. The corruption table first asserts that its lists are long enough
// for the indexes it uses.
Value& record_at(Value& rec, const char* key, size_t i) { return entry(rec, key).array_mut()[i]; }

// The first index in a list whose record has this value under key.
size_t find_record(const Value& rec, const char* list, const char* key, const Value& want) {
  // When nothing matches, the result is the list's size. Callers must compare it with the size
  // before they use it as an index.
  const Array& a = rec.get_array(list);
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].get(key) == want) return i;
  }
  return a.size();
}

// A free 2x2 site near clan p's castle.
Cell free_site(const Match& m, int p) {
  // Looks through widening rows at larger y than the castle's cell, from 4 to 19 cells away; the
  // first row tries dx from -4 to 4. If nothing fits, the castle's own cell comes back, so callers
  // check that the building was really made.
  const Cell start = m.map.base_cells[static_cast<size_t>(p)];
  for (int r = 4; r < 20; ++r) {
    for (int dx = -r; dx <= r; ++dx) {
      const Cell c = start + Cell(dx, r);
      if (m.map.can_place(c, Cell(2, 2))) return c;
    }
  }
  return start;
}

// Tallies of living entities, compared as a whole to see whether two matches hold the same numbers
// of things.
struct Counts {
  size_t units = 0, buildings = 0, fields = 0, resources = 0;
  bool operator==(const Counts&) const = default;
};
Counts counts(const Match& m) {
  Counts c;
  for (auto item : m.entities) {
    const Entity* e = item.value.get();
    // Empty slots and entities already dead but still listed are left out, so the tally does not
    // depend on when the dead are cleared away.
    if (e == nullptr || e->dead) continue;
    if (e->is_unit()) c.units += 1;
    if (e->is_resource()) c.resources += 1;
    if (e->is_building()) {
      // Farms are counted apart from other buildings. A building without a definition counts as a
      // plain building.
      const auto* b = static_cast<const Building*>(e);
      (b->def != nullptr && b->def->farm ? c.fields : c.buildings) += 1;
    }
  }
  return c;
}

// Reads raw bytes, so that two versions of a save can be compared exactly. A file that cannot be
// opened gives the same empty string as an empty file, so a test that relies on the content must
// check that it is not empty.
std::string read_file(const std::string& path) {
  std::string out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  char buf[65536];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  std::fclose(f);
  return out;
}

// Gives each test a fresh temporary folder for its saves and a shared writer on its normal file
// layer. The writer outlives a single test, so TearDown has to leave nothing queued and no test
// layer installed.
class SaveSlot : public ::testing::Test {
 protected:
  void SetUp() override {
    // This is static and keeps its value from one test to the next, so it is set again before each
    // of them.
    Defs::LOCAL = 0;
    // mkdtemp replaces the six X characters in place, so the name must be a writable array and not
    // a string literal.
    char tmpl[] = "/tmp/ewt_save_test_XXXXXX";
    const char* made = mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    UserFiles::set_folder_for_tests(dir_);
    SaveWriter::shared().set_files(nullptr);
  }
  void TearDown() override {
    // Queued jobs must end first. Otherwise the worker could still be writing into the folder
    // while it is being deleted, or using a test's file layer.
    SaveWriter::shared().wait_idle();
    SaveWriter::shared().set_files(nullptr);
    UserFiles::set_folder_for_tests("");
    // With an error code remove_all reports trouble here instead of throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  bool on_disk(const std::string& name) const { return std::filesystem::exists(path(name)); }
  // Puts text into the slot unchecked, so that damaged saves can be placed there. A failed ASSERT
  // leaves only this helper; the calling test goes on.
  void put_text(const std::string& text) {
    std::string reason;
    ASSERT_TRUE(UserFiles::write_text(SaveGame::FILE_NAME, text, reason)) << reason;
  }
  std::string dir_;
};

// ---------------------------------------------------------------- reading

TEST_F(SaveSlot, ReadTable) {
  auto m = new_skirmish(7, 1);
  const Value base = SaveGame::capture(*m);
  // Each change is made to a copy of base, so a case differs from a good save in one respect and
  // does not affect the next case.
  auto with = [&](const std::function<void(Value&)>& change) {
    Value v = base;
    change(v);
    return SaveWriter::text_of(v);
  };
  std::string nested = "1";
  // Wraps the 1 in 20 lists, one inside the other, for the "too deep" case.
  for (int i = 0; i < 20; ++i) nested = "[" + nested + "]";
  const std::string good = SaveWriter::text_of(base);

  struct Case {
    const char* name;
    std::optional<std::string> text;  // none: no file at all
    bool usable;
  };
  // "Oversize" is the good text followed by MAX_FILE spaces, so its length is the one thing wrong
  // with it. "Too deep" cuts the good text at its last brace and adds one more key. The version
  // must be an integer of at least 2: 3.0 and "3" are refused, while the newer 4 is accepted.
  const std::vector<Case> cases = {
      {"no file", std::nullopt, false},
      {"garbage", std::string("\x01\xff not a save {{"), false},
      {"an array", std::string("[1, 2, 3]"), false},
      {"truncated", good.substr(0, good.size() / 2), false},
      {"version 1", with([](Value& v) { v.set("version", Value(1)); }), false},
      {"no version", with([](Value& v) { v.erase("version"); }), false},
      {"version as text", with([](Value& v) { v.set("version", Value("3")); }), false},
      {"version as real", with([](Value& v) { v.set("version", Value(3.0)); }), false},
      {"another map generator", with([](Value& v) { v.set("map_gen", Value(SaveGame::MAP_GENERATOR + 1)); }), false},
      {"too deep", good.substr(0, good.rfind('}')) + ", \"deep\": " + nested + "}\n", false},
      {"oversize", good + std::string(SaveGame::MAX_FILE, ' '), false},
      {"short clan list", with([](Value& v) { entry(v, "players").array_mut().pop_back(); }), false},
      {"unknown mode", with([](Value& v) { v.set("mode", Value("title")); }), false},
      {"version 2", with([](Value& v) { v.set("version", Value(2)); }), true},
      {"version 3", good, true},
      {"version 4", with([](Value& v) { v.set("version", Value(4)); }), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the case before left behind, without which "no file" would find the previous
    // save.
    SaveGame::delete_save(false);
    if (c.text) put_text(*c.text);
    // exists tells only that a file is there; garbage counts too. Whether it can be used is read's
    // answer.
    EXPECT_EQ(SaveGame::exists(), c.text.has_value());
    const Value got = SaveGame::read();
    // A refused save comes back as an empty Value, so the size is the test for success.
    EXPECT_EQ(got.size() > 0, c.usable);
    if (c.usable) {
      // Accepted records read back exactly as written, newer ones too.
      Value want;
      std::string reason;
      ASSERT_TRUE(TextCodec::decode(*c.text, want, reason)) << reason;
      EXPECT_EQ(got, want);
    }
  }
}

TEST_F(SaveSlot, VersionTwoHousesOfTheLocalClanMakePeasants) {
  auto m = new_skirmish(11, 1);
  Building* mine = m->spawn_building(0, "house", free_site(*m, 0), true);
  Building* theirs = m->spawn_building(1, "house", free_site(*m, 1), true);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  // Switched off in the live match, so a restored house that has it on can owe it only to the rule
  // for version 2.
  mine->auto_pawns = false;
  Value rec = SaveGame::capture(*m);
  // Without the key in any building the restore has to fall back on the version number, which is
  // then the sole difference between the two cases.
  for (Value& b : entry(rec, "buildings").array_mut()) b.erase("auto");

  struct Case {
    int64_t version;
    bool mine_auto;
  };
  for (const Case c : {Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(c.version);
    rec.set("version", Value(c.version));
    const Value read_back = SaveGame::parse(SaveWriter::text_of(rec));
    ASSERT_GT(read_back.size(), 0u);
    auto r = rebuild(read_back);
    // Entities keep their ids through a save, so the ids from the live match find their restored
    // counterparts.
    auto* a = static_cast<Building*>(r->get_entity(mine->id));
    auto* b = static_cast<Building*>(r->get_entity(theirs->id));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->auto_pawns, c.mine_auto);
    // The other clan's house stays off under both versions; the version 2 rule is for the local
    // clan alone.
    EXPECT_FALSE(b->auto_pawns);
  }
}

TEST(SaveDescribe, Table) {
  struct Case {
    Value data;
    const char* want;
  };
  // Seconds are cut, not rounded: 754.9 becomes 754, which is 12 * 60 + 34. Minutes do not roll
  // over into hours, so 7205 s reads 120:05. Without a count there is 1 opponent, and a time that
  // is absent, NaN or negative reads 0:00.
  const std::vector<Case> cases = {
      {Value::dict_of({{"mode", "skirmish"}, {"ai_level", "medium"}, {"ai_count", 3}, {"time", 754.9}}),
       "Skirmish, Medium vs 3 (12:34)"},
      {Value::dict_of({{"mode", "mission1"}, {"time", 59.9}}), "Rerav or Urirarozu (0:59)"},
      {Value::dict_of({{"mode", "skirmish"}, {"ai_level", "hard"}}), "Skirmish, Hard vs 1 (0:00)"},
      {Value::dict_of({{"mode", "skirmish"}, {"ai_level", "easy"}, {"ai_count", 7}, {"time", 7205}}),
       "Skirmish, Easy vs 7 (120:05)"},
      {Value::dict_of({{"mode", "skirmish"}, {"ai_level", "easy"}, {"time", std::nan("")}}),
       "Skirmish, Easy vs 1 (0:00)"},
      {Value::dict_of({{"mode", "mission1"}, {"time", -30.0}}), "Rerav or Urirarozu (0:00)"},
  };
  for (const Case& c : cases) EXPECT_EQ(SaveGame::describe(c.data), c.want);
}

TEST_F(SaveSlot, EveryKindOfValueSurvivesTheFileAndThePayload) {
  auto m = new_skirmish(5, 1);
  Value rec = SaveGame::capture(*m);
  Bytes blob(30 * 1024);
  // i * 131 runs through all 256 byte values before it repeats, and the shifted index changes the
  // pattern from block to block. Byte 128 is 0x80 ^ 1 = 0x81.
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>((i * 131u) ^ (i >> 7));
  // Pairs that a careless text form would merge stand side by side: 1 and 1.0, a point and a cell,
  // an empty list and an empty record. The integer limits do not fit exactly into a double, at
  // least not the upper one.
  Value odd;
  odd.set("max", Value(std::numeric_limits<int64_t>::max()));
  odd.set("min", Value(std::numeric_limits<int64_t>::min()));
  odd.set("tenth", Value(0.1));
  odd.set("minus zero", Value(-0.0));
  odd.set("inf", Value(INF));
  odd.set("-inf", Value(-INF));
  odd.set("nan", Value(std::nan("")));
  odd.set("one", Value(1));
  odd.set("one real", Value(1.0));
  odd.set("point", Value(Vec2(3.0, 4.0)));
  odd.set("cell", Value(Cell(3, 4)));
  odd.set("empty list", Value(Array()));
  odd.set("empty record", Value(Dict()));
  odd.set("nested", Value::array_of({Value::array_of({Value::dict_of({{"z", 1}, {"a", 2}})})}));
  odd.set("text", Value("Grünwald — 城 🐑"));
  odd.set("bytes", Value(blob));
  // The odd values travel under the story key of a real record, so they pass through the same
  // checks as a save from play.
  rec.set("story", odd);

  ASSERT_TRUE(SaveWriter::shared().write(dir_, SaveGame::FILE_NAME, rec).ok);
  const Value from_file = SaveGame::read();
  // The record holds a NaN, so this can hold only because Value counts two NaNs as equal, unlike
  // plain doubles.
  EXPECT_EQ(from_file, rec);
  // Keys keep the order in which they were set. Sorting them would put another key first.
  EXPECT_EQ(from_file.get("story").dict().key_at(0), "max");

  Value from_payload;
  std::string reason;
  ASSERT_TRUE(SaveGame::decode_payload(SaveGame::encode_payload(rec), from_payload, reason)) << reason;
  EXPECT_EQ(from_payload, rec);
}

// ---------------------------------------------------------------- corruption

TEST_F(SaveSlot, CorruptionTable) {
  auto m = new_skirmish(21, 2);
  run(*m, 60);
  const Value base = SaveGame::capture(*m);
  const size_t n_res = base.get_array("resources").size();
  const size_t n_bld = base.get_array("buildings").size();
  const size_t n_units = base.get_array("units").size();
  ASSERT_GT(n_res, 3u);
  ASSERT_GT(n_bld, 1u);
  ASSERT_GT(n_units, 3u);
  // The "duplicate id" case gives this id to a unit as well; one of the two records must then be
  // left out.
  const EntityId building_id = base.get_array("buildings")[0].get_int("id");
  // The highest id in the record. Whatever happens to next_id, new entities must be numbered above
  // it.
  EntityId largest = 0;
  for (const char* list : {"resources", "buildings", "units"}) {
    for (const Value& r : base.get_array(list)) largest = std::max(largest, r.get_int("id"));
  }

  // One kind of damage and its expected outcome. dropped counts records left out, lost counts
  // entities that are gone. They differ when the dropped record is not an entity, or when a whole
  // list is unreadable and so nothing in it is counted as dropped.
  struct Case {
    const char* name;
    std::function<void(Value&)> change;
    int dropped;  // records the restore leaves out; -1: the whole record is refused
    std::function<void(const Match&)> check;
    int lost = -1;  // entities missing afterwards, when not `dropped`
  };
  // Three outcomes are covered. Damage to the seed, the clan list or the size limits refuses the
  // whole record. An entity with a bad place, kind, owner or id is left out alone. A bad value in
  // a lesser field, such as the time or the zoom, falls back to a default.
  const std::vector<Case> cases = {
      {"removed seed", [](Value& v) { v.erase("seed"); }, -1, nullptr},
      {"removed players", [](Value& v) { v.erase("players"); }, -1, nullptr},
      {"players not a list", [](Value& v) { v.set("players", Value(5)); }, -1, nullptr},
      {"a clan not a record", [](Value& v) { entry(v, "players").array_mut()[1] = Value("x"); }, -1, nullptr},
      {"short players", [](Value& v) { entry(v, "players").array_mut().pop_back(); }, -1, nullptr},
      {"clan count raised", [](Value& v) { v.set("ai_count", Value(5)); }, -1, nullptr},
      {"seed as text", [](Value& v) { v.set("seed", Value("21")); }, -1, nullptr},
      {"huge unit list",
       [](Value& v) {
         // One more record than allowed. They are empty records, so it is the number that gets the
         // save refused before anything in them matters.
         Array many(SaveGame::MAX_RECORDS + 1, Value(Dict()));
         v.set("units", Value(std::move(many)));
       },
       -1, nullptr},
      {"removed time", [](Value& v) { v.erase("time"); }, 0, [](const Match& r) { EXPECT_EQ(r.time, 0.0); }},
      {"time NaN", [](Value& v) { v.set("time", Value(std::nan(""))); }, 0,
       [](const Match& r) { EXPECT_EQ(r.time, 0.0); }},
      {"unit position as a cell", [](Value& v) { record_at(v, "units", 0).set("pos", Value(Cell(3, 3))); }, 1,
       nullptr},
      {"unit off the map", [](Value& v) { record_at(v, "units", 1).set("pos", Value(Vec2(-5 * 64.0, 9999 * 64.0))); },
       1, nullptr},
      {"unit of an unknown kind", [](Value& v) { record_at(v, "units", 0).set("kind", Value("dragon")); }, 1, nullptr},
      {"unit of no clan", [](Value& v) { record_at(v, "units", 0).set("owner", Value(42)); }, 1, nullptr},
      {"unit hp NaN reads as full health",
       [](Value& v) { record_at(v, "units", 0).set("hp", Value(std::nan(""))); }, 0,
       [&](const Match& r) {
         const auto* u = static_cast<const Unit*>(r.get_entity(base.get_array("units")[0].get_int("id")));
         ASSERT_NE(u, nullptr);
         EXPECT_EQ(u->hp, u->max_hp);
       }},
      {"unit hp below zero", [](Value& v) { record_at(v, "units", 2).set("hp", Value(-5.0)); }, 1, nullptr},
      {"unit rank as text",
       [](Value& v) {
         // Both values are unusable in different ways, text for a number and a negative count. The
         // unit stays and both read as 0.
         record_at(v, "units", 0).set("rank", Value("three"));
         record_at(v, "units", 0).set("xp", Value(-7));
       },
       0,
       [&](const Match& r) {
         const auto* u = static_cast<const Unit*>(r.get_entity(base.get_array("units")[0].get_int("id")));
         ASSERT_NE(u, nullptr);
         EXPECT_EQ(u->rank, 0);
         EXPECT_EQ(u->xp, 0);
       }},
      {"building cell (-5, 9999)", [](Value& v) { record_at(v, "buildings", 0).set("cell", Value(Cell(-5, 9999))); },
       1, nullptr},
      {"building cell as a point", [](Value& v) { record_at(v, "buildings", 1).set("cell", Value(Vec2(1.0, 1.0))); },
       1, nullptr},
      {"building queue of junk",
       [](Value& v) {
         // Neither queue item is usable: a bare number, and a record whose time is text. The
         // building itself stays, with an empty queue and its health of 1e300 capped at the
         // maximum.
         record_at(v, "buildings", 0).set("queue", Value::array_of({Value(3), Value::dict_of({{"time", "x"}})}));
         record_at(v, "buildings", 0).set("hp", Value(1e300));
       },
       0,
       [&](const Match& r) {
         const auto* b = static_cast<const Building*>(r.get_entity(building_id));
         ASSERT_NE(b, nullptr);
         EXPECT_TRUE(b->queue.empty());
         EXPECT_EQ(b->hp, b->max_hp);
       }},
      {"resource cell (-5, 9999)", [](Value& v) { record_at(v, "resources", 0).set("cell", Value(Cell(-5, 9999))); },
       1, nullptr},
      {"resource of an unknown type", [](Value& v) { record_at(v, "resources", 2).set("type", Value("ore")); }, 1,
       nullptr},
      {"entity record not a record", [](Value& v) { entry(v, "resources").array_mut()[0] = Value(17); }, 1, nullptr},
      {"duplicate id",
       [&](Value& v) { record_at(v, "units", 0).set("id", Value(building_id)); }, 1, nullptr},
      {"id beyond the limit", [](Value& v) { record_at(v, "units", 0).set("id", Value(int64_t{1} << 62)); }, 1,
       nullptr},
      {"low next_id",
       [](Value& v) { v.set("next_id", Value(2)); }, 0,
       [&](const Match& r) { EXPECT_GE(r.next_id, largest); }},
      {"next_id as text", [](Value& v) { v.set("next_id", Value("many")); }, 0,
       [&](const Match& r) { EXPECT_GE(r.next_id, largest); }},
      {"zoom 0", [](Value& v) { v.set("camera", Value::array_of({Value(Vec2(100.0, 100.0)), Value(0.0)})); }, 0,
       [](const Match& r) {
         // The zoom falls back to 0.8 while the position beside it is kept, so the two are judged
         // separately.
         EXPECT_EQ(r.view_zoom, 0.8);
         EXPECT_EQ(r.cam.pos, Vec2(100.0, 100.0));
       }},
      {"zoom NaN, position NaN",
       [](Value& v) { v.set("camera", Value::array_of({Value(Vec2(std::nan(""), 1.0)), Value(std::nan(""))})); }, 0,
       [](const Match& r) {
         EXPECT_EQ(r.view_zoom, 0.8);
         EXPECT_TRUE(r.cam.pos.is_finite());
       }},
      {"camera far off the map", [](Value& v) { v.set("camera", Value::array_of({Value(Vec2(-1e9, 1e9)), Value(1.2)})); },
       0,
       [](const Match& r) {
         // The position is clamped on each axis: x from -1e9 to 0, y from 1e9 to the map's height.
         // The valid zoom of 1.2 stays.
         EXPECT_EQ(r.view_zoom, 1.2);
         EXPECT_EQ(r.cam.pos, Vec2(0.0, r.map.world_size().y));
       }},
      {"camera not a list", [](Value& v) { v.set("camera", Value("left")); }, 0, nullptr},
      {"regrow off the map",
       [](Value& v) {
         // One entry off the map and one on it. The first counts as dropped, but no entity is lost
         // with it, hence the trailing 0 in this case.
         entry(v, "regrow").push(Value::dict_of({{"t", 5.0}, {"cell", Cell(-5, 9999)}, {"type", "tree"}}));
         entry(v, "regrow").push(Value::dict_of({{"t", 5.0}, {"cell", Cell(2, 2)}, {"type", "tree"}}));
       },
       1, [](const Match& r) { EXPECT_EQ(r._regrow.size(), 1u); }, 0},
      {"horde not a record", [](Value& v) { v.set("horde", Value(3)); }, 0, nullptr},
      {"lists of the wrong type read as empty", [](Value& v) { v.set("units", Value("none")); }, 0, nullptr,
       static_cast<int>(n_units)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value rec = base;
    c.change(rec);
    // The same damaged record goes through the file's text and through the network payload. Both
    // ways must refuse it, or both must accept it with the same result.
    const Value parsed = SaveGame::parse(SaveWriter::text_of(rec));
    Value via_payload;
    std::string reason;
    const bool payload_ok = SaveGame::decode_payload(SaveGame::encode_payload(rec), via_payload, reason);
    if (c.dropped < 0) {
      EXPECT_EQ(parsed.size(), 0u);
      EXPECT_FALSE(payload_ok);
      EXPECT_FALSE(reason.empty());
      // Handed to a match anyway, the record changes nothing.
      Match fresh;
      // A sound match built from the undamaged base. Its tally before and after shows that restore
      // refuses a bad record before it touches any entity.
      fresh.setup("skirmish", 21, "medium", base, 2, SetupChoices(), MatchHooks());
      const Counts before = counts(fresh);
      std::string why;
      EXPECT_FALSE(SaveGame::restore(fresh, rec, &why));
      EXPECT_FALSE(why.empty());
      EXPECT_EQ(counts(fresh), before);
      continue;
    }
    ASSERT_GT(parsed.size(), 0u);
    ASSERT_TRUE(payload_ok) << reason;
    EXPECT_EQ(via_payload, parsed);
    // Set up from the record without the restore hook, then restored by
    // hand to see the count of dropped records.
    Match target;
    target.setup("skirmish", 21, "medium", parsed, 2, SetupChoices(), MatchHooks());
    // Starts at -1, a count no accepted case expects, so a restore that does not report its number
    // fails the comparison.
    int dropped = -1;
    ASSERT_TRUE(SaveGame::restore(target, parsed, &reason, &dropped)) << reason;
    EXPECT_EQ(dropped, c.dropped);
    const Counts got = counts(target);
    // With one dropped unit the total is one less than the three lists held. The base tally of
    // buildings includes the farms, so fields are added in here.
    EXPECT_EQ(got.units + got.buildings + got.fields + got.resources,
              n_res + n_bld + n_units - static_cast<size_t>(c.lost >= 0 ? c.lost : c.dropped));
    // Ids keep coming after every id in play.
    for (EntityId id : target.entities.ids()) EXPECT_LE(id, target.next_id);
    // With next_id lowered to 2 in the record, this pawn would take an id already in play unless
    // the restore raises the counter.
    Unit* fresh_unit = target.spawn_unit(0, "pawn", target.map.cell_center(target.map.base_cells[0]));
    ASSERT_NE(fresh_unit, nullptr);
    EXPECT_GT(fresh_unit->id, largest);
    if (c.check) c.check(target);
    run(target, 30);  // and it plays on
  }
}

// ---------------------------------------------------------------- what a restore keeps

TEST_F(SaveSlot, HurtRankThreeUnitKeepsItsHealth) {
  auto m = new_skirmish(3, 1);
  const Vec2 at = m->map.cell_center(m->map.base_cells[0]) + Vec2(0.0, 220.0);
  Unit* vet = m->spawn_unit(0, "warrior", at);
  ASSERT_NE(vet, nullptr);
  // Exactly the experience that rank 3 asks for, given in one go, lifts the unit over all the
  // ranks below.
  vet->add_xp(Defs::RANK_XP[3]);
  ASSERT_EQ(vet->rank, 3);
  // Set after the promotion, so no change of health that comes with a new rank can alter the 30.
  vet->hp = 30.0;
  Unit* fresh = m->spawn_unit(0, "warrior", at + Vec2(40.0, 0.0));
  ASSERT_NE(fresh, nullptr);
  fresh->hp = 1000.0;  // more than any rank allows: capped on the way back

  auto r = rebuild(SaveGame::parse(SaveWriter::text_of(SaveGame::capture(*m))));
  auto* back = static_cast<Unit*>(r->get_entity(vet->id));
  auto* capped = static_cast<Unit*>(r->get_entity(fresh->id));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(capped, nullptr);
  EXPECT_EQ(back->rank, 3);
  EXPECT_EQ(back->hp, 30.0);
  EXPECT_DOUBLE_EQ(back->max_hp, vet->max_hp);
  // Rank adds to the maximum, so it must be worked out anew and not taken from the definition. The
  // unranked warrior below goes back to exactly the definition's value.
  EXPECT_GT(back->max_hp, static_cast<double>(back->def->hp));
  EXPECT_EQ(capped->hp, capped->max_hp);
  EXPECT_EQ(capped->max_hp, static_cast<double>(capped->def->hp));
}

// A pawn on its way to training may carry a payment already made. The save returns it to the
// clan's stock, or the resources would vanish on loading.
TEST_F(SaveSlot, PrepaidTrainingIsGivenBackInTheSave) {
  auto m = new_skirmish(3, 1);
  Unit* walker = units_of(*m, 0, "pawn").front();
  // Set by hand, without taking it from the clan's stock, so the expected saved amounts are simply
  // the current ones plus 30 food and 15 gold.
  walker->train_paid = ResourceBundle{{"food", 30}, {"gold", 15}};
  const int64_t food = m->players[0].res.get("food");
  const int64_t gold = m->players[0].res.get("gold");
  const Value rec = SaveGame::capture(*m);
  // The live match is not touched; the saved clan holds the payment.
  EXPECT_EQ(m->players[0].res.get("food"), food);
  EXPECT_EQ(walker->train_paid.get("food"), 30);
  const Value& saved_res = rec.get_array("players")[0].get("res");
  EXPECT_EQ(saved_res.get_int("food"), food + 30);
  EXPECT_EQ(saved_res.get_int("gold"), gold + 15);
  auto r = rebuild(rec);
  EXPECT_EQ(r->players[0].res.get("food"), food + 30);
  // The refund goes to the walker's own clan; the other clan's stock is unchanged.
  EXPECT_EQ(r->players[1].res, m->players[1].res);
}

TEST_F(SaveSlot, CaptureSharesNothingWithTheMatch) {
  auto m = new_skirmish(3, 1);
  Building* castle = buildings_of(*m, 0, "castle").front();
  castle->queue.push_back(QueueEntry{"pawn", "", 5.0, 10.0});
  const Value rec = SaveGame::capture(*m);
  // The match is changed after the capture. If the record merely pointed at the match's lists, the
  // cleared queue and the 1 wood would show up in it. The writer works in the background while
  // play goes on, so this independence matters.
  castle->queue.clear();
  m->players[0].res.set("wood", 1);
  const size_t i = find_record(rec, "buildings", "id", Value(castle->id));
  ASSERT_LT(i, rec.get_array("buildings").size());
  EXPECT_EQ(rec.get_array("buildings")[i].get_array("queue").size(), 1u);
  EXPECT_NE(rec.get_array("players")[0].get("res").get_int("wood"), 1);
}

TEST_F(SaveSlot, InfiniteTimersAndEveryEntityFieldComeBack) {
  auto m = new_skirmish(9, 1);
  m->horde->next_raid = INF;
  Building* castle = buildings_of(*m, 0, "castle").front();
  castle->queue.push_back(QueueEntry{"pawn", "", 5.0, 10.0});
  // These numbers differ from a fresh castle's, so a field left out of the save shows up.
  // Fractions such as 456.25 are exact in binary, which allows plain equality after the trip
  // through text.
  castle->pawn_orders = 2;
  castle->rally = Vec2(123.5, 456.25);
  castle->wet_t = 12.5;
  castle->set_flipped(true);
  // Below the maximum, so a castle restored at full health would be noticed.
  castle->hp = castle->max_hp - 7.0;
  Unit* rider = m->spawn_unit(0, "lancer", castle->door() + Vec2(0.0, 150.0));
  ASSERT_NE(rider, nullptr);
  rider->mount();
  // Set after mount(), so nothing that mounting does to the horse can replace the value.
  rider->horse_hp = 33.0;
  rider->parked = true;
  rider->guard_pos = Vec2(77.0, 88.0);
  m->_regrow.push_back(RegrowEntry{m->time + 40.0, Cell(5, 6), "sheep", -1});
  m->cam.snap_to(Vec2(900.0, 700.0));
  m->view_zoom = 1.25;

  auto r = rebuild(SaveGame::parse(SaveWriter::text_of(SaveGame::capture(*m))));
  EXPECT_TRUE(std::isinf(r->horde->next_raid));
  auto* c = static_cast<Building*>(r->get_entity(castle->id));
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->queue.size(), 1u);
  EXPECT_EQ(c->queue[0].result, "pawn");
  EXPECT_EQ(c->queue[0].time, 5.0);
  EXPECT_EQ(c->pawn_orders, 2);
  EXPECT_EQ(c->rally, Vec2(123.5, 456.25));
  EXPECT_EQ(c->wet_t, 12.5);
  EXPECT_TRUE(c->flipped);
  EXPECT_EQ(c->hp, castle->hp);
  auto* u = static_cast<Unit*>(r->get_entity(rider->id));
  ASSERT_NE(u, nullptr);
  EXPECT_TRUE(u->mounted);
  EXPECT_EQ(u->horse_hp, 33.0);
  EXPECT_TRUE(u->parked);
  EXPECT_EQ(u->guard_pos, Vec2(77.0, 88.0));
  EXPECT_EQ(u->speed, rider->speed);
  // The list can hold more than the entry added above, so its length is compared with the live
  // match and the new entry is looked for at the end.
  ASSERT_EQ(r->_regrow.size(), m->_regrow.size());
  EXPECT_EQ(r->_regrow.back().type, "sheep");
  EXPECT_EQ(r->cam.pos, Vec2(900.0, 700.0));
  EXPECT_EQ(r->view_zoom, 1.25);
  EXPECT_EQ(r->next_id, m->next_id);
}

TEST_F(SaveSlot, GatherersGoBackToWorkAndKeepTheirLoad) {
  auto m = new_skirmish(4, 1);
  // Two seconds of play give the pawns time to take up work by themselves.
  run(*m, 120);
  std::vector<Unit*> cutters;
  for (Unit* u : units_of(*m, 0, "pawn")) {
    if (u->res_kind == "wood" && u->res_target >= 0) cutters.push_back(u);
  }
  if (cutters.size() < 2) {
    // Peasants of the local clan stand parked at the start: send two to the woods.
    for (Unit* u : units_of(*m, 0, "pawn")) {
      ResourceNode* tree = m->nearest_resource("wood", u->pos, 1400.0);
      ASSERT_NE(tree, nullptr);
      u->order_gather(*tree);
      cutters.push_back(u);
      if (cutters.size() == 2) break;
    }
  }
  ASSERT_GE(cutters.size(), 2u);
  // Two different loads, so a restore that mixes up the two units is noticed.
  cutters[0]->cargo = 4;
  cutters[1]->cargo = 6;
  Value rec = SaveGame::capture(*m);
  // The second one's tree is gone by the time the save is loaded.
  const EntityId gone = cutters[1]->res_target;
  Array& res = entry(rec, "resources").array_mut();
  const size_t at = find_record(rec, "resources", "id", Value(gone));
  ASSERT_LT(at, res.size());
  // Removed from the record alone; the live match still has the tree. On loading, the second
  // cutter's target id therefore leads nowhere.
  res.erase(res.begin() + static_cast<std::ptrdiff_t>(at));

  auto r = rebuild(rec);
  auto* a = static_cast<Unit*>(r->get_entity(cutters[0]->id));
  auto* b = static_cast<Unit*>(r->get_entity(cutters[1]->id));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->res_target, cutters[0]->res_target);
  EXPECT_EQ(a->cargo, 4);
  // The cutter whose tree is gone must turn to another tree near where it stands and keep its 6
  // wood. Simply clearing the target would leave it idle with a load in hand.
  EXPECT_NE(b->res_target, gone);
  ASSERT_NE(r->get_entity(b->res_target), nullptr);
  EXPECT_EQ(r->get_entity(b->res_target)->kind, "tree");
  EXPECT_LT(r->get_entity(b->res_target)->pos.distance_to(b->pos), 1200.0);
  EXPECT_EQ(b->cargo, 6);
  EXPECT_EQ(b->res_kind, "wood");
}

TEST_F(SaveSlot, ContinueAfterOneHundredFiftySeconds) {
  auto m = new_skirmish(31337, 1);
  // Long enough for the clans to have built, trained and fought, so the save holds a match well
  // under way.
  run_scripted(*m, 150 * 60);
  const Value rec = SaveGame::capture(*m);
  auto r = rebuild(SaveGame::parse(SaveWriter::text_of(rec)));
  EXPECT_EQ(counts(*r), counts(*m));
  EXPECT_EQ(r->players[0].res, m->players[0].res);
  EXPECT_EQ(r->players[1].res, m->players[1].res);
  // Compared in whole seconds; the stock and the tallies above are compared exactly.
  EXPECT_EQ(static_cast<int64_t>(r->time), static_cast<int64_t>(m->time));
  EXPECT_EQ(r->players[0].pop, m->players[0].pop);
  // The continued match keeps running.
  const double before = r->time;
  run_scripted(*r, 600);
  // 600 ticks of 1/60 s are 10 s. The small tolerance allows for the rounding of the repeated
  // addition.
  EXPECT_NEAR(r->time, before + 10.0, 1e-6);
  EXPECT_FALSE(units_of(*r, 0).empty());
}

TEST_F(SaveSlot, FieldsSheepAndCampsComeBack) {
  auto m = new_skirmish(12, 1);
  Building* field = nullptr;
  for (Building* b : buildings_of(*m, 0)) {
    if (b->def != nullptr && b->def->farm) field = b;
  }
  // If the clan has no farm at the start, a finished one is put down, so the field's values can be
  // tested on either kind of map.
  if (field == nullptr) field = m->spawn_building(0, "farm", free_site(*m, 0), true);
  ASSERT_NE(field, nullptr);
  field->growth = 0.625;
  field->ripe_food = 7;
  field->water_level = 42.5;
  ResourceNode* sheep = nullptr;
  for (auto item : m->sheep_by_id) {
    if (item.value->kind == "sheep") sheep = item.value;
  }
  ASSERT_NE(sheep, nullptr);
  // Butchered first and the amount set afterwards, so butchering cannot change the 3.
  sheep->butcher();
  sheep->amount = 3;
  // Moves the meat away from its home, so that position and home differ and each must be saved for
  // itself.
  sheep->pos += Vec2(10.5, -4.0);
  m->horde->raid_n = 4;
  m->horde->next_raid = 777.5;

  auto r = rebuild(SaveGame::parse(SaveWriter::text_of(SaveGame::capture(*m))));
  auto* f = static_cast<Building*>(r->get_entity(field->id));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->growth, 0.625);
  EXPECT_EQ(f->ripe_food, 7);
  EXPECT_EQ(f->water_level, 42.5);
  auto* s = static_cast<ResourceNode*>(r->get_entity(sheep->id));
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->butchered);
  EXPECT_EQ(s->anim, sheep->anim);
  EXPECT_EQ(s->amount, 3);
  EXPECT_EQ(s->pos, sheep->pos);
  EXPECT_EQ(s->home, sheep->home);
  EXPECT_EQ(r->horde->raid_n, 4);
  EXPECT_EQ(r->horde->next_raid, 777.5);
  // Camps come from the record, not from the map: the same huts and guards.
  ASSERT_FALSE(buildings_of(*m, Defs::GOBLINS).empty());
  // Setting up a new match places camps from the map. If that also happened on loading, the huts
  // would be there twice and the numbers would differ.
  EXPECT_EQ(buildings_of(*r, Defs::GOBLINS).size(), buildings_of(*m, Defs::GOBLINS).size());
  EXPECT_EQ(units_of(*r, Defs::GOBLINS).size(), units_of(*m, Defs::GOBLINS).size());
}

TEST_F(SaveSlot, AReloadedSiteLightsNoFlamesWhileAHurtBuildingBurnsAgain) {
  auto m = new_skirmish(12, 1);
  Building* site = m->spawn_building(0, "house", free_site(*m, 0), false);
  ASSERT_NE(site, nullptr);
  // A building site starts with so little health that a finished building in that state would be
  // on fire. This check makes sure the case is really being tested.
  ASSERT_LT(site->hp, 0.2 * site->max_hp);
  Building* hurt = m->spawn_building(0, "house", free_site(*m, 0), true);
  ASSERT_NE(hurt, nullptr);
  // One point above 30 % of full health, so the hit of 1 lands on it: a maximum of 500 gives 151,
  // then 150. The damage goes through take_damage because setting hp alone lights nothing.
  hurt->hp = hurt->max_hp * 0.3 + 1.0;
  hurt->take_damage(1.0, nullptr);
  ASSERT_EQ(hurt->fires.size(), 2u);

  auto r = rebuild(SaveGame::parse(SaveWriter::text_of(SaveGame::capture(*m))));
  auto* s = static_cast<Building*>(r->get_entity(site->id));
  auto* h = static_cast<Building*>(r->get_entity(hurt->id));
  ASSERT_NE(s, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(s->complete);
  EXPECT_TRUE(s->fires.empty());
  EXPECT_EQ(h->fires.size(), 2u);
}

TEST_F(SaveSlot, ComputerPlayersKeepTheirMemoryAndAnUnsetRally) {
  auto m = new_skirmish(14, 2);
  run(*m, 20 * 60);
  ASSERT_EQ(m->ais.size(), 2u);
  // The match holds its computer players through a base pointer. The cast gives null if the hooks
  // made another kind, which the next line catches.
  auto* ai = dynamic_cast<AiPlayer*>(m->ais[0].get());
  ASSERT_NE(ai, nullptr);
  ai->rally = Vec2(INF, INF);  // no rally point chosen
  const Value first = m->ais[0]->to_value();
  ASSERT_TRUE(first.get("rally").is_point());
  EXPECT_TRUE(std::isinf(first.get_vec2("rally").x));
  const Value rec = SaveGame::capture(*m);
  ASSERT_EQ(rec.get_array("ais").size(), 2u);
  EXPECT_EQ(rec.get_array("ais")[1].get_int("player"), m->ais[1]->player());
  auto r = rebuild(SaveGame::parse(SaveWriter::text_of(rec)));
  ASSERT_EQ(r->ais.size(), 2u);
  // Compares the whole memory of each computer player, in the same order, and not just the rally
  // point changed above.
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(r->ais[i]->to_value(), m->ais[i]->to_value());
  EXPECT_TRUE(std::isinf(r->ais[0]->to_value().get_vec2("rally").x));
}

TEST_F(SaveSlot, FogAndStoryGoThroughTheirInterfaces) {
  struct SeenFog final : FogBase {
    Value given;
    void setup(Match&, const Value& saved) override { given = saved; }
    Value saved_fog() const override { return Value(Bytes{1, 0, 1, 1}); }
  };
  // A story that permits saving and returns a fixed state, which must appear in the record under
  // the story key.
  struct Chapter final : StoryBase {
    std::string step_key() const override { return "move"; }
    bool can_save() const override { return true; }
    Value save_state() const override { return Value::dict_of({{"step", "warriors"}, {"night", false}}); }
  };
  SeenFog* made = nullptr;
  MatchHooks hooks = slot_hooks();
  // made points at the fog built last, while the match owns it. After the second setup it
  // therefore shows what the continued match passed in. It is valid as long as that match lives.
  hooks.make_fog = [&made] {
    auto f = std::make_unique<SeenFog>();
    made = f.get();
    return f;
  };
  Match m;
  m.setup("skirmish", 6, "medium", Value(), 1, SetupChoices(), hooks);
  m.story = std::make_unique<Chapter>();
  const Value rec = SaveGame::capture(m);
  EXPECT_EQ(rec.get("fog"), Value(Bytes{1, 0, 1, 1}));
  EXPECT_EQ(rec.get("story").get_string("step"), "warriors");
  Match again;
  again.setup("skirmish", 6, "medium", SaveGame::parse(SaveWriter::text_of(rec)), 1, SetupChoices(), hooks);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->given, Value(Bytes{1, 0, 1, 1}));
  // A match without a story saves an empty story record.
  auto plain = new_skirmish(6, 1);
  EXPECT_EQ(SaveGame::capture(*plain).get("story"), Value(Dict()));
}

// ---------------------------------------------------------------- the writer

// The disk, with one step made to fail, a slow write, and a count of writes
// running at once.
class TestFiles final : public SaveFileLayer {
 public:
  // The steps of a write in the order they happen. A test picks one to fail.
  enum class Fail { NONE, FOLDER, OPEN, WRITE, SYNC, CLOSE, RENAME };
  // fail and slow are plain fields, so they must be set before the layer is handed to a writer,
  // whose worker thread reads them.
  Fail fail = Fail::NONE;
  std::chrono::milliseconds slow{0};
  // The counters are atomic because the writer's thread changes them while the test reads them.
  std::atomic<int> open_now{0};
  std::atomic<int> most_at_once{0};
  std::atomic<int> writes{0};

  bool make_folder(const std::string& dir, std::string& reason) override {
    if (fail == Fail::FOLDER) return refuse(reason, "folder");
    return disk_.make_folder(dir, reason);
  }
  int open_write(const std::string& path, std::string& reason) override {
    if (fail == Fail::OPEN) {
      reason = "open refused";
      // The result is a handle, so -1 is returned directly. The false from refuse() would turn
      // into 0, which counts as an open handle.
      return -1;
    }
    const int h = disk_.open_write(path, reason);
    if (h >= 0) {
      const int now = ++open_now;
      int seen = most_at_once.load();
      // Raises the recorded maximum to now unless another thread has already stored a higher one.
      // A failed exchange loads the current value into seen, so the loop then compares afresh.
      while (now > seen && !most_at_once.compare_exchange_weak(seen, now)) {
      }
    }
    return h;
  }
  bool write_all(int h, const char* data, size_t size, std::string& reason) override {
    writes += 1;
    // Sleeps while the handle is open, which gives a second write time to overlap and be counted
    // in most_at_once.
    if (slow.count() > 0) std::this_thread::sleep_for(slow);
    if (fail == Fail::WRITE) {
      // The disk filled up half-way.
      disk_.write_all(h, data, size / 2, reason);
      // Half of the data is on disk by now, so the writer has a partial temporary file to clear
      // away.
      return refuse(reason, "no space left");
    }
    return disk_.write_all(h, data, size, reason);
  }
  bool sync(int h, std::string& reason) override {
    if (fail == Fail::SYNC) return refuse(reason, "sync failed");
    return disk_.sync(h, reason);
  }
  bool close(int h, std::string& reason) override {
    --open_now;
    // The real handle is closed even when a failure is to be reported, so the test leaks no
    // descriptors.
    const bool ok = disk_.close(h, reason);
    if (fail == Fail::CLOSE) return refuse(reason, "close failed");
    return ok;
  }
  bool rename(const std::string& from, const std::string& to, std::string& reason) override {
    if (fail == Fail::RENAME) return refuse(reason, "rename failed");
    return disk_.rename(from, to, reason);
  }
  bool remove(const std::string& path) override { return disk_.remove(path); }

 private:
  static bool refuse(std::string& reason, const char* why) {
    reason = why;
    return false;
  }
  PosixSaveFiles disk_;
};

TEST_F(SaveSlot, AFailedWriteKeepsTheOldSaveAndLeavesNoTemporaryFile) {
  auto m = new_skirmish(8, 1);
  // With false the call returns after the file is written. With true, used further down, it
  // reports ok as soon as the job is queued, and the outcome shows up later in last_result.
  ASSERT_TRUE(SaveGame::write(*m, false).ok);
  const std::string good = read_file(path(SaveGame::FILE_NAME));
  ASSERT_FALSE(good.empty());
  run(*m, 90);  // a different match state from here on

  using F = TestFiles::Fail;
  // Whichever step fails, the old file must survive byte for byte. That works because the new text
  // goes to a .tmp file which takes the real name only in the last step.
  for (F f : {F::FOLDER, F::OPEN, F::WRITE, F::SYNC, F::CLOSE, F::RENAME}) {
    SCOPED_TRACE(static_cast<int>(f));
    auto files = std::make_shared<TestFiles>();
    files->fail = f;
    SaveWriter::shared().set_files(files);
    const SaveResult r = SaveGame::save_game(*m);
    EXPECT_FALSE(r.ok);
    // rfind with position 0 looks for the text at the very start, so this asks whether the reason
    // begins with that prefix.
    EXPECT_EQ(r.reason.rfind("Save failed: ", 0), 0u) << r.reason;
    // The background write fails the same way, silently.
    EXPECT_TRUE(SaveGame::write(*m, true).ok);
    SaveWriter::shared().wait_idle();
    EXPECT_FALSE(SaveWriter::shared().last_result().ok);
    EXPECT_EQ(read_file(path(SaveGame::FILE_NAME)), good);
    EXPECT_FALSE(on_disk(std::string(SaveGame::FILE_NAME) + ".tmp"));
    EXPECT_GT(SaveGame::read().size(), 0u);
  }
  SaveWriter::shared().set_files(nullptr);
  // With the normal layer back, the same match saves and the file changes. This shows that the
  // failures came from the test layer and not from the match.
  EXPECT_TRUE(SaveGame::save_game(*m).ok);
  EXPECT_NE(read_file(path(SaveGame::FILE_NAME)), good);
}

TEST_F(SaveSlot, EndingTheMatchRightAfterAnAutosaveLeavesNoSave) {
  auto files = std::make_shared<TestFiles>();
  // Keeps the autosave busy long enough for the match to end while it is still being written.
  files->slow = std::chrono::milliseconds(150);
  SaveWriter::shared().set_files(files);
  auto m = new_skirmish(8, 1);
  m->save_game(true);  // the autosave, still being written ...
  // A job counts as pending until it is finished, whether it is still waiting or already being
  // written.
  EXPECT_EQ(SaveWriter::shared().pending(), 1u);
  m->end_match(false);  // ... when the match ends
  SaveWriter::shared().wait_idle();
  // The autosave did run to its write, and ending the match wrote nothing more. The deletion has
  // to come after that write; done earlier, it would let the finished autosave bring the slot
  // back.
  EXPECT_EQ(files->writes.load(), 1);
  EXPECT_FALSE(SaveGame::exists());
  EXPECT_FALSE(on_disk(std::string(SaveGame::FILE_NAME) + ".tmp"));
  EXPECT_EQ(SaveGame::read().size(), 0u);
}

TEST_F(SaveSlot, TwoSavesAtOnceLeaveOneValidFile) {
  auto files = std::make_shared<TestFiles>();
  files->slow = std::chrono::milliseconds(100);
  SaveWriter::shared().set_files(files);
  auto m = new_skirmish(8, 1);
  m->save_game(true);                  // the autosave in the background
  run(*m, 30);
  const SaveResult menu = SaveGame::save_game(*m);  // the pause menu meanwhile
  EXPECT_TRUE(menu.ok) << menu.reason;
  SaveWriter::shared().wait_idle();
  // Both saves are written, one after the other and not at the same time. They would share one
  // .tmp name, so overlapping writes could mix their contents.
  EXPECT_EQ(files->writes.load(), 2);
  EXPECT_EQ(files->most_at_once.load(), 1);
  EXPECT_FALSE(on_disk(std::string(SaveGame::FILE_NAME) + ".tmp"));
  const Value back = SaveGame::read();
  ASSERT_GT(back.size(), 0u);
  // The later save is the one on disk.
  EXPECT_NEAR(back.get_real("time"), m->time, 1e-9);
}

TEST_F(SaveSlot, TheTickAutosavesEveryMinute) {
  auto m = new_skirmish(8, 1);
  // 3590 ticks, just short of a minute: no save yet. The 20 ticks that follow pass the mark at
  // 3600.
  run(*m, 60 * 60 - 10);
  SaveWriter::shared().wait_idle();
  EXPECT_FALSE(SaveGame::exists());
  run(*m, 20);
  SaveWriter::shared().wait_idle();
  const Value first = SaveGame::read();
  ASSERT_GT(first.size(), 0u);
  EXPECT_NEAR(first.get_real("time"), 60.0, 2.0 * DT);
  // Seconds are cut in this text, so 1:00 also proves that the saved clock had reached the full
  // minute; 59.99 would read 0:59.
  EXPECT_EQ(SaveGame::describe(first), "Skirmish, Medium vs 1 (1:00)");
  run(*m, 60 * 60);
  SaveWriter::shared().wait_idle();
  EXPECT_NEAR(SaveGame::read().get_real("time"), 120.0, 2.0 * DT);
}

TEST_F(SaveSlot, JobsRunInOrderAndShutdownFinishesThem) {
  auto files = std::make_shared<TestFiles>();
  files->slow = std::chrono::milliseconds(20);
  // A writer of its own, so shutting it down does not stop the shared one that other tests use.
  SaveWriter writer(files);
  const std::string name = "order.txt";
  const auto rec = [](int n) { return Value::dict_of({{"n", n}}); };
  const uint64_t a = writer.write_async(dir_, name, rec(1));
  const uint64_t b = writer.write_async(dir_, name, rec(2));
  // The removal stands between the second and third write. Run out of order, it would delete the
  // last file or leave an older one.
  const uint64_t gone = writer.remove_async(dir_, name);
  const uint64_t c = writer.write_async(dir_, name, rec(3));
  EXPECT_LT(a, b);
  EXPECT_LT(gone, c);
  // Shutting down runs what was handed in, then joins.
  writer.shutdown();
  EXPECT_EQ(writer.pending(), 0u);
  // Results can still be asked for after the shutdown, and the jobs queued before it were carried
  // out, not thrown away.
  for (uint64_t t : {a, b, gone, c}) EXPECT_TRUE(writer.wait_for(t).ok);
  Value back;
  std::string reason;
  ASSERT_TRUE(TextCodec::decode(read_file(path(name)), back, reason)) << reason;
  EXPECT_EQ(back, rec(3));
  EXPECT_EQ(files->most_at_once.load(), 1);
  // A later job starts the worker again.
  EXPECT_TRUE(writer.remove(dir_, name).ok);
  EXPECT_FALSE(on_disk(name));
}

// Small files (the settings) are written as given; a burst of writes of the
// same file waiting in the queue costs one write, and the newest text wins.
TEST_F(SaveSlot, QueuedTextWritesOfOneFileCollapseIntoTheNewest) {
  auto files = std::make_shared<TestFiles>();
  files->slow = std::chrono::milliseconds(60);
  SaveWriter writer(files);
  writer.write_async(dir_, "first.txt", Value::dict_of({{"n", 1}}));  // holds the queue
  std::atomic<int> done{0};
  // Success adds 1 and failure 100, so a total of 2 means exactly two successful calls and no
  // failure.
  const auto count = [&done](const SaveResult& r) { done += r.ok ? 1 : 100; };
  const uint64_t a = writer.write_text_async(dir_, "small.cfg", "one\n", count);
  const uint64_t b = writer.write_text_async(dir_, "small.cfg", "two\n", count);
  const uint64_t other = writer.write_text_async(dir_, "other.cfg", "x\n");
  const uint64_t c = writer.write_text_async(dir_, "small.cfg", "three\n", count);
  // The second text takes the place of the first, which is still waiting, and so gets the same
  // ticket.
  EXPECT_EQ(a, b);
  EXPECT_NE(b, other);
  EXPECT_NE(c, other);
  writer.wait_idle();
  // The four writes are first.txt, small.cfg with "two", other.cfg, and small.cfg with "three".
  // The third text for small.cfg came after other.cfg was queued and is written separately.
  EXPECT_EQ(files->writes.load(), 4);
  // Three calls passed the callback but it ran twice: once for the two merged texts and once for
  // the last one.
  EXPECT_EQ(done.load(), 2);
  EXPECT_EQ(read_file(path("small.cfg")), "three\n");
  EXPECT_EQ(read_file(path("other.cfg")), "x\n");
  EXPECT_FALSE(on_disk("small.cfg.tmp"));
}

TEST_F(SaveSlot, SaveGameSaysWhyItRefuses) {
  // A story that forbids saving for the moment, to bring out the refusal that differs from the one
  // for a finished match.
  struct NoSaving final : StoryBase {
    std::string step_key() const override { return "move"; }
    bool can_save() const override { return false; }
    Value save_state() const override { return Value(); }
  };
  struct Case {
    const char* name;
    std::function<void(Match&)> make;
    std::string reason;
  };
  // Each case changes one thing in an otherwise savable match, and the player-facing reason must
  // match word for word.
  const std::vector<Case> cases = {
      {"over", [](Match& m) { m.game_over = true; }, "Can't save: the match is over"},
      {"title", [](Match& m) { m.mode = "title"; }, "Can't save here"},
      {"story forbids", [](Match& m) { m.story = std::make_unique<NoSaving>(); }, "Can't save right now"},
      {"network", [](Match& m) { m.net_slots.resize(2); }, "Can't save a network game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = new_skirmish(8, 1);
    c.make(*m);
    const SaveResult r = SaveGame::save_game(*m);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, c.reason);
    SaveWriter::shared().wait_idle();
    EXPECT_FALSE(SaveGame::exists());
  }
  // The same match without a change does save, so the refusals above are due to the changes.
  auto m = new_skirmish(8, 1);
  EXPECT_TRUE(SaveGame::save_game(*m).ok);
  EXPECT_TRUE(SaveGame::exists());
}

// ---------------------------------------------------------------- resync

TEST_F(SaveSlot, ResyncTwinsStayEqual) {
  auto m = new_skirmish(77, 3);
  run_scripted(*m, 40 * 60);
  const std::vector<uint8_t> payload = SaveGame::resync_payload(*m);
  Value rec;
  std::string reason;
  ASSERT_TRUE(SaveGame::decode_payload(payload, rec, reason)) << reason;
  // Both twins are built from the one decoded record, as two machines would do after a resync.
  // They are compared with each other, not with the running match they came from.
  auto a = rebuild(rec);
  auto b = rebuild(rec);
  EXPECT_EQ(a->state_hash(), b->state_hash());
  for (int i = 0; i < 6; ++i) {
    run_scripted(*a, 300);
    run_scripted(*b, 300);
    // Stops at the first difference, and the message narrows it down to 300 ticks: a failure in
    // round i = 2 reads "after 900 ticks".
    ASSERT_EQ(a->state_hash(), b->state_hash()) << "after " << (i + 1) * 300 << " ticks";
  }
  // Compares the complete saved records at the end, which would also show a difference that the
  // hash does not take in.
  EXPECT_EQ(SaveGame::capture(*a), SaveGame::capture(*b));
}

TEST(SaveResync, BadPayloadsAreRefusedWithAReason) {
  Match m;
  m.setup("skirmish", 3, "medium", Value(), 1);
  const std::vector<uint8_t> good = SaveGame::resync_payload(m);
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<uint8_t> flipped = good;
  // An exclusive or with a value other than zero changes the byte whatever it was, so the payload
  // is sure to be damaged.
  flipped[flipped.size() / 2] ^= 0x5a;
  // A small payload that would inflate far beyond the cap.
  const std::vector<uint8_t> bomb = Gzip::compress(std::vector<uint8_t>(SaveGame::MAX_PAYLOAD + 1, 0));
  // Packed correctly, but the content is a list and not a record, so it must fail after unpacking.
  const std::vector<uint8_t> not_a_record = SaveGame::encode_payload(Value::array_of({1, 2}));
  // Already larger than the cap before unpacking.
  const std::vector<uint8_t> too_big(SaveGame::MAX_PAYLOAD + 1, 0x1f);
  for (const std::vector<uint8_t>* bad : std::vector<const std::vector<uint8_t>*>{&truncated, &flipped, &bomb, &not_a_record, &too_big}) {
    // Given a known value first, to show that a refused payload leaves the caller's variable
    // alone.
    Value out = Value("untouched");
    std::string reason;
    EXPECT_FALSE(SaveGame::decode_payload(*bad, out, reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(out, Value("untouched"));
  }
  Value out;
  std::string reason;
  EXPECT_TRUE(SaveGame::decode_payload(good, out, reason)) << reason;
}

// ---------------------------------------------------------------- fresh processes

std::string run_tool(const std::string& args) {
  // Runs the trace tool in a process of its own and returns what it prints. The quotes keep a path
  // with spaces together; arguments that need quotes must bring their own.
  const std::string command = std::string("'") + EWT_SIM_TRACE_PATH + "' " + args;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  std::array<char, 256> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe) != nullptr) out += buf.data();
  // A tool that ends with an error loses its output, so callers see one sign for every failure: an
  // empty string.
  if (pclose(pipe) != 0) return "";
  return out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  // A line counts once its newline is there. Text after the last newline is left out, so "a\nb"
  // gives only "a".
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1) out.push_back(text.substr(at, nl - at));
  return out;
}

TEST_F(SaveSlot, ContinuedInFreshProcessesTheMatchGoesOnTheSame) {
  // Four computer clans and the goblin camps, saved at 150 s and played on
  // to 300 s: once right after the save in the first process, twice from
  // the file in new ones.
  const std::string file = path("continue.txt");
  // 18000 ticks are 300 s, with a line every 1500 ticks and the save at tick 9000, which is 150 s.
  const std::string first = run_tool("save 4242 18000 1500 9000 '" + file + "'");
  const std::string second = run_tool("continue '" + file + "' 18000 1500");
  const std::string third = run_tool("continue '" + file + "' 18000 1500");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  const std::vector<std::string> all = lines_of(first);
  ASSERT_EQ(all.size(), 12u);
  // 18000 / 1500 gives 12 lines. The first 6 reach tick 9000, where the save is made, so the last
  // 6 are what a continued match must print too.
  const std::vector<std::string> after(all.begin() + 6, all.end());
  EXPECT_EQ(lines_of(second), after);
  // Two fresh processes must also agree with each other, which catches anything that depends on
  // memory addresses or on what ran before.
  EXPECT_EQ(second, third);
  EXPECT_EQ(lines_of(second).back().rfind("18000 ", 0), 0u);
  // The saved file reads back as a save of that match.
  const Value rec = SaveGame::parse(read_file(file));
  ASSERT_GT(rec.size(), 0u);
  EXPECT_EQ(rec.get_array("players").size(), 4u);
  EXPECT_EQ(static_cast<int64_t>(rec.get_real("time")), 150);
}

TEST(SaveResync, TwinsInTwoProcessesAgree) {
  const std::string one = run_tool("resync 4242 6000 500 3000");
  // The same command again in a second process; the complete outputs must be identical.
  const std::string two = run_tool("resync 4242 6000 500 3000");
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(one, two);
  size_t twins = 0;
  for (const std::string& line : lines_of(one)) {
    long long t = 0, a = 0, b = 0;
    // Lines with three numbers hold the tick and the hashes of the two twins. Other lines do not
    // fit the pattern and are passed over.
    if (std::sscanf(line.c_str(), "%lld %lld %lld", &t, &a, &b) == 3) {
      EXPECT_EQ(a, b) << line;
      twins += 1;
    }
  }
  // From tick 3000 to 6000 in steps of 500 makes 6 lines. Without this count, output with no twin
  // lines at all would pass.
  EXPECT_EQ(twins, 6u);
}

}  // namespace
}  // namespace ewt
