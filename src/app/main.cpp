// Start-up: open the window (or run headless without a display), register
// the built-in art and sounds with the assets facade, start the shared
// services, show the main scene and run until the window closes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai/computer_hooks.h"
#include "app/main_scene.h"
#include "app/match_scene.h"
#include "app/network_wiring.h"
#include "net/chat_box_part.h"
#include "ui/hud.h"
#include "app/online_lobby_driver.h"
#include "story/story_factory.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/audio_mixer.h"
#include "runner/tester.h"
#include "session/session.h"
#include "session/updates.h"
#include "sim/save/save_game.h"
#include "sound/builtin_sounds.h"
#include "sound/sfx.h"
#include "world/art.h"
#include "ui/ui.h"
#include "world/builtin_assets.h"

int main(int argc, char** argv) {
  std::vector<std::string> user_args(argv + 1, argv + argc);
  ewt::AppOptions options;
  // A newcomer's first run says in one line what it falls back to (on
  // stderr, so scripted runs keep their stdout lines exact).
  if (!ewt::Window::display_available()) std::fprintf(stderr, "no display: running headless\n");
  std::string reason;
  std::unique_ptr<ewt::App> app = ewt::App::create(options, reason);
  if (!app && !options.window.headless && ewt::Window::display_available()) {
    std::fprintf(stderr, "ewt: %s; going on without a window\n", reason.c_str());
    options.window.headless = true;
    app = ewt::App::create(options, reason);
  }
  if (!app) {
    std::fprintf(stderr, "ewt: %s\n", reason.c_str());
    return 1;
  }
  ewt::register_builtin_assets(app->assets());
  ewt::register_builtin_sounds(app->assets());
  ewt::Art::init(app->assets());
  ewt::Ui::init(&app->assets());
  auto mixer = std::make_unique<ewt::AudioMixer>();
  if (mixer->fallback_reason().rfind("no audio", 0) == 0) std::fprintf(stderr, "no audio device: sound off\n");
  ewt::Sfx& sfx = app->add_service(std::make_unique<ewt::Sfx>(std::move(mixer), app->assets(), user_args));

  // The network client, voice chat and the lockstep of network matches.
  ewt::NetworkWiring network(*app, sfx);

  // The session loads the settings (and hands the audio ones to the Sfx);
  // the update check starts with the first frame.
  ewt::Session::Options session;
  session.sfx = &sfx;
  session.net = &network.link();
  session.wiring.match_hooks = [&network] {
    ewt::MatchHooks hooks = ewt::computer_hooks();
    ewt::SaveGame::install(hooks);
    network.add_hooks(hooks);
    return hooks;
  };
  ewt::Session* the_session = nullptr;  // set once the session stands
  session.wiring.match_scene = [&the_session, &network](const ewt::SessionWiring::MatchSetUp& set_up) -> std::unique_ptr<ewt::Scene> {
    auto scene = std::make_unique<ewt::MatchScene>(set_up);
    scene->session = the_session;
    scene->worst_ping = [&network] { return static_cast<int>(network.net().worst_ping()); };
    // The compact chat box of network matches (the HUD builds it only in those).
    if (ewt::Hud* hud = scene->hud()) {
      ewt::ChatBox::Env chat;
      chat.net = &network.net();
      chat.voice = &network.voice();
      chat.voice_mode = [&the_session] { return the_session != nullptr ? the_session->voice_mode : std::string("ptt"); };
      ewt::MatchScene* ms = scene.get();
      chat.text_focus = [ms](bool on) { ms->cam.text_focus = on; };
      hud->add_part("chat", std::make_unique<ewt::ChatBoxPart>(std::move(chat)));
    }
    return scene;
  };
  // --- stories: the campaign mission (they reach the session once it stands) ---
  ewt::Session* story_session = nullptr;
  ewt::App* story_app = app.get();
  session.wiring.make_story = [story_app, &story_session](const ewt::StoryStart& start) {
    return ewt::make_story(start, *story_app, story_session);
  };
  session.wiring.story_modes = ewt::story_modes();
  // --- end of stories ---
  ewt::MainScene::Services title;
  title.args = user_args;
  title.sfx = &sfx;
#ifndef NDEBUG
  title.debug_build = true;
#endif
  title.sandbox_row = std::getenv("EWT_SANDBOX") != nullptr;
  title.net = &network.net();
  title.voice = &network.voice();
  // Every later return to the title builds the same screen (it reads no
  // switches again).
  ewt::MainScene::Services* shared_title = &title;
  session.wiring.title_scene = [shared_title] { return std::make_unique<ewt::MainScene>(*shared_title); };
  ewt::Session& s = app->add_service(std::make_unique<ewt::Session>(std::move(session)));
  the_session = &s;
  story_session = &s;
  ewt::Updates& updates = app->add_service(std::make_unique<ewt::Updates>(user_args));
  title.session = &s;
  title.updates = &updates;
  title.lobby = [&app, &network, &s]() -> std::unique_ptr<ewt::LobbyDriver> {
    return std::make_unique<ewt::OnlineLobbyDriver>(*app, network.net(), s);
  };
  network.attach(s, updates);
  // The scenario runner: the title hands it the switches once per run.
  ewt::Tester::init({app.get(), &s, &sfx, &network.net(), &network.voice()});
  title.runner.sound_check = [] { ewt::Tester::sound_check(); };
  title.runner.start = [](const std::vector<std::string>& args) { ewt::Tester::start(args); };
  // A developer's shortcut: "--skirmish" goes straight into a skirmish
  // against one easy computer clan, started like any other.
  if (std::find(user_args.begin(), user_args.end(), "--skirmish") != user_args.end()) {
    s.start_skirmish("easy");
  } else {
    app->change_scene(std::make_unique<ewt::MainScene>(title));
  }
  // A run that printed a failed check never ends as a success.
  const int code = ewt::Tester::final_code(app->run());
  ewt::SaveGame::shutdown();  // a save still being written finishes before the process ends
  return code;
}
