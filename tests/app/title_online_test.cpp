// The title screen's "Online" entry and the online menu drawn into its menu
// column: the pages replace the main menu, the lobby's chat box takes the
// logo's place while it lasts, and "Back" brings the main menu again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "app/title_screen.h"
#include "core/console.h"
#include "core/user_files.h"
#include "net/chat_box.h"
#include "net/net.h"
#include "net/online_menu.h"
#include "platform/app.h"
#include "platform/headless_app.h"
#include "session/session.h"
#include "ui/ui.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace {

TEST(TitleOnline, TheOnlineEntryItsPagesTheLobbyAndBack) {
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char tmpl[] = "/tmp/ewt_title_online_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  UserFiles::set_folder_for_tests(tmpl);
  Console::set_sink([](const std::string&) {});
  {
    // The inner block destroys the title before the net, session and app it points to, and all of
    // them before the Ui and the user folder are reset below.
    auto app = headless_app();
    register_builtin_assets(app->assets());
    Ui::init(&app->assets());
    Session::Options so;
    so.rng_seed = 2;
    Session session(std::move(so));
    Net::Options no;
    no.lan_port = 0;
    no.relay_address = "127.0.0.1";
    no.beacon_address = "";
    Net net(no);
    TitleScreen::Env env;
    env.app = app.get();
    env.session = &session;
    env.net = &net;
    TitleScreen title(env);
    // The title is not the app's scene here, so its frame, end_frame and layout are called by
    // hand. The network is polled first so that the menu sees its news in the same frame.
    const auto frame = [&] {
      net.poll(0.016, app->ticks_ms());
      app->step_frame(0.016);
      title.frame(0.016);
      title.ui.end_frame();
      title.ui.layout();
    };
    auto captions = title.menu_captions();
    const auto at = [&](const std::string& c) { return std::find(captions.begin(), captions.end(), c) - captions.begin(); };
    // A missing caption gives the list's size as its position, so this must hold before the
    // neighbours are compared.
    ASSERT_LT(at("Online"), static_cast<long>(captions.size()));
    EXPECT_EQ(at("Online"), at("Skirmish") + 1);
    EXPECT_EQ(at("Settings"), at("Online") + 1);

    title.find_button("Online")->press();
    frame();
    ASSERT_NE(title.online(), nullptr);
    EXPECT_EQ(title.online()->_page(), "online");
    EXPECT_NE(title.find_button("Host on Wi-Fi"), nullptr);
    EXPECT_EQ(title.find_button("Skirmish"), nullptr);

    title.find_button("Host on Wi-Fi")->press();
    // Hosting may take several polls to reach the lobby. The limit of 600 frames, 9.6 s of game
    // time, turns a lobby that never opens into a failure, not a hang.
    for (int i = 0; i < 600 && title.online()->_page() != "lobby"; ++i) frame();
    ASSERT_EQ(title.online()->_page(), "lobby");
    frame();
    EXPECT_NE(title.ui.base().find("chat_box"), nullptr);
    EXPECT_FALSE(title.logo->visible);
    EXPECT_NE(title.find_button("Start battle"), nullptr);

    title.find_button("Leave")->press();
    frame();
    EXPECT_EQ(title.online()->_page(), "online");
    EXPECT_EQ(title.ui.base().find("chat_box"), nullptr);
    EXPECT_TRUE(title.logo->visible);
    // Leaving the lobby must also end the connection, not just change the page.
    EXPECT_FALSE(net.active());

    title.find_button("Back")->press();
    frame();
    EXPECT_NE(title.find_button("Online"), nullptr);
    EXPECT_EQ(title.find_button("Host on Wi-Fi"), nullptr);
    // Pending writes have to finish while the temporary folder is still the user folder.
    Session::flush();
  }
  Ui::init(nullptr);
  Console::set_sink(nullptr);
  UserFiles::set_folder_for_tests("");
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
}

}  // namespace
}  // namespace ewt
