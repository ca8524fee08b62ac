// Start-up's network wiring: a start from the host begins one network
// match; a repeated start while that match runs begins no second one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "ai/computer_hooks.h"
#include "app/network_wiring.h"
#include "core/console.h"
#include "core/user_files.h"
#include "platform/app.h"
#include "platform/audio_mixer.h"
#include "platform/headless_app.h"
#include "session/session.h"
#include "session/updates.h"
#include "sim/match.h"
#include "sound/sfx.h"

namespace ewt {
namespace {

// Does nothing but own the match, so the starter can be tested without fog, view or controls.
struct GameScene : Scene {
  std::unique_ptr<Match> match;
};

// Emits the started signal by hand, as if the host had sent it, and counts how often the Session
// asks for a match scene.
TEST(NetworkWiring, ARepeatedStartBeginsNoSecondMatch) {
  char tmpl[] = "/tmp/ewt_wiring_test_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  UserFiles::set_folder_for_tests(tmpl);
  Console::set_sink([](const std::string&) {});
  {
    // The inner scope destroys the wiring, the app and its services before the sink and the user
    // folder are put back.
    auto app = headless_app();
    Sfx& sfx = app->add_service(std::make_unique<Sfx>(std::make_unique<AudioMixer>(AudioMixer::Offline, 8000),
                                                      app->assets(), std::vector<std::string>{}));
    // The order matters: the Session's options need the wiring's link, while attach() needs the
    // finished Session and Updates.
    NetworkWiring wiring(*app, sfx);
    int matches = 0;
    Session::Options so;
    so.rng_seed = 4;
    so.net = &wiring.link();
    so.wiring.match_hooks = [] { return computer_hooks(); };
    so.wiring.match_scene = [&matches](const SessionWiring::MatchSetUp& set_up) {
      ++matches;
      auto s = std::make_unique<GameScene>();
      s->match = std::make_unique<Match>();
      // The new Match is blank until set_up fills it from the start that was received.
      set_up(*s->match, computer_hooks());
      return s;
    };
    Session& session = app->add_service(std::make_unique<Session>(std::move(so)));
    Updates::Options uo;
    // A null transfer keeps the test from making any HTTP request.
    uo.fetch = [](const HttpOptions&) -> std::unique_ptr<HttpTransfer> { return nullptr; };
    Updates& updates = app->add_service(std::make_unique<Updates>(std::vector<std::string>{"--no-check"}, uo));
    wiring.attach(session, updates);

    Net& net = wiring.net();
    net.my_slot = 0;
    Array slots;
    slots.push_back(Value::dict_of({{"peer", 0}, {"name", "Ada"}, {"faction", "human"}, {"human", true}}));
    slots.push_back(Value::dict_of({{"peer", 1}, {"name", "Bo"}, {"faction", "goblin"}, {"human", true}}));
    const Value setup = Value::dict_of({{"slots", Value(slots)}, {"seed", 777}, {"level", "medium"},
                                        {"size", "small"}, {"map", 0}, {"bandits", "off"}});
    std::string reason;
    // Checked first, so that a setup the Session refuses fails here with its reason and not later
    // as a puzzling count of 0.
    ASSERT_TRUE(Session::check_net_setup(setup, reason)) << reason;
    net.started.emit(setup);
    app->step_frame(0.016);
    EXPECT_EQ(matches, 1);
    EXPECT_EQ(session.mode, "net");
    net.started.emit(setup);
    // The frame is needed before counting: a second match put off until the next frame would
    // otherwise go unnoticed.
    app->step_frame(0.016);
    EXPECT_EQ(matches, 1);
    Session::flush();
  }
  Console::set_sink(nullptr);
  UserFiles::set_folder_for_tests("");
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
}

}  // namespace
}  // namespace ewt
