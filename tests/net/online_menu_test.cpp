// The online pages driven as a player would, headless: the settings they
// store, what they refuse, and whole lobbies on loopback (a LAN host and its
// guest, rooms on our relay) with joining, sides, computer clans, Ready,
// Start, chat, the host leaving and failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/lobby.h"
#include "online_fixture.h"
#include "platform/tcp_listener.h"

namespace ewt {
namespace {

using onlinetest::Machine;
using onlinetest::OnlineStage;

using OnlineMenuPages = OnlineStage;
using OnlineLobby = OnlineStage;

// The drawn button with this caption in a menu column (null when none).
gui::Button* drawn(gui::Widget& w, const std::string& caption) {
  for (const auto& c : w.children()) {
    if (c->freeing()) continue;
    if (c->is_button() && c->caption() == caption) return static_cast<gui::Button*>(c.get());
    if (gui::Button* b = drawn(*c, caption)) return b;
  }
  return nullptr;
}

bool has(const std::vector<std::string>& texts, const std::string& t) {
  return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// A row of another player: its ping may follow once measured.
bool has_row(const std::vector<std::string>& texts, const std::string& row) {
  return std::any_of(texts.begin(), texts.end(), [&row](const std::string& t) {
    return t == row || (t.rfind(row + "  ", 0) == 0 && t.size() > row.size() + 2 && t.back() == 's');
  });
}

TEST_F(OnlineMenuPages, TheOnlinePageAndItsUpdateOffer) {
  Machine& m = add("Ada");
  m.menu->page();
  EXPECT_EQ(m.menu->_page(), "online");
  EXPECT_EQ(m.menu->model().texts(),
            (std::vector<std::string>{"Your name", "Host on Wi-Fi", "Join on Wi-Fi", "Online room", "Back"}));
  m.menu->type("Your name", "Zed");
  EXPECT_EQ(m.session->player_name, "Zed");

  // Too old for online rooms: the room entry becomes a download offer.
  Updates::Options uo;
  uo.fetch = [](const HttpOptions&) -> std::unique_ptr<HttpTransfer> { return nullptr; };
  Updates updates({"--no-check"}, uo);
  updates.min_online = "99.0";
  int opened = 0;
  OnlineMenu::Env e;
  e.host = m.title.get();
  e.net = m.net.get();
  e.session = m.session.get();
  e.updates = &updates;
  e.open_download = [&opened] { ++opened; };
  OnlineMenu old(e);
  old.page();
  const auto texts = old.model().texts();
  EXPECT_TRUE(has(texts, "Online rooms need version 99.0 or newer."));
  EXPECT_FALSE(has(texts, "Online room"));
  EXPECT_TRUE(old.press("Download the update"));
  EXPECT_EQ(opened, 1);

  EXPECT_TRUE(m.menu->press("Back"));
  EXPECT_EQ(m.menu->_page(), "");
  EXPECT_EQ(m.title->main_menus, 1);
}

TEST_F(OnlineMenuPages, RoomCodesServersAndAddressesAsStored) {
  Machine& m = add("Ada");
  m.menu->page();
  m.menu->press("Online room");
  ASSERT_EQ(m.menu->_page(), "room");
  const std::string fresh = m.session->net_room;
  ASSERT_EQ(fresh.size(), 4u);
  EXPECT_EQ(fresh.find_first_of("IO"), std::string::npos);
  // A fresh code is kept for the run: the page shows the same one again.
  m.menu->press("Back");
  m.menu->press("Online room");
  EXPECT_EQ(m.session->net_room, fresh);

  m.menu->type("Room code", "wxyz");
  EXPECT_EQ(m.session->net_room, "WXYZ");

  for (const char* bad : {"", "   ", "AB CD"}) {
    m.title->toasts.clear();
    m.menu->type("Room code", bad);
    EXPECT_TRUE(m.menu->press("Enter room"));
    ASSERT_EQ(m.title->toasts.size(), 1u) << bad;
    EXPECT_EQ(m.title->toasts[0], "Type a room code");
    EXPECT_EQ(m.menu->_page(), "room");
    EXPECT_FALSE(m.net->active());
  }

  m.menu->press("Advanced");
  ASSERT_EQ(m.menu->_page(), "advanced");
  m.menu->type("Server", " " + m.net->default_server() + " ");
  EXPECT_EQ(m.session->net_server, "");
  m.menu->type("Server", "127.0.0.1:9");
  EXPECT_EQ(m.session->net_server, "127.0.0.1:9");
  m.menu->press("Back");
  EXPECT_EQ(m.menu->_page(), "room");

  m.menu->press("Back");
  m.menu->press("Join on Wi-Fi");
  EXPECT_EQ(m.menu->_page(), "join");
  EXPECT_TRUE(m.net->finding() || m.net->found.empty());
  EXPECT_TRUE(has(m.menu->model().texts(), "Looking... (the host taps Host on Wi-Fi)"));
  m.menu->press("Type address");
  EXPECT_EQ(m.menu->_page(), "join_ip");
  EXPECT_FALSE(m.net->finding());
  m.menu->type("Host's address", "   ");
  m.menu->press("Join");
  EXPECT_EQ(m.title->toasts.back(), "Type the address shown at the bottom of the host's lobby");
  EXPECT_EQ(m.menu->_page(), "join_ip");
}

TEST_F(OnlineLobby, AGuestJoinsPicksASideGetsReadyAndOneStartReachesBoth) {
  auto pair_ = lan_pair();
  Machine* host = pair_.first;
  Machine* guest = pair_.second;
  // Rows in slot order, one's own marked.
  EXPECT_TRUE(has(host->menu->model().texts(), "Ada (you) - Human - host"));
  const auto guest_rows = guest->menu->model().texts();
  EXPECT_TRUE(has(guest_rows, "Brother (you) - Human - not ready"));
  EXPECT_TRUE(has(host->menu->model().texts(), "Wi-Fi game: others tap Join on Wi-Fi"));
  // The chat box replaces the logo on both machines.
  ASSERT_NE(host->menu->_chat(), nullptr);
  ASSERT_NE(guest->menu->_chat(), nullptr);
  EXPECT_FALSE(host->title->logo()->visible);

  // The host's computer clans run 0..6 beside two players; Start waits for Ready.
  const OnlineItem* ai = host->menu->find("AI clans:");
  ASSERT_NE(ai, nullptr);
  EXPECT_EQ(ai->options.size(), 7u);
  EXPECT_FALSE(host->menu->find("Start battle")->enabled);
  EXPECT_NE(host->menu->find(Lobby::NOTE_READY), nullptr);
  EXPECT_EQ(host->menu->find("Start battle")->row, 2);

  gui::Button* human = drawn(guest->title->menu(), "Human");
  ASSERT_NE(human, nullptr);
  EXPECT_TRUE(human->button_pressed);
  ASSERT_TRUE(guest->menu->pick("Your side:", "goblin"));
  step();
  // Redrawn in place: the same buttons, the pick now shown pressed.
  EXPECT_EQ(drawn(guest->title->menu(), "Human"), human);
  EXPECT_FALSE(human->button_pressed);
  ASSERT_NE(drawn(guest->title->menu(), "Goblin"), nullptr);
  EXPECT_TRUE(drawn(guest->title->menu(), "Goblin")->button_pressed);
  EXPECT_TRUE(drawn(host->title->menu(), "0")->button_pressed);
  ASSERT_TRUE(guest->menu->press("Ready!"));
  EXPECT_NE(guest->menu->find("I'm not ready"), nullptr);
  ASSERT_TRUE(wait([&] { return host->menu->find("Start battle")->enabled; }));
  EXPECT_TRUE(has_row(host->menu->model().texts(), "Brother - Goblin - READY"));
  EXPECT_EQ(host->menu->find(Lobby::NOTE_READY), nullptr);

  // Chat from the guest reaches the host's box.
  guest->net->say("hello there");
  ASSERT_TRUE(wait([&] { return host->menu->_chat()->line_count() == 1; }));
  EXPECT_EQ(host->menu->_chat()->line_text(0), "Brother: hello there");

  // Two presses of Start in one frame give one match.
  ASSERT_TRUE(host->menu->press("Start battle"));
  EXPECT_FALSE(host->menu->press("Start battle"));
  EXPECT_FALSE(host->menu->find("Start battle")->enabled);
  ASSERT_TRUE(wait([&] { return host->started.size() == 1 && guest->started.size() == 1; }));
  nettest::settle([&] { step(); });
  EXPECT_EQ(host->started.size(), 1u);
  EXPECT_TRUE(host->menu->match_started());
  EXPECT_TRUE(guest->menu->match_started());
  EXPECT_EQ(host->started[0].get_array("slots").size(), 2u);
}

TEST_F(OnlineLobby, TheComputerClansFollowThePlayersAndReachTheGuests) {
  auto pair_ = lan_pair();
  Machine* host = pair_.first;
  Machine* guest = pair_.second;
  const int port = host->net->relay()->port();
  Machine& third = add("Cy", port);
  third.menu->join_found("127.0.0.1");
  ASSERT_TRUE(wait([&] { return host->net->peers.size() == 3 && third.menu->_page() == "lobby"; }));
  ASSERT_EQ(host->menu->find("AI clans:")->options.size(), 6u);  // 0..5
  ASSERT_TRUE(host->menu->pick("AI clans:", "5"));
  ASSERT_TRUE(wait([&] { return guest->net->ai_count == 5; }));
  EXPECT_NE(guest->menu->find("AI clans: 5. Waiting for the host to start..."), nullptr);

  Machine& fourth = add("Di", port);
  fourth.menu->join_found("127.0.0.1");
  ASSERT_TRUE(wait([&] { return host->net->peers.size() == 4 && guest->net->ai_count == 4 && fourth.net->ai_count == 4; }));
  EXPECT_EQ(host->net->ai_count, 4);
  EXPECT_EQ(host->menu->find("AI clans:")->options.size(), 5u);
  EXPECT_NE(guest->menu->find("AI clans: 4. Waiting for the host to start..."), nullptr);
}

TEST_F(OnlineLobby, ThePeersTextIsShownCleanAndAnUnknownSideReadsAsHuman) {
  auto pair_ = lan_pair("Ada", std::string("Br\x01o\xff") + std::string(40, 'x'));
  Machine* host = pair_.first;
  Machine* guest = pair_.second;
  guest->net->my_faction = "elf";
  guest->net->send_lobby();
  ASSERT_TRUE(wait([&] { return host->net->peers.size() == 2 && host->net->peers[1].name.size() > 30; }));
  nettest::settle([&] { step(); });
  EXPECT_EQ(host->net->peers[1].faction, "human");
  // The ping may follow, once it is measured.
  const std::string want = "Bro\xEF\xBF\xBD" + std::string(20, 'x') + " - Human - not ready";
  const auto texts = host->menu->model().texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[2].substr(0, want.size()), want);
}

TEST_F(OnlineLobby, TheHostLeavingSendsTheGuestBackByEitherRoute) {
  // Our room relay reports slot 0 leaving.
  start_room_relay();
  Machine& host = add("Ada");
  Machine& guest = add("Brother");
  host.session->net_room = "ROOM";
  guest.session->net_room = "room";
  host.session->net_server = room_server();
  guest.session->net_server = room_server();
  host.menu->room();
  host.menu->press("Enter room");
  ASSERT_TRUE(wait([&] { return host.menu->_page() == "lobby"; }));
  EXPECT_TRUE(has(host.menu->model().texts(), "Room ROOM: share this code"));
  guest.menu->room();
  guest.menu->press("Enter room");
  ASSERT_TRUE(wait([&] { return guest.menu->_page() == "lobby" && guest.net->peers.size() == 2; }));
  host.menu->press("Leave");
  EXPECT_EQ(host.menu->_page(), "online");
  ASSERT_TRUE(wait([&] { return guest.menu->_page() == "online"; }));
  EXPECT_EQ(guest.title->toasts.back(), "The host left");
  EXPECT_FALSE(guest.net->active());
  EXPECT_EQ(guest.menu->_chat(), nullptr);

  // A LAN host's own relay goes with it: the connection drops.
  auto pair_ = lan_pair();
  Machine* lan_host = pair_.first;
  Machine* lan_guest = pair_.second;
  lan_host->menu->press("Leave");
  ASSERT_TRUE(wait([&] { return lan_guest->menu->_page() == "online"; }));
  EXPECT_EQ(lan_guest->title->toasts.back(), "Connection lost");
  step();
  EXPECT_TRUE(lan_guest->title->logo()->visible);
}

TEST_F(OnlineLobby, FailuresAndRefusedSetUpsAreToastedAndLeadToTheOnlinePage) {
  // Nothing listens there: the connecting page gives way to the online page.
  int closed_port = 0;
  {
    TcpListener l;
    std::string why;
    ASSERT_TRUE(l.listen("127.0.0.1", 0, why)) << why;
    closed_port = l.port();
  }
  Machine& m = add("Ada", closed_port);
  m.menu->page();
  m.menu->join_found("127.0.0.1");
  EXPECT_EQ(m.menu->_page(), "connecting");
  ASSERT_TRUE(wait([&] { return m.menu->_page() == "online"; }));
  ASSERT_FALSE(m.title->toasts.empty());
  EXPECT_FALSE(m.title->toasts.back().empty());

  // A server that cannot even be named fails at once, still leaving the connecting page.
  m.title->toasts.clear();
  m.session->net_server = "127.0.0.1:notaport";
  m.menu->room();
  m.menu->press("Enter room");
  EXPECT_EQ(m.menu->_page(), "online");
  ASSERT_EQ(m.title->toasts.size(), 1u);
  EXPECT_FALSE(m.net->active());

  // Hosting on a port that is taken: the reason, and the online page stays.
  {
    TcpListener taken;
    std::string why;
    ASSERT_TRUE(taken.listen("127.0.0.1", 0, why)) << why;
    Machine& busy = add("Cy", taken.port());
    busy.menu->page();
    busy.menu->host_wifi();
    EXPECT_EQ(busy.menu->_page(), "online");
    ASSERT_EQ(busy.title->toasts.size(), 1u);
    EXPECT_EQ(busy.title->toasts[0], "Could not open port " + std::to_string(taken.port()) + " on this device");
  }

  // A set-up the session cannot play leaves no dead lobby.
  auto pair_ = lan_pair();
  Machine* guest = pair_.second;
  guest->net->started.emit(Value::dict_of({{"slots", Value(Array())}}));
  EXPECT_EQ(guest->menu->_page(), "online");
  EXPECT_FALSE(guest->title->toasts.empty());
  EXPECT_FALSE(guest->menu->match_started());
  EXPECT_FALSE(guest->net->active());
}

TEST_F(OnlineLobby, AHeldTalkKeyIsLetGoWhenTheLobbyCloses) {
  Machine& host = add("Ada");
  host.menu->host_wifi();
  ASSERT_TRUE(wait([&] { return host.menu->_page() == "lobby"; }));
  Machine& guest = add("Brother", host.net->relay()->port(), true);
  guest.menu->join_found("127.0.0.1");
  ASSERT_TRUE(wait([&] { return guest.menu->_page() == "lobby" && guest.menu->_chat() != nullptr; }));
  ChatBox* chat = guest.menu->_chat();
  step();
  EXPECT_TRUE(chat->key(InputEvent::key_event(SDLK_v, SDL_SCANCODE_V, true)));
  EXPECT_TRUE(guest.voice->hold);
  host.menu->press("Leave");  // the host's relay stops
  ASSERT_TRUE(wait([&] { return guest.menu->_page() == "online"; }));
  EXPECT_FALSE(guest.voice->hold);
  EXPECT_EQ(guest.menu->_chat(), nullptr);
}

}  // namespace
}  // namespace ewt

