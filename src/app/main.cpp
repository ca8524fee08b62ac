// Start-up: open the window (or run headless without a display), register
// the built-in art and sounds with the assets facade, start the shared
// services, show the main scene and run until the window closes.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/main_scene.h"
#include "app/match_scene.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/audio_mixer.h"
#include "sim/save/save_game.h"
#include "sound/builtin_sounds.h"
#include "sound/sfx.h"
#include "world/art.h"
#include "world/builtin_assets.h"

int main(int argc, char** argv) {
  std::vector<std::string> user_args(argv + 1, argv + argc);
  ewt::AppOptions options;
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
  ewt::Sfx& sfx =
      app->add_service(std::make_unique<ewt::Sfx>(std::make_unique<ewt::AudioMixer>(), app->assets(), user_args));
  // Temporary start path until the title menus exist: "--skirmish" goes
  // straight into a skirmish against one easy computer clan.
  if (std::find(user_args.begin(), user_args.end(), "--skirmish") != user_args.end()) {
    ewt::MatchScene::Options skirmish;
    skirmish.seed = static_cast<int64_t>(std::time(nullptr));
    app->change_scene(std::make_unique<ewt::MatchScene>(skirmish));
    sfx.play_music("village");
  } else {
    app->change_scene(std::make_unique<ewt::MainScene>());
    sfx.play_music("title");
  }
  const int code = app->run();
  ewt::SaveGame::shutdown();  // a save still being written finishes before the process ends
  return code;
}
