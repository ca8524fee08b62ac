/*
 * Checks the net code's text, address and LAN discovery helpers, mostly through tables that pair
 * an input with its expected result. The tests share no state, and each one calls plain functions
 * with the data it supplies. The beacon test also passes in the time and the map of hosts, so it
 * can play out a host's whole life, from first heard to expired, without waiting.
 */
#include "net/net_text.h"

#include <gtest/gtest.h>

#include "net/lan_finder.h"
#include "net/net.h"
#include "net/server_address.h"

namespace ewt {

using namespace net_text;

// Whitespace inside a line becomes a space, but another control character such as \x07 vanishes.
// The cap of 120 counts characters, not bytes: 130 two-byte characters are 260 bytes and come out
// as 240. The "\xFF" "b" literal is split because b is a hex digit and would otherwise join the
// escape.
TEST(NetText, ChatCleaning) {
  const std::string e_acute = "\xC3\xA9";  // one character, two bytes
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  hello  ", "hello"},
      {" \t \t ", ""},
      {"one\ntwo", "one two"},
      {"tab\there", "tab here"},
      {"bell\x07" "ring", "bellring"},
      {std::string(200, 'x'), std::string(120, 'x')},
      // 130 two-byte characters keep 120 whole characters.
      {[&] { std::string s; for (int i = 0; i < 130; ++i) s += e_acute; return s; }(),
       [&] { std::string s; for (int i = 0; i < 120; ++i) s += e_acute; return s; }()},
      // An invalid byte becomes U+FFFD; a stray continuation byte too.
      {"a\xFF" "b\x80", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_chat(c.in), c.out) << c.in;
}

// Each byte of a malformed sequence gets its own U+FFFD, so the three bytes ED A0 80 become three
// replacements, nine bytes in all. Repaired text can therefore be longer than its input.
TEST(NetText, Utf8RepairRejectsEveryMalformedForm) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},                  // a valid euro sign stays
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},          // a valid 4-byte character
      {"\xC0\xAF", fffd + fffd},                         // overlong slash
      {"\xED\xA0\x80", fffd + fffd + fffd},              // a surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},   // above U+10FFFF
      {"\xE2\x82", fffd + fffd},                         // cut short at the end
  };
  for (const Case& c : cases) EXPECT_EQ(valid_utf8(c.in), c.out);
  // A cut by characters never splits one.
  std::string s = "ab\xE2\x82\xAC" "cd";
  // Three characters here are a, b and the three-byte euro sign, five bytes in all.
  EXPECT_EQ(first_chars(s, 3), "ab\xE2\x82\xAC");
  EXPECT_EQ(char_count(s), 5u);
}

TEST(NetText, NamesHelloAndRoom) {
  // Spaces separate the words of the line, so the one inside the name becomes an underscore and
  // the line keeps its five words.
  EXPECT_EQ(hello_line("ABCD", "Blue Team", "1.0"), "HELLO ABCD ewt1 Blue_Team 1.0");
  EXPECT_EQ(room_code("  abCd "), "ABCD");
  // Without the split in the literal, \x01B would be read as the single byte 0x1B.
  EXPECT_EQ(clean_name("  \x01" "Bob\x7F "), "Bob");
  // A name with nothing left after cleaning falls back to a default, so it is never empty.
  EXPECT_EQ(clean_name(" \t "), "Player");
  EXPECT_EQ(char_count(clean_name(std::string(100, 'n'))), NAME_CHARS);
}

TEST(NetText, RelayRefusalsAndVersionWords) {
  EXPECT_EQ(net_text::clean_reason("  The game\x01 is full\n"), "The game is full");
  EXPECT_EQ(net_text::clean_reason("bad \xff byte"), "bad \xEF\xBF\xBD byte");
  EXPECT_EQ(net_text::char_count(net_text::clean_reason(std::string(500, 'x'))), 200u);
  for (const char* v : {"1.4", "1.10.2", "2"}) EXPECT_TRUE(net_text::is_version(v)) << v;
  for (const char* v : {"", "1.4-beta", "v1", "1 4", "\xe2\x80\x8f" "1.4"}) EXPECT_FALSE(net_text::is_version(v)) << v;
  // Digits alone are not enough: length is limited too, and 33 characters are refused.
  EXPECT_FALSE(net_text::is_version(std::string(33, '1')));
}