namespace ewt {
namespace {

TEST_F(OnlineLobby, ThePlayersListMutesAndTheBoxesSendPhrasesAndText) {
  auto pair_ = lan_pair();
  Machine* host = pair_.first;
  Machine* guest = pair_.second;
  ChatBox* lobby_box = guest->menu->_chat();
  ASSERT_NE(lobby_box, nullptr);
  lobby_box->toggle_players();
  EXPECT_EQ(lobby_box->player_rows(), (std::vector<std::string>{"Ada"}));  // the others only
  gui::Button* mute = drawn(lobby_box->players_list(), "Mute");
  ASSERT_NE(mute, nullptr);
  mute->press();
  EXPECT_EQ(guest->net->muted.count(0), 1u);
  gui::Button* unmute = drawn(lobby_box->players_list(), "Unmute");
  ASSERT_NE(unmute, nullptr);
  unmute->press();
  EXPECT_EQ(guest->net->muted.count(0), 0u);

  // A quick phrase from the lobby, typed text from a battle's compact box.
  lobby_box->send_quick(0);
  ChatBox::Env e;
  e.net = host->net.get();
  bool focus = false;
  e.text_focus = [&focus](bool on) { focus = on; };
  gui::GuiLayer battle;
  ChatBox& compact = battle.base().add(std::make_unique<ChatBox>(e, true));
  compact.toggle_entry();
  EXPECT_TRUE(focus);
  compact.field().set_text("  on my way  ");
  compact.send_typed();
  EXPECT_EQ(compact.field().text(), "");
  EXPECT_FALSE(compact.entry_open());
  EXPECT_FALSE(focus);
  ASSERT_TRUE(wait([&] { return guest->net->chat_log.size() == 2 && host->net->chat_log.size() == 2; }));
  // Each machine shows its own line at once and the other's on arrival.
  EXPECT_EQ(compact.line_text(0), "Ada: on my way");
  EXPECT_EQ(compact.line_text(1), "Brother: Attack!");
  EXPECT_EQ(lobby_box->line_text(0), "Brother: Attack!");
  EXPECT_EQ(lobby_box->line_text(1), "Ada: on my way");
}

}  // namespace
}  // namespace ewt

