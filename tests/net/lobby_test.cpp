// The lobby's page logic: row texts, what peers' text looks like on screen,
// the computer clans' range, when "Start battle" is live and why not, room
// codes and the stored server setting.
#include "net/lobby.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/presentation_rng.h"
#include "net/net.h"

namespace ewt {
namespace {

// Passed to row_text as the viewer's own build, so a row with B is the same version, while B + 1
// and 1 both count as different.
constexpr int64_t B = Net::GAME_BUILD;

// A ping of -1 means none was measured and leaves the ms part out; 0 is a real value and shows as
// "0 ms".
Lobby::Row row(int slot, bool you, bool ready, int64_t build = B, int64_t ping = -1, bool talking = false,
               bool muted = false, std::string name = "Ada", std::string faction = "human") {
  Lobby::Row r;
  r.slot = slot;
  r.name = std::move(name);
  r.faction = std::move(faction);
  r.you = you;
  r.ready = ready;
  r.build = build;
  r.ping = ping;
  r.talking = talking;
  r.muted = muted;
  return r;
}

TEST(LobbyRows, EveryPartInItsPlace) {
  struct Case {
    Lobby::Row r;
    const char* text;
  };
  // A different build takes the place of the state word, even for the host in slot 0. Ping,
  // talking and muted follow in that order, each after two spaces.
  const Case cases[] = {
      {row(0, true, true), "Ada (you) - Human - host"},
      {row(0, false, true, B, 42), "Ada - Human - host  42 ms"},
      {row(1, true, false, B, 42), "Ada (you) - Human - not ready"},  // never a ping on one's own row
      {row(2, false, true, B, 0, false, false, "Bo", "goblin"), "Bo - Goblin - READY  0 ms"},
      {row(3, false, false), "Ada - Human - not ready"},
      {row(1, false, true, B + 1, 80), "Ada - Human - DIFFERENT VERSION: update the game  80 ms"},
      {row(0, false, true, 1), "Ada - Human - DIFFERENT VERSION: update the game"},
      {row(2, false, true, B, 12, true), "Ada - Human - READY  12 ms  (talking)"},
      {row(2, false, false, B, -1, true, true), "Ada - Human - not ready  (talking)  [muted]"},
      {row(2, false, false, B, -1, false, true), "Ada - Human - not ready  [muted]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lobby::row_text(c.r, B), c.text);
}

TEST(LobbyRows, PeersTextIsCleanedForTheScreenOnly) {
  struct Case {
    std::string in;
    std::string shown;
  };
  // Control characters go before the cut to 24: cutting first would leave nothing of the 30 zero
  // bytes and "z". Each byte that is not valid UTF-8 becomes one U+FFFD. The limit counts
  // characters, so 25 two-byte letters (50 bytes) end as 48 bytes, not as 24.
  const Case names[] = {
      {"Ada", "Ada"},
      {std::string(60, 'x'), std::string(24, 'x')},
      {"A\x01\x1b[2Jb\tc\n", "A[2Jbc"},
      {"bad \xff\xfe", "bad \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC3", "\xEF\xBF\xBD"},                                       // a cut two-byte character
      {std::string(30, '\0') + "z", "z"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},  // 25 -> 24, whole characters
  };
  for (const Case& c : names) EXPECT_EQ(Lobby::shown_name(c.in), c.shown) << c.in;
  EXPECT_EQ(Lobby::shown_reason(std::string(300, 'r')).size(), 120u);

  // A faction the game does not know is still shown, with its first letter raised; a bad first
  // byte is replaced instead.
  const Case factions[] = {{"human", "Human"}, {"goblin", "Goblin"}, {"elf", "Elf"}, {"\xe9lf", "\xEF\xBF\xBDlf"},
                           {"", ""},           {"\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"}};
  for (const Case& c : factions) EXPECT_EQ(Lobby::faction_label(c.in), c.shown) << c.in;
}

TEST(LobbyStart, ComputerClansRangeAndTheFirstNoteThatApplies) {
  // Players and computer clans share 8 places, so the limit is 8 minus the players: 3 players
  // leave room for 5.
  EXPECT_EQ(Lobby::ai_max(1), 7);
  EXPECT_EQ(Lobby::ai_max(3), 5);
  EXPECT_EQ(Lobby::ai_max(4), 4);
  EXPECT_EQ(Lobby::ai_max(8), 0);

  struct Case {
    int players, ai;
    bool same, ready;
    bool enabled;
    const char* note;
  };
  // The notes have an order: alone, then version, then ready. With {1, 0, false, false} all three
  // apply and only the first is shown; a second player brings the version note forward.
  const Case cases[] = {
      {1, 0, true, true, false, Lobby::NOTE_ALONE},
      {1, 1, true, true, true, ""},  // a host alone with one computer clan
      {1, 0, false, false, false, Lobby::NOTE_ALONE},
      {2, 0, false, false, false, Lobby::NOTE_VERSION},
      {2, 0, true, false, false, Lobby::NOTE_READY},
      {2, 0, true, true, true, ""},
      {3, 5, true, true, true, ""},
  };
  for (const Case& c : cases) {
    const Lobby::StartState s = Lobby::start_state(c.players, c.ai, c.same, c.ready);
    EXPECT_EQ(s.enabled, c.enabled) << c.players << " " << c.ai;
    EXPECT_EQ(s.note, c.note) << c.players << " " << c.ai;
  }
}

TEST(LobbyCodes, FourLettersWithoutIOrOAndEveryOtherLetterInUse) {
  // The fixed seed makes each run draw the same codes. 3000 codes are 12000 letters, about 500 for
  // each of the 24, so a letter that never turns up is one the generator cannot produce.
  PresentationRng rng;
  rng.seed(99);
  std::set<char> seen;
  for (int i = 0; i < 3000; ++i) {
    const std::string code = Lobby::new_room_code(rng);
    ASSERT_EQ(code.size(), 4u);
    for (char c : code) {
      ASSERT_TRUE(c >= 'A' && c <= 'Z') << code;
      ASSERT_NE(c, 'I');
      ASSERT_NE(c, 'O');
      seen.insert(c);
    }
  }
  EXPECT_EQ(seen.size(), 24u);
}

TEST(LobbyCodes, ServerSettingAndSendableCodes) {
  const std::string def = "relay.example.net:443";
  struct Server {
    const char* typed;
    const char* stored;
  };
  // Typing the default address, with or without spaces around it, stores an empty setting, which
  // server_of below reads back as the default.
  for (const Server& c : {Server{"relay.example.net:443", ""}, Server{"  relay.example.net:443 ", ""},
                          Server{"other:1", "other:1"}, Server{"", ""}}) {
    EXPECT_EQ(Lobby::server_setting(c.typed, def), c.stored) << c.typed;
  }
  EXPECT_EQ(Lobby::server_of("", def), def);
  EXPECT_EQ(Lobby::server_of("   ", def), def);
  EXPECT_EQ(Lobby::server_of(" other:1 ", def), "other:1");

  struct Code {
    const char* typed;
    const char* sent;
  };
  // White space around a code is trimmed, but inside it makes the code unsendable: HELLO separates
  // its fields by spaces, so "AB CD" would shift the fields after it.
  for (const Code& c : {Code{"abcd", "ABCD"}, Code{"  wxYz ", "WXYZ"}, Code{"", ""}, Code{"   ", ""},
                        Code{"AB CD", ""}, Code{"AB\tCD", ""}}) {
    EXPECT_EQ(Lobby::sendable_code(c.typed), c.sent) << c.typed;
  }
}

}  // namespace
}  // namespace ewt
