// The client's frame handler, driven through a stream the test writes by
// hand: notices, every message kind, and what a peer may send wrongly.
#include <gtest/gtest.h>

#include <limits>

#include "net_probe.h"
#include "session/updates.h"

namespace ewt {
namespace {

using namespace nettest;

// The tests put bodies on a fake wire, let the client poll, and then look in three places: the
// signals a Probe recorded, the public state of net, and the messages written back to the wire. A
// Probe made after enter() starts with empty lists, so joining does not count as an event.
class NetFrames : public NetOnFakeWire {};

TEST_F(NetFrames, HelloGoesOutOnTheFirstOpenFrameThenLobbyOnWelcome) {
  // The code is trimmed and put in capitals. HELLO is a line of words split by spaces, so the name
  // travels there as Blue_Team; the lobby message further down carries it unchanged.
  net.join_room("ws://fake", "  abcd ", "Blue Team");
  step();
  auto bodies = wire->written();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(std::string(bodies[0].begin(), bodies[0].end()), "HELLO ABCD ewt1 Blue_Team 1.0");
  EXPECT_TRUE(wire->no_delay);  // turns and pings leave at once
  // The Probe has to exist before WELCOME arrives, or it would miss the joined signal.
  Probe p(net);
  deliver(notice_body("WELCOME 2"));
  EXPECT_EQ(p.joined, (std::vector<int>{2}));
  auto lobby = sent("lobby");
  ASSERT_EQ(lobby.size(), 1u);
  EXPECT_EQ(lobby[0].get_string("name"), "Blue Team");  // spaces kept in the lobby message
  EXPECT_EQ(lobby[0].get_int("build"), Net::GAME_BUILD);
  // The client enters itself in peers under the slot WELCOME gave it, without waiting for anyone
  // to send its entry back.
  EXPECT_EQ(net.peers.at(2).name, "Blue Team");
  EXPECT_TRUE(sent("lobby_state").empty());  // only the host sends it
}

TEST_F(NetFrames, MalformedFramesAreDroppedAndChangeNothing) {
  enter(1);
  // Gives peers an entry from another slot before the count is taken.
  deliver(from_slot(0, msg({{"k", "lobby"}, {"name", "Host"}})));
  const auto peers_before = net.peers.size();
  Probe p(net);
  const Value no_t = msg({{"k", "pong"}, {"to", 1}});
  // Types are matched strictly: 2.0 is no integer and "yes" is no flag. A pong's t must be an
  // integer from 0 up to the present, since the ping is the time now minus t: a later t would give
  // a negative ping, and subtracting INT64_MIN would overflow. Slots run from 0 to 7, so WELCOME 8
  // is refused, as is a number too long for 64 bits.
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
  } cases[] = {
      {"not the codec's form", {2, 0x99, 0x01, 0x02}},
      {"a non-dictionary", from_slot(2, Value(5))},
      {"k is not text", from_slot(2, msg({{"k", 5}}))},
      {"lobby name not text", from_slot(2, msg({{"k", "lobby"}, {"name", 5}}))},
      {"lobby ready not a flag", from_slot(2, msg({{"k", "lobby"}, {"ready", "yes"}}))},
      {"lobby build not an integer", from_slot(2, msg({{"k", "lobby"}, {"build", 2.0}}))},
      {"voice p is text", from_slot(2, msg({{"k", "v"}, {"p", "text"}}))},
      {"voice without p", from_slot(2, msg({{"k", "v"}}))},
      {"a 1-byte body", {2}},
      {"start setup not a dictionary", from_slot(0, msg({{"k", "start"}, {"setup", 5}}))},
      {"start slots not a list", from_slot(0, msg({{"k", "start"}, {"setup", msg({{"slots", 5}})}}))},
      {"start slots of numbers",
       from_slot(0, msg({{"k", "start"}, {"setup", msg({{"slots", Value::array_of({1, 2})}})}}))},
      {"start seed not an integer", from_slot(0, msg({{"k", "start"}, {"setup", msg({{"seed", "x"}})}}))},
      {"pong without t", from_slot(2, no_t)},
      {"pong with a negative t", from_slot(2, msg({{"k", "pong"}, {"t", -5}, {"to", 1}}))},
      {"pong with INT64_MIN",
       from_slot(2, msg({{"k", "pong"}, {"t", Value(std::numeric_limits<int64_t>::min())}, {"to", 1}}))},
      {"pong from the future", from_slot(2, msg({{"k", "pong"}, {"t", Value(int64_t{1} << 60)}, {"to", 1}}))},
      {"pong t as a real", from_slot(2, msg({{"k", "pong"}, {"t", 5.0}, {"to", 1}}))},
      {"ping t as text", from_slot(2, msg({{"k", "ping"}, {"t", "now"}}))},
      {"chat t not text", from_slot(2, msg({{"k", "chat"}, {"t", 5}}))},
      {"lobby_state peers not a dictionary", from_slot(0, msg({{"k", "lobby_state"}, {"peers", 5}}))},
      {"lobby_state ai not an integer", from_slot(0, msg({{"k", "lobby_state"}, {"ai", "many"}}))},
      {"a sender slot above 7", from_slot(9, msg({{"k", "chat"}, {"t", "hi"}}))},
      {"WELCOME with a word", notice_body("WELCOME x")},
      {"WELCOME 8", notice_body("WELCOME 8")},
      {"WELCOME huge", notice_body("WELCOME 99999999999999999999")},
      {"WELCOME alone", notice_body("WELCOME")},
      {"LEAVE -1", notice_body("LEAVE -1")},
      {"LEAVE 3x", notice_body("LEAVE 3x")},
      {"LEAVE alone", notice_body("LEAVE")},
      {"an empty notice", notice_body("")},
  };
  // All cases run on one connection, and the event count is never reset. A bad body costs only
  // itself: the client stays connected and keeps its slot.
  for (const Case& c : cases) {
    deliver(c.body);
    EXPECT_EQ(p.events(), 0u) << c.what;
    EXPECT_TRUE(net.active()) << c.what;
    EXPECT_EQ(net.my_slot, 1) << c.what;
  }
  // Slot 2 sent three faulty lobby messages and still has no entry, so one wrong field rejects the
  // whole message. The ping with a text t must not draw a pong either.
  EXPECT_EQ(net.peers.size(), peers_before);
  EXPECT_TRUE(net.ping.empty());
  EXPECT_TRUE(net.chat_log.empty());
  EXPECT_TRUE(sent("pong").empty());
}

TEST_F(NetFrames, PeersTextIsMadeValidAndCut) {
  enter(1);
  Probe p(net);
  // The byte FF becomes U+FFFD, while the control character 01 disappears.
  deliver(from_slot(2, msg({{"k", "lobby"}, {"name", "Bad\xFF\x01Name"}})));
  EXPECT_EQ(net.peers.at(2).name, "Bad\xEF\xBF\xBDName");
  // C3 opens a two-byte character, but a space follows: only the C3 is replaced and the space
  // stays. The line break at the end is trimmed with the spaces.
  deliver(from_slot(2, msg({{"k", "chat"}, {"t", "  hi\xC3 there\n  "}})));
  ASSERT_EQ(net.chat_log.size(), 1u);
  EXPECT_EQ(net.chat_log[0].text, "hi\xEF\xBF\xBD there");
  EXPECT_EQ(net.chat_log[0].name, net.peers.at(2).name);
}

TEST_F(NetFrames, LobbyRules) {
  enter(1);
  Probe p(net);
  // Slot 0 is ready whatever it says; "build" defaults to 1.
  deliver(from_slot(0, msg({{"k", "lobby"}, {"name", "Host"}, {"ready", false}})));
  EXPECT_TRUE(net.peers.at(0).ready);
  // A missing build reads as 1, which differs from GAME_BUILD, so a peer that never states its
  // build counts as another version.
  EXPECT_EQ(net.peers.at(0).build, 1);
  EXPECT_FALSE(net.same_build());
  EXPECT_FALSE(net.all_ready());
  // "lobby_state" and "start" count only from slot 0.
  Value state = msg({{"k", "lobby_state"},
                     {"peers", msg({{"0", msg({{"name", "H"}, {"ready", true}, {"build", 2}})},
                                    {"1", msg({{"name", "Me"}, {"ready", true}, {"build", 2}})},
                                    {"9", msg({{"name", "bogus"}})},
                                    {"x", msg({{"name", "bogus"}})},
                                    {"3", 7}})},
                     {"ai", 2}});
  // Slot 2 sends exactly what slot 0 sends further down, so the sender alone decides whether it
  // counts.
  deliver(from_slot(2, state));
  Value start = msg({{"k", "start"}, {"setup", msg({{"seed", 7}, {"slots", Value(Array())}})}});
  deliver(from_slot(2, start));
  EXPECT_TRUE(p.started.empty());
  EXPECT_EQ(net.ai_count, 0);
  // Here a bad entry costs only itself, unlike a wrong field type: slots 0 and 1 and the ai count
  // are still taken over, while the key 9 is out of range and x is no number.
  deliver(from_slot(0, state));
  ASSERT_EQ(net.peers.size(), 2u);  // the bogus keys and the non-dictionary are left out
  EXPECT_EQ(net.peers.at(0).name, "H");
  EXPECT_EQ(net.ai_count, 2);
  EXPECT_TRUE(net.all_ready());
  deliver(from_slot(0, start));
  ASSERT_EQ(p.started.size(), 1u);
  EXPECT_EQ(p.started[0].get_int("seed"), 7);
}

TEST_F(NetFrames, LeaveComesWhileTheSlotIsStillInPeersAndClearsMuteAndPing) {
  enter(1);
  Probe p(net);
  deliver(from_slot(2, msg({{"k", "lobby"}, {"name", "Two"}})));
  deliver(from_slot(3, msg({{"k", "lobby"}, {"name", "Three"}})));
  // Muted now so that the LEAVE for slot 2 has something to clear.
  net.toggle_mute(2);
  // Pongs answer this machine's pings: 40 ms to slot 2, 90 ms to slot 3.
  deliver(from_slot(2, msg({{"k", "pong"}, {"t", Value(static_cast<int64_t>(now - 24))}, {"to", 1}})));
  // The t values are computed before deliver runs its step, which moves the clock on by 16 ms: 24
  // + 16 = 40 and 74 + 16 = 90.
  deliver(from_slot(3, msg({{"k", "pong"}, {"t", Value(static_cast<int64_t>(now - 74))}, {"to", 1}})));
  // Counting this pong would bring slot 3 down to 16 ms.
  deliver(from_slot(3, msg({{"k", "pong"}, {"t", Value(static_cast<int64_t>(now))}, {"to", 2}})));  // not ours
  EXPECT_EQ(net.ping.at(2), 40);
  EXPECT_EQ(net.ping.at(3), 90);
  EXPECT_EQ(net.worst_ping(), 90);
  // The left signal has to fire before the entry is erased, so that a handler can still look up
  // who left.
  deliver(notice_body("LEAVE 3"));
  EXPECT_EQ(p.left, (std::vector<int>{3}));
  EXPECT_EQ(p.left_was_in_peers, (std::vector<bool>{true}));
  EXPECT_EQ(net.peers.count(3), 0u);
  EXPECT_EQ(net.worst_ping(), 40);  // the leaver no longer counts
  // Slots are used again. A mute or ping left behind would pass to the next player given slot 2.
  deliver(notice_body("LEAVE 2"));
  EXPECT_EQ(net.muted.count(2), 0u);
  EXPECT_EQ(net.ping.count(2), 0u);
  // A newcomer in slot 2 is heard.
  deliver(from_slot(2, msg({{"k", "chat"}, {"t", "hello"}})));
  ASSERT_EQ(p.chats.size(), 1u);
  deliver(from_slot(2, msg({{"k", "v"}, {"p", Value(Bytes{1, 2, 3})}})));
  EXPECT_EQ(p.voices.size(), 1u);
}

TEST_F(NetFrames, PingIsAnsweredToTheSender) {
  enter(1);
  // The t goes back unchanged, so the asker measures with its own clock and the two clocks need
  // not agree. The "to" field names the asker, because a pong can also reach players who did not
  // ask.
  deliver(from_slot(4, msg({{"k", "ping"}, {"t", 1234}})));
  auto pongs = sent("pong");
  ASSERT_EQ(pongs.size(), 1u);
  EXPECT_EQ(pongs[0].get_int("t"), 1234);
  EXPECT_EQ(pongs[0].get_int("to"), 4);
  // The client's own pings leave every 2 s once HELLO went out.
  size_t pings = sent("ping").size();
  // 125 steps of 16 ms make 2.0 s. The count is compared with the one before, as pings may already
  // have left while joining.
  for (int i = 0; i < 125; ++i) step();  // 2.0 s
  EXPECT_EQ(sent("ping").size(), pings + 1);
}

TEST_F(NetFrames, MutedPlayersAreNotHeard) {
  enter(1);
  Probe p(net);
  // Muting goes by slot number and works for a slot without an entry in peers. The second call
  // further down lifts it again.
  net.toggle_mute(3);
  deliver(from_slot(3, msg({{"k", "chat"}, {"t", "spam"}})));
  deliver(from_slot(3, msg({{"k", "v"}, {"p", Value(Bytes{1})}})));
  EXPECT_TRUE(p.chats.empty());
  EXPECT_TRUE(p.voices.empty());
  net.toggle_mute(3);
  deliver(from_slot(3, msg({{"k", "chat"}, {"t", "ok"}})));
  EXPECT_EQ(p.chats.size(), 1u);
}

TEST_F(NetFrames, OtherKindsGoToTheLockstepAndEarlyIsCapped) {
  enter(1);
  Probe p(net);
  // Kinds the client does not handle itself are passed on with their sender through the message
  // signal; their fields are not checked here.
  deliver(from_slot(2, msg({{"k", "turn"}, {"e", 0}, {"t", 5}})));
  deliver(from_slot(2, msg({{"t", 5}})));  // no "k" at all reads as ""
  ASSERT_EQ(p.messages.size(), 2u);
  EXPECT_EQ(p.messages[0].first, 2);
  EXPECT_EQ(p.messages[0].second.get_int("t"), 5);
  // The cap bounds how much can pile up while messages wait for a later epoch. The return value
  // tells the caller whether its message was kept; the marks 9 and 10 show which one was refused.
  for (size_t i = 0; i < Net::MAX_EARLY; ++i) ASSERT_TRUE(net.park_early(2, msg({{"e", 9}})));
  EXPECT_FALSE(net.park_early(2, msg({{"e", 10}})));
  EXPECT_EQ(net.early.size(), Net::MAX_EARLY);
  EXPECT_EQ(net.early.back().second.get_int("e"), 9);  // the newest was the one dropped
}

TEST_F(NetFrames, ErrNotices) {
  struct Case {
    const char* notice;
    const char* reason;
    const char* min_online;  // "" when Updates must not hear of it
  } cases[] = {
      {"ERR The game is full", "The game is full", ""},
      {"ERR", "", ""},
      {"ERR UPDATE 1.4", "Please update the game: online rooms need version 1.4 or newer.", "1.4"},
      {"ERR UPDATE", "UPDATE", ""},
      // Not a version: a plain refusal, cleaned, and the update check hears nothing.
      {"ERR UPDATE soon\x07!", "UPDATE soon!", ""},
      {"ERR UPDATE 1.4;rm", "UPDATE 1.4;rm", ""},
  };
  // Only a well-formed version after UPDATE changes the reason and calls min_online. "1.4;rm"
  // starts like one but stays a plain refusal with its text intact, whereas the control character
  // in "soon\x07!" is removed. A bare ERR still reports a failure, with an empty reason.
  for (const Case& c : cases) {
    min_online_seen.clear();
    // Each ERR ends the connection, so every case has to join anew.
    enter(1);
    Probe p(net);
    deliver(notice_body(c.notice));
    EXPECT_EQ(p.failed, (std::vector<std::string>{c.reason})) << c.notice;
    EXPECT_FALSE(net.active());
    EXPECT_EQ(net.my_slot, -1);
    EXPECT_EQ(min_online_seen.size(), std::string(c.min_online).empty() ? 0u : 1u);
    if (!min_online_seen.empty()) {
      EXPECT_EQ(min_online_seen[0], c.min_online);
    }
    // The next enter() opens a stream on whatever wire points to, so it must not find the finished
    // one.
    wire = std::make_shared<FakeWire>();
  }
}

TEST(NetUpdates, AnUpdateNoticeReachesTheUpdateCheck) {
  // Wired as start-up wires it; no version file is fetched with a "--" switch.
  Updates updates({"--no-fetch"});
  int changed = 0;
  Connection c = updates.changed.connect([&] { ++changed; });
  auto wire = std::make_shared<FakeWire>();
  Net::Options o;
  // The wire is captured by value: the stream shares it with the test, which can go on writing
  // input and reading output.
  o.open_websocket = [wire](const std::string&) { return std::make_unique<FakeStream>(wire); };
  o.game_version = [] { return Updates::mine(); };
  o.min_online = [&](const std::string& v) { updates.note_min_online(v); };
  o.beacon_address = "";
  Net net(o);
  net.join_room("ws://fake", "room", "Me");
  // The first poll sends HELLO, the second reads the notice.
  net.poll(0.016, 1);
  auto hello = wire->written();
  ASSERT_EQ(hello.size(), 1u);
  EXPECT_EQ(std::string(hello[0].begin(), hello[0].end()), "HELLO ROOM ewt1 Me " + Updates::mine());
  wire->push_body(notice_body("ERR UPDATE 99.4"));
  net.poll(0.016, 2);
  // 99.4 is above the version the game reports for itself, hence update_required.
  EXPECT_EQ(updates.min_online, "99.4");
  EXPECT_EQ(changed, 1);
  EXPECT_TRUE(updates.update_required());
}

TEST_F(NetFrames, TheRelaysLastWordsBeatTheClose) {
  enter(1);
  Probe p(net);
  // The refusal and the close arrive in the same step. Input is read before the close is acted on,
  // and once ERR has ended the connection the close adds no second failure.
  wire->push_body(notice_body("ERR This game is a different version"));
  wire->close_after_input = true;
  step();
  EXPECT_EQ(p.failed, (std::vector<std::string>{"This game is a different version"}));
}

TEST_F(NetFrames, ACloseFoundWhilePollingStillLetsTheDataBeforeItThrough) {
  enter(1);
  Probe p(net);
  wire->push_body(from_slot(2, msg({{"k", "chat"}, {"t", "last words"}})));
  // Here the stream is already closed when the poll begins, so the client must empty its input
  // before it reports the loss.
  wire->state = ByteStream::State::CLOSED;  // what a secure layer may report
  step();
  EXPECT_EQ(p.chats.size(), 1u);
  EXPECT_EQ(p.failed, (std::vector<std::string>{"Connection lost"}));
}

TEST_F(NetFrames, ATruncatedFrameThenACloseIsOneConnectionLost) {
  enter(1);
  Probe p(net);
  std::vector<uint8_t> f = FrameReader::frame(from_slot(2, msg({{"k", "chat"}, {"t", "never seen"}})));
  // The length at the front still promises the full body, so the reader holds the frame back as
  // incomplete, and the close discards it.
  f.resize(f.size() - 3);
  wire->in = f;
  wire->close_after_input = true;
  step();
  // A second step shows that the loss is reported only once.
  step();
  EXPECT_EQ(p.failed, (std::vector<std::string>{"Connection lost"}));
  EXPECT_TRUE(p.chats.empty());
}

TEST_F(NetFrames, AnOversizedFrameEndsTheConnection) {
  enter(1);
  Probe p(net);
  uint32_t n = static_cast<uint32_t>(Net::MAX_FRAME + 1);
  // The length is four bytes, highest first. No body follows, so the client must refuse on the
  // length alone instead of waiting for the rest.
  wire->in = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
              static_cast<uint8_t>(n)};
  step();
  EXPECT_EQ(p.failed, (std::vector<std::string>{"Connection lost"}));
}