namespace ewt {
namespace {

TEST_F(OnlineLobby, APressUnderWaySurvivesALobbyRebuild) {
  auto pair_ = lan_pair();
  Machine* host = pair_.first;
  Machine* guest = pair_.second;
  step();
  gui::Button* ready = drawn(guest->title->menu(), "Ready!");
  ASSERT_NE(ready, nullptr);
  const Rect r = ready->global_rect();
  const Vec2 at(r.x + r.w / 2, r.y + r.h / 2);
  guest->title->ui_layer.handle(InputEvent::mouse_motion(at, {}));
  guest->title->ui_layer.handle(InputEvent::mouse_button(MouseButton::Left, true, at));
  // The host adds a computer clan meanwhile: the guest's lobby is rebuilt.
  ASSERT_TRUE(host->menu->pick("AI clans:", "2"));
  ASSERT_TRUE(wait([&] { return guest->net->ai_count == 2; }));
  EXPECT_NE(guest->menu->find("AI clans: 2. Waiting for the host to start..."), nullptr);
  EXPECT_EQ(drawn(guest->title->menu(), "Ready!"), ready);
  guest->title->ui_layer.handle(InputEvent::mouse_button(MouseButton::Left, false, at));
  EXPECT_TRUE(guest->net->my_ready);
  ASSERT_TRUE(wait([&] { return host->net->peers[1].ready; }));
}

}  // namespace
}  // namespace ewt
