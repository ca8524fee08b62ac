// Start-up: open the window (or run headless without a display), register
// the built-in art and sounds with the assets facade, start the shared
// services, show the main scene and run until the window closes.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ai/computer_hooks.h"
#include "app/main_scene.h"
#include "app/match_scene.h"
#include "net/net.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/audio_mixer.h"
#include "session/session.h"
#include "session/updates.h"
#include "sim/save/save_game.h"
#include "sound/builtin_sounds.h"
#include "sound/sfx.h"
#include "ui/ui.h"
#include "world/art.h"
#include "world/builtin_assets.h"

namespace {

// The network client as the session reaches it.
class NetForSession final : public ewt::NetLink {
 public:
  ewt::Net* net = nullptr;
  void leave() override {
    if (net != nullptr) net->leave();
  }
  int64_t my_slot() const override { return net != nullptr ? net->my_slot : -1; }
};

// What the services and the title reach of each other. It outlives the App,
// so no service ever reaches a part that is already gone.
struct Shell {
  ewt::Session* session = nullptr;
  ewt::Updates* updates = nullptr;
  NetForSession net;
  ewt::MainScene::Services title;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> user_args(argv + 1, argv + argc);
  Shell shell;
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

  // The network client: HELLO carries our version, the relay's refusal of
  // an old one reaches the update notice, a host's match takes the session's
  // map choice.
  ewt::Net::Options net;
  net.game_version = [] { return ewt::Updates::mine(); };
  net.min_online = [&shell](const std::string& version) {
    if (shell.updates != nullptr) shell.updates->note_min_online(version);
  };
  net.map_for = [&shell](int clans) { return shell.session != nullptr ? shell.session->map_for(clans) : "medium"; };
  net.next_map = [&shell](const std::string& size) -> int64_t {
    return shell.session != nullptr ? shell.session->next_map(size) : 0;
  };
  net.bandits = [&shell] { return shell.session != nullptr ? shell.session->bandits : std::string("medium"); };
  shell.net.net = &app->add_service(std::make_unique<ewt::Net>(std::move(net)));

  // The session loads the settings (and hands the audio ones to the Sfx);
  // the update check starts with the first frame.
  ewt::Session::Options session;
  session.sfx = &sfx;
  session.net = &shell.net;
  session.wiring.match_hooks = [] {
    ewt::MatchHooks hooks = ewt::computer_hooks();
    ewt::SaveGame::install(hooks);
    return hooks;
  };
  // A match is shown by the in-match scene, which sets it up as the starter planned.
  session.wiring.match_scene = [](const ewt::SessionWiring::MatchSetUp& set_up) {
    return std::make_unique<ewt::MatchScene>(set_up);
  };
  // Every later return to the title builds the same screen (it reads no
  // switches again).
  session.wiring.title_scene = [&shell] { return std::make_unique<ewt::MainScene>(shell.title); };
  shell.session = &app->add_service(std::make_unique<ewt::Session>(std::move(session)));
  shell.updates = &app->add_service(std::make_unique<ewt::Updates>(user_args));

  ewt::MainScene::Services& title = shell.title;
  title.session = shell.session;
  title.updates = shell.updates;
  title.sfx = &sfx;
  title.args = user_args;
#ifndef NDEBUG
  title.debug_build = true;
#endif
  title.sandbox_row = std::getenv("EWT_SANDBOX") != nullptr;
  // A developer's shortcut: "--skirmish" goes straight into a skirmish
  // against one easy computer clan, started like any other.
  if (std::find(user_args.begin(), user_args.end(), "--skirmish") != user_args.end()) {
    shell.session->start_skirmish("easy");
  } else {
    app->change_scene(std::make_unique<ewt::MainScene>(title));
  }
  const int code = app->run();
  ewt::SaveGame::shutdown();  // a save still being written finishes before the process ends
  return code;
}