// Slots run from 0 to 7. Every other word gives -1, including a sign, a leading space, trailing
// letters and a number too large for 64 bits.
TEST(NetText, SlotWords) {
  struct Case {
    const char* word;
    int slot;
  } cases[] = {{"0", 0}, {"7", 7}, {"8", -1}, {"-1", -1}, {"", -1}, {"3x", -1},
               {" 3", -1}, {"99999999999999999999", -1}, {"+2", -1}};
  for (const Case& c : cases) EXPECT_EQ(parse_slot(c.word), c.slot) << c.word;
  // Two spaces in a row leave an empty word between them, so later words keep their positions.
  EXPECT_EQ(split("ERR  a"), (std::vector<std::string>{"ERR", "", "a"}));
}

// Without a port the address gets 47777. Port 443 selects TLS, and text after a second colon is
// ignored.
TEST(ServerAddress, TheTextAPlayerTypes) {
  using K = ServerAddress::Kind;
  struct Case {
    const char* text;
    bool ok;
    K kind;
    const char* host;
    int port;
  } cases[] = {
      {"relay.example.org", true, K::TCP, "relay.example.org", 47777},
      {"  relay.example.org:443  ", true, K::TLS, "relay.example.org", 443},
      {"10.1.2.3:5000", true, K::TCP, "10.1.2.3", 5000},
      {"host:5000:extra", true, K::TCP, "host", 5000},
      {"host:70000", false, K::TCP, "host", 0},
      {"host:0", false, K::TCP, "host", 0},
      {"host:", false, K::TCP, "host", 0},
      {"host:12ab", false, K::TCP, "host", 0},
      {":5000", false, K::TCP, "", 5000},
      {"ws://127.0.0.1:9/ws", true, K::WEBSOCKET, "", 0},
      {"wss://relay.example.org/ws", true, K::WEBSOCKET, "", 0},
  };
  for (const Case& c : cases) {
    ServerAddress a = ServerAddress::parse(c.text);
    EXPECT_EQ(a.ok, c.ok) << c.text;
    // Refused rows stop here, so their kind, host and port columns are not compared.
    if (!c.ok) continue;
    EXPECT_EQ(a.kind, c.kind) << c.text;
    if (c.kind == K::WEBSOCKET) {
      // A WebSocket address is kept whole in url, apart from the trimming, so the host and port
      // columns do not apply to it.
      EXPECT_EQ(a.url, net_text::trim(c.text));
    } else {
      EXPECT_EQ(a.host, c.host) << c.text;
      EXPECT_EQ(a.port, c.port) << c.text;
    }
  }
}

TEST(LanFinder, BeaconsAndExpiry) {
  EXPECT_EQ(LanFinder::beacon_text("Blue Team"), "EWT|ewt1|Blue Team|47777");
  LanHosts found;
  LanFinder::hear("10.0.0.5", "EWT|ewt1|Blue Team|47777", 1000, found);
  LanFinder::hear("10.0.0.6", "EWT|ewt2|Other|47777", 1000, found);  // other version
  LanFinder::hear("10.0.0.7", "XYZ|ewt1|Other|47777", 1000, found);  // other tag
  LanFinder::hear("10.0.0.8", "EWT|ewt1|Short", 1000, found);        // three fields
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found["10.0.0.5"].name, "Blue Team");
  LanFinder::hear("10.0.0.5", "EWT|ewt1|Blue Team|1", 3000, found);  // the port field is unused
  EXPECT_EQ(found.size(), 1u);
  // A repeated beacon from the same address refreshes its entry instead of adding a second one.
  EXPECT_EQ(found["10.0.0.5"].seen, 3000u);
  LanFinder::expire(7000, found);  // exactly 4000 ms: still there
  EXPECT_EQ(found.size(), 1u);
  // Age counts from the latest beacon: 7001 - 3000 = 4001 ms, one past the limit.
  LanFinder::expire(7001, found);
  EXPECT_TRUE(found.empty());
  // Spoofed beacons from many addresses fill at most the cap.
  for (int i = 0; i < 100; ++i) LanFinder::hear("10.9.0." + std::to_string(i), "EWT|ewt1|x|1", 1, found);
  EXPECT_EQ(found.size(), LanFinder::MAX_FOUND);
}

TEST(NetLan, LanAddressPicksThePrivateRangesInListedOrder) {
  EXPECT_EQ(Net::pick_lan_address({"127.0.0.1", "172.17.0.1", "192.168.1.4"}), "172.17.0.1");
  EXPECT_EQ(Net::pick_lan_address({"127.0.0.1", "8.8.8.8"}), "?");
  EXPECT_EQ(Net::pick_lan_address({"10.0.0.2"}), "10.0.0.2");
  EXPECT_EQ(Net::pick_lan_address({"100.1.2.3", "192.168.0.9"}), "192.168.0.9");
}

}  // namespace ewt
