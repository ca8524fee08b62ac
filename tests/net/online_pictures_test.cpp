// Pictures of every online page, a full lobby in two columns and the chat
// box in both forms, drawn headless into artefacts/online/ for a look by eye.
// Each picture must also show something: the menu column is not empty.
#include <gtest/gtest.h>

#include <filesystem>

#include "net/lobby.h"
#include "online_fixture.h"
#include "platform/canvas.h"
#include "platform/image.h"

namespace ewt {
namespace {

using onlinetest::Machine;
using onlinetest::OnlineStage;

class OnlinePictures : public OnlineStage {
 protected:
  void picture(onlinetest::FakeTitle& t, const std::string& name, gui::GuiLayer* extra = nullptr) {
    t.frame(0.0);
    Canvas& c = app_->canvas();
    c.clear(Color::hex("2f5d3a"));
    t.ui_layer.set_view_size(c.size());
    t.ui_layer.draw(c);
    if (extra != nullptr) {
      extra->set_view_size(c.size());
      extra->layout();
      extra->draw(c);
    }
    Image shot;
    ASSERT_TRUE(c.read_pixels({0, 0, c.size().x, c.size().y}, shot));
    std::filesystem::create_directories("artefacts/online");
    std::string reason;
    EXPECT_TRUE(shot.save_png("artefacts/online/" + name + ".png", reason)) << reason;
  }
};

TEST_F(OnlinePictures, EveryPageTheFullLobbyAndBothChatBoxes) {
  Machine& m = add("Ada");
  const auto page = [&](const char* name, const std::function<void()>& show) {
    show();
    EXPECT_EQ(m.menu->_page(), name);
    EXPECT_FALSE(m.title->menu().children().empty());
    picture(*m.title, std::string("page_") + name);
  };
  page("online", [&] { m.menu->page(); });
  page("join", [&] { m.menu->join_wifi(); });
  page("join_ip", [&] { m.menu->join_ip(); });
  page("room", [&] { m.menu->room(); });
  page("advanced", [&] { m.menu->advanced(); });

  // A host with five guests: the rows go into two columns.
  auto pair_ = lan_pair("Ada", "Brother");
  Machine* host = pair_.first;
  Machine* guest = pair_.second;
  const int port = host->net->relay()->port();
  const char* names[] = {"Cyne", "Dunstan", "Eadgyth", "Frideswide"};
  for (const char* n : names) add(n, port).menu->join_found("127.0.0.1");
  ASSERT_TRUE(wait([&] { return host->net->peers.size() == 6; }));
  guest->menu->pick("Your side:", "goblin");
  guest->menu->press("Ready!");
  guest->net->say("Ready when you are");
  host->net->say("Two clans of goblins coming");
  ASSERT_TRUE(wait([&] { return host->net->chat_log.size() == 2 && guest->net->chat_log.size() == 2; }));
  step();
  EXPECT_EQ(host->menu->model().items[1].columns, 2);
  picture(*host->title, "lobby_host");
  picture(*guest->title, "lobby_guest");
  guest->menu->connecting();
  picture(*guest->title, "page_connecting");

  // The compact box of a network match, with its quick phrases open.
  gui::GuiLayer battle;
  ChatBox::Env e;
  e.net = host->net.get();
  auto box = std::make_unique<ChatBox>(e, true);
  box->set_pin(1.0, 1.0, -20, -200);
  box->grow_h = gui::Grow::Begin;
  box->grow_v = gui::Grow::Begin;
  host->net->chat_log.push_back({1, "Brother", std::string(120, 'w')});
  ChatBox& compact = battle.base().add(std::move(box));
  compact.show_lines();
  compact.toggle_quick();
  compact.frame(0.0);
  onlinetest::FakeTitle empty;
  empty.logo()->visible = false;
  picture(empty, "chat_compact", &battle);
}

}  // namespace
}  // namespace ewt