TEST_F(NetFrames, AHandlerThatLeavesAndJoinsAgainStopsThePoll) {
  enter(1);
  auto second = std::make_shared<FakeWire>();
  int chats = 0;
  // The handler runs in the middle of the poll that read the frame and replaces the connection
  // under it. When it returns, the poll must stop, or "two" would count as chat in the new room.
  Connection c = net.chat.connect([&](int, const std::string&) {
    ++chats;
    wire = second;  // the next connection gets another wire
    net.join_room("ws://fake", "other", "Me");
  });
  // Both frames are on the wire before the step, so a single poll finds them.
  wire->push_body(from_slot(2, msg({{"k", "chat"}, {"t", "one"}})));
  wire->push_body(from_slot(2, msg({{"k", "chat"}, {"t", "two"}})));
  step();
  EXPECT_EQ(chats, 1);  // the second frame belonged to the old connection
  EXPECT_TRUE(net.active());
  EXPECT_EQ(net.room, "OTHER");
  EXPECT_EQ(net.chat_log.size(), 0u);
}

TEST_F(NetFrames, ChatRules) {
  // Said while still connecting: logged, not sent.
  wire->state = ByteStream::State::CONNECTING;
  net.join_room("ws://fake", "room", "Me");
  step();
  // Words said before WELCOME stay on this screen: they are not kept back and sent once the room
  // is open, as the empty check below shows.
  net.say("early words");
  EXPECT_EQ(net.chat_log.size(), 1u);
  wire->state = ByteStream::State::OPEN;
  step();
  EXPECT_TRUE(sent("chat").empty());
  wire->push_body(notice_body("WELCOME 1"));
  step();
  net.say(" \t ");
  EXPECT_TRUE(sent("chat").empty());
  // A line break inside the text becomes a space, so the words do not run together.
  net.say("line\nbreak");
  auto chats = sent("chat");
  ASSERT_EQ(chats.size(), 1u);
  EXPECT_EQ(chats[0].get_string("t"), "line break");
  // The log keeps the newest 40 lines: of n0 to n44, n0 to n4 have gone, and anything said earlier
  // went before them.
  for (int i = 0; i < 45; ++i) deliver(from_slot(2, msg({{"k", "chat"}, {"t", "n" + std::to_string(i)}})));
  ASSERT_EQ(net.chat_log.size(), Net::CHAT_LOG);
  EXPECT_EQ(net.chat_log.front().text, "n5");
  // Without an entry the name is made from the slot plus one, so slot 2 is Player 3.
  EXPECT_EQ(net.chat_log.back().name, "Player 3");  // no lobby entry for slot 2
}

