/*
 * Checks the text form of the stored settings, written by SettingsFile::encode and read by decode.
 * Decode fills a StoredSettings and a list of problems, and its result tells whether every line
 * could be used; even when it returns false, the good keys are filled in. The tests keep two kinds
 * of trouble apart: a line that cannot be read, or has the wrong type, is a problem, while a
 * readable value out of range is quietly corrected. The last test damages a real file at random
 * and demands usable settings each time.
 */
#include "session/settings_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/rng.h"
#include "core/text_codec.h"

namespace ewt {
namespace {

// Every key away from its default, with the type the table gives it.
StoredSettings all_changed() {
  // A key left at its default would hide a fault: if encode dropped it, decode would fill in the
  // same value and the round trip would still match.
  StoredSettings s;
  s.sfx = false;
  s.music = false;
  s.music_volume = 0.25;
  // Whole on purpose: it has to be written as 1.0, or it would read back as an integer.
  s.sfx_volume = 1.0;
  s.ui_size = 1.25;
  s.tips_seen = Value::dict_of({{"tutorial_started", true}, {"group", true}});
  s.voice_mode = "vox";
  s.voice_volume = 1.5;
  s.map_size = "large";
  s.map_turn = Value::dict_of({{"small", 4}, {"large", 0}});
  s.bandits = "off";
  s.name = "Blue Team";
  s.server = "relay.example.org:443";
  s.room = "ABCD";
  s.lan_ip = "192.168.1.20";
  s.mission1 = true;
  s.path = "fury";
  s.tutorial = true;
  return s;
}

// Splits at line feeds and keeps empty lines, which the order test needs for the gaps between
// sections. A final line feed adds no extra entry: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // The last line may lack its line feed; the end of the text then closes it.
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

TEST(SettingsFile, EveryKeyRoundTripsWithItsType) {
  const StoredSettings s = all_changed();
  const std::string text = SettingsFile::encode(s);
  StoredSettings back;
  std::vector<std::string> problems;
  ASSERT_TRUE(SettingsFile::decode(text, back, problems)) << text;
  EXPECT_TRUE(problems.empty());
  EXPECT_TRUE(back == s) << text;

  // Reals stay reals even when whole (1.0 is not 1), integers stay integers.
  EXPECT_NE(text.find("sfx_volume = 1.0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("voice_volume = 1.5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("map_turn = {\"small\": 4, \"large\": 0}\n"), std::string::npos) << text;
  StoredSettings defaults;
  const std::string plain = SettingsFile::encode(defaults);
  EXPECT_NE(plain.find("ui_size = 0.0\n"), std::string::npos) << plain;
}

TEST(SettingsFile, SectionsAndKeysComeInTableOrder) {
  // Eleven keys, then four, then three make the 18 that keys() must report. A new setting needs
  // its place here as well as in that number.
  std::vector<std::string> expected = {"[settings]", "sfx", "music", "music_volume", "sfx_volume", "ui_size",
                                       "tips_seen", "voice_mode", "voice_volume", "map_size", "map_turn",
                                       "bandits", "",  "[online]", "name", "server", "room", "lan_ip", "",
                                       "[campaign]", "mission1", "path", "tutorial"};
  std::vector<std::string> got;
  for (const std::string& line : lines_of(SettingsFile::encode(all_changed()))) {
    // Section headings and blank lines hold no " = " and are kept whole, so their places are
    // compared along with the keys.
    const size_t eq = line.find(" = ");
    got.push_back(eq == std::string::npos ? line : line.substr(0, eq));
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(SettingsFile::keys().size(), 18u);
}

TEST(SettingsFile, MissingKeysTakeTheirDefaults) {
  StoredSettings s;
  std::vector<std::string> problems;
  ASSERT_TRUE(SettingsFile::decode("[campaign]\nmission1 = true\n", s, problems));
  StoredSettings expected;
  expected.mission1 = true;
  EXPECT_TRUE(s == expected);
  // An empty file is a good one: nothing in it is wrong, and every key is simply missing.
  ASSERT_TRUE(SettingsFile::decode("", s, problems));
}

// A damaged or hand-edited file: each bad line costs its own key only; the
// campaign progress, the tutorial flag and the name survive around it.
TEST(SettingsFile, BadLinesAndWrongTypesKeepEveryGoodKey) {
  struct Case {
    const char* what;
    const char* line;  // placed in [settings] between good lines
  };
  // Each row spoils one line only. The torn string matters most for its neighbours: its open quote
  // must end with the line and not swallow the bandits line that follows.
  const Case cases[] = {
      {"torn value", "music_volume = 0."},
      {"torn string", "voice_mode = \"vo"},
      {"no equals sign", "sfx true"},
      {"text where a number belongs", "music_volume = \"loud\""},
      {"integer where a flag belongs", "sfx = 1"},
      {"non-finite real", "music_volume = nan"},
      {"infinite real", "sfx_volume = inf"},
      {"list where a dictionary belongs", "tips_seen = [1]"},
      {"unknown key", "shadows = true"},
      {"binary junk", "\x01\x02\xff\xfe = \x80"},
      {"torn write, half a line", "map_tu"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("[settings]\nsfx = false\n") + c.line +
                             "\nbandits = \"hard\"\n[online]\nname = \"Ada\"\n[campaign]\nmission1 = true\n"
                             "path = \"honour\"\ntutorial = true\n";
    StoredSettings s;
    std::vector<std::string> problems;
    // False reports the damage but does not mean that s is unusable; the checks below read it all
    // the same.
    EXPECT_FALSE(SettingsFile::decode(text, s, problems)) << c.what;
    EXPECT_EQ(problems.size(), 1u) << c.what;
    // Holds in the row "sfx = 1" too: a bad second line for a key does not undo the good value
    // read before it.
    EXPECT_FALSE(s.sfx) << c.what;
    EXPECT_EQ(s.bandits, "hard") << c.what;
    EXPECT_EQ(s.name, "Ada") << c.what;
    EXPECT_TRUE(s.mission1) << c.what;
    EXPECT_EQ(s.path, "honour") << c.what;
    EXPECT_TRUE(s.tutorial) << c.what;
    // The bad key itself reads as its default.
    EXPECT_EQ(s.music_volume, 0.8) << c.what;
    EXPECT_EQ(s.sfx_volume, 0.9) << c.what;
    EXPECT_EQ(s.voice_mode, "ptt") << c.what;
    EXPECT_EQ(s.tips_seen, Value(Dict())) << c.what;
  }
}

TEST(SettingsFile, ValuesAreHeldToWhatTheGameCanUse) {
  struct Case {
    const char* line;
    // Each row looks at a different field, so it brings its own test and not an expected value.
    std::function<bool(const StoredSettings&)> holds;
  };
  // What happens depends on the key. Volumes move to the nearest limit (5.0 becomes 1.0), an
  // unknown map_size or bandits falls back to its default, and dictionaries lose only their bad
  // entries, so map_turn keeps just large. A voice_mode passes as written. An integer is accepted
  // for a real, unlike for a flag. Control characters are cut from a name, and one with nothing
  // left becomes "Player".
  const Case cases[] = {
      {"[settings]\nmusic_volume = 5.0", [](const StoredSettings& s) { return s.music_volume == 1.0; }},
      {"[settings]\nsfx_volume = -2.0", [](const StoredSettings& s) { return s.sfx_volume == 0.0; }},
      {"[settings]\nmusic_volume = 1", [](const StoredSettings& s) { return s.music_volume == 1.0; }},
      {"[settings]\nvoice_volume = 3.0", [](const StoredSettings& s) { return s.voice_volume == 1.5; }},
      {"[settings]\nui_size = 1.15", [](const StoredSettings& s) { return s.ui_size == 1.15; }},
      {"[settings]\nmap_turn = {\"small\": -1, \"medium\": 5, \"large\": 2, \"x\": 1.0}",
       [](const StoredSettings& s) { return s.map_turn == Value::dict_of({{"large", 2}}); }},
      {"[settings]\ntips_seen = {\"group\": true, \"odd\": 1, \"no\": false}",
       [](const StoredSettings& s) { return s.tips_seen == Value::dict_of({{"group", true}}); }},
      {"[settings]\nmap_size = \"huge\"", [](const StoredSettings& s) { return s.map_size == "auto"; }},
      {"[settings]\nbandits = \"insane\"", [](const StoredSettings& s) { return s.bandits == "medium"; }},
      {"[settings]\nvoice_mode = \"shout\"", [](const StoredSettings& s) { return s.voice_mode == "shout"; }},
      {"[campaign]\npath = \"../x\"", [](const StoredSettings& s) { return s.path.empty(); }},
      {"[online]\nname = \"Bad\\nName\\u0007\\t\"", [](const StoredSettings& s) { return s.name == "BadName"; }},
      {"[online]\nname = \"\\n\\r\"", [](const StoredSettings& s) { return s.name == "Player"; }},
      {"[online]\nname = \"\"", [](const StoredSettings& s) { return s.name == "Player"; }},
  };
  for (const Case& c : cases) {
    StoredSettings s;
    std::vector<std::string> problems;
    // True in every row: a value that had to be corrected does not count as a problem.
    EXPECT_TRUE(SettingsFile::decode(c.line, s, problems)) << c.line;
    EXPECT_TRUE(c.holds(s)) << c.line << "\n" << SettingsFile::encode(s);
  }
}

TEST(SettingsFile, RetiredRelayReadsBackEmpty) {
  StoredSettings s;
  std::vector<std::string> problems;
  // The stored text has a scheme, a port and a path while the last argument is a bare host, so the
  // match is made on the host inside the address and not on the whole text.
  SettingsFile::decode("[online]\nserver = \"wss://old-relay.example.net:443/ws\"\n", s, problems,
                       "old-relay.example.net");
  EXPECT_EQ(s.server, "");
  SettingsFile::decode("[online]\nserver = \"new.example.net\"\n", s, problems, "old-relay.example.net");
  EXPECT_EQ(s.server, "new.example.net");
}

TEST(SettingsFile, KeysOutsideTheirSectionAreNotTaken) {
  StoredSettings s;
  std::vector<std::string> problems;
  EXPECT_FALSE(SettingsFile::decode("mission1 = true\n[online]\nmission1 = true\n[nope]\nsfx = false\n", s,
                                    problems));
  EXPECT_FALSE(s.mission1);
  EXPECT_TRUE(s.sfx);
  // Four lines here are of no use: a key before any section, a key in the wrong one, an unknown
  // section and the key under it. Three problems are counted, so the number is not simply that of
  // the lines refused.
  EXPECT_EQ(problems.size(), 3u);
}

// Whatever a file holds, reading it keeps to the types and ranges and never
// fails on the lines that are good: torn copies of a real file, with bytes
// flipped, cut or doubled.
TEST(SettingsFile, MangledFilesReadAsUsableSettings) {
  const std::string good = SettingsFile::encode(all_changed());
  // A fixed seed gives the same damage on every run, so a failing round can be repeated.
  Rng rng(99);
  for (int round = 0; round < 2000; ++round) {
    std::string text = good;
    const int edits = 1 + static_cast<int>(rng.randi() % 8);
    // Erasing or cutting can leave nothing, and the modulo below needs a size above zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = rng.randi() % text.size();
      switch (rng.randi() % 4) {
        case 0: text[at] = static_cast<char>(rng.randi() & 0xff); break;
        // Takes out 1 to 20 bytes; near the end of the text erase and substr stop at the last
        // byte, so no length check is needed.
        case 1: text.erase(at, 1 + rng.randi() % 20); break;
        case 2: text.insert(at, text.substr(at, 1 + rng.randi() % 20)); break;
        default: text.resize(at); break;
      }
    }
    StoredSettings s;
    std::vector<std::string> problems;
    // The result is left unchecked, because an edit may happen to leave a valid file, for example
    // by changing one letter of the room.
    SettingsFile::decode(text, s, problems);
    ASSERT_GE(s.music_volume, 0.0);
    ASSERT_LE(s.music_volume, 1.0);
    ASSERT_GE(s.sfx_volume, 0.0);
    ASSERT_LE(s.sfx_volume, 1.0);
    ASSERT_GE(s.voice_volume, 0.0);
    ASSERT_LE(s.voice_volume, 1.5);
    ASSERT_TRUE(std::isfinite(s.ui_size));
    ASSERT_FALSE(s.name.empty());
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would fail
    // the check, though they are no control characters.
    for (char c : s.name) ASSERT_GE(static_cast<unsigned char>(c), 0x20);
    ASSERT_TRUE(s.path.empty() || s.path == "honour" || s.path == "fury");
    ASSERT_TRUE(s.map_turn.is_dict());
    for (const auto& [k, v] : s.map_turn.dict().entries()) ASSERT_TRUE(v.is_int() && v.as_int() >= 0 && v.as_int() <= 4);
    ASSERT_TRUE(s.tips_seen.is_dict());
    // What was read writes back and reads back the same.
    StoredSettings again;
    std::vector<std::string> none;
    // However damaged the text was, the settings read from it must be written without a single
    // problem and come back equal; otherwise values would drift with each save and load.
    ASSERT_TRUE(SettingsFile::decode(SettingsFile::encode(s), again, none)) << text;
    ASSERT_TRUE(again == s);
  }
}

}  // namespace
}  // namespace ewt