TEST_F(NetFrames, StartMatchOnTheHost) {
  Net::Options o = fake_options();
  // Asked with people and computer clans together: 3 + 3 = 6 is above 4, which gives "large".
  o.map_for = [](int clans) { return clans > 4 ? std::string("large") : std::string("small"); };
  o.next_map = [](const std::string&) { return int64_t{3}; };
  o.bandits = [] { return std::string("hard"); };
  // This test needs options of its own and so a second Net. As step() and deliver() drive the
  // fixture's net, this one is polled by hand.
  Net host(o);
  Probe p(host);
  host.join_room("ws://fake", "room", "Host");
  host.poll(0.016, 1);
  wire->push_body(notice_body("WELCOME 0"));
  host.poll(0.016, 2);
  // Slot 3 arrives before slot 1 and slot 2 stays empty, to show that the clans follow slot order
  // and leave no gap.
  wire->push_body(from_slot(3, msg({{"k", "lobby"}, {"name", "Three"}, {"faction", "goblin"}})));
  wire->push_body(from_slot(1, msg({{"k", "lobby"}, {"name", "One"}})));
  host.poll(0.016, 3);
  host.ai_count = 3;
  host.start_match(4242, "mixed");
  ASSERT_EQ(p.started.size(), 1u);
  const Value& s = p.started[0];
  EXPECT_EQ(s.get_int("seed"), 4242);
  EXPECT_EQ(s.get_string("size"), "large");
  EXPECT_EQ(s.get_int("map"), 3);
  EXPECT_EQ(s.get_string("bandits"), "hard");
  const Array& slots = s.get_array("slots");
  ASSERT_EQ(slots.size(), 6u);
  // The index is the clan, the value the player's slot: clan 2 belongs to slot 3. Computer clans
  // have -1.
  const int64_t peers[] = {0, 1, 3, -1, -1, -1};
  // Slot 1 named no faction and gets human. With "mixed" the three computer clans alternate:
  // goblin, human, goblin.
  const char* factions[] = {"human", "human", "goblin", "goblin", "human", "goblin"};
  for (size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(slots[i].get_int("peer"), peers[i]) << i;
    EXPECT_EQ(slots[i].get_string("faction"), factions[i]) << i;
    EXPECT_EQ(slots[i].get_bool("human"), peers[i] >= 0) << i;
  }
  // The set-up that went out is the one the host uses.
  auto starts = sent("start");
  ASSERT_EQ(starts.size(), 1u);
  // The whole set-up is compared, because machines that start from different values would not play
  // the same battle.
  EXPECT_EQ(starts[0].get("setup"), s);
  // Computer clans never push the match past 8 clans.
  host.ai_count = 7;
  // 3 people and 7 computer clans would make 10, so only 5 of the computer clans get a place.
  host.start_match(1, "human");
  EXPECT_EQ(p.started.back().get_array("slots").size(), 8u);
}

}  // namespace
}  // namespace ewt

namespace ewt {
namespace {

using namespace nettest;

// The same fixture under another suite name, for how a connection ends and what is left
// afterwards.
class NetReasons : public NetOnFakeWire {};

// The reason for each way a message transport can end or stall.
TEST_F(NetReasons, EachScenarioHasItsReason) {
  using S = ByteStream::State;
  struct Case {
    const char* what;
    S first;            // state while connecting
    int frames_open;    // frames it is open before it ends (0: never opens)
    double seconds;     // frame time run
    const char* reason;
  } cases[] = {
      {"connecting for 10 s", S::CONNECTING, 0, 10.05, "No answer from the server"},
      {"still connecting at 9.9 s", S::CONNECTING, 0, 9.9, ""},
      {"closed before HELLO", S::CLOSED, 0, 0.1, "Could not connect"},
      {"closed after HELLO", S::OPEN, 2, 0.5, "Connection lost"},
  };
  // The second case ends while still connecting, so the third also shows that join_room can
  // replace an attempt in progress.
  for (const Case& c : cases) {
    wire = std::make_shared<FakeWire>();
    wire->state = c.first;
    net.join_room("ws://fake", "room", "Me");
    // Made after join_room, so the failures it records come from polling.
    Probe p(net);
    int opened = 0;
    // The small margin keeps rounding in the sum of 0.05 steps from adding one more step. That
    // matters for 9.9 s, which must stay below the time limit, while 10.05 s must pass it.
    for (double t = 0; t < c.seconds - 1e-9; t += 0.05) {
      step(0.05);
      // The state changes after the step, so with 2 open frames HELLO has already left and the
      // next step finds the stream closed. With 0 this never applies, as opened is at least 1 when
      // compared.
      if (wire->state == S::OPEN && ++opened == c.frames_open) wire->state = S::CLOSED;
    }
    std::vector<std::string> want;
    if (*c.reason) want.push_back(c.reason);
    EXPECT_EQ(p.failed, want) << c.what;
    EXPECT_EQ(net.active(), want.empty()) << c.what;
  }
  // No transport for web sockets in this build: it cannot even start.
  Net bare;
  // Here the Probe comes first, because the failure is raised inside join_room itself and no poll
  // follows.
  Probe p(bare);
  bare.join_room("wss://relay.example.org/ws", "room", "Me");
  EXPECT_EQ(p.failed, (std::vector<std::string>{"Could not reach the server"}));
}

TEST_F(NetReasons, LeaveKeepsTheChoicesAndForgetsTheRoom) {
  enter(1, "Keeper");
  net.my_faction = "goblin";
  net.ai_count = 3;
  // Readiness belongs to one room, so leaving must clear it, while the name, faction and number of
  // computer clans carry over to the next.
  net.my_ready = true;
  deliver(from_slot(2, msg({{"k", "chat"}, {"t", "x"}})));
  net.toggle_mute(2);
  net.leave();
  // The code itself stays in room after leaving; what goes is the slot, the players, the chat and
  // the mutes.
  EXPECT_EQ(net.room, "ROOM");
  EXPECT_EQ(net.my_name, "Keeper");
  EXPECT_EQ(net.my_faction, "goblin");
  EXPECT_EQ(net.ai_count, 3);
  EXPECT_EQ(net.my_slot, -1);
  EXPECT_FALSE(net.my_ready);
  EXPECT_TRUE(net.peers.empty() && net.chat_log.empty() && net.muted.empty());
  EXPECT_TRUE(wire->closed_by_client);
}

}  // namespace
}  // namespace ewt
