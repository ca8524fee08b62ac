// story_shots: the campaign mission's own layers drawn to PNG files for a
// look by eye: the prologue under its letterbox bars, a step with its
// objective and world marker, and the closing path choice.
//
//   story_shots [out-folder]        (default: artefacts/story)
//
// It plays the mission headless in a per-user folder of its own. Exit
// status 2 when a picture cannot be written.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ai/computer_hooks.h"
#include "app/match_scene.h"
#include "core/console.h"
#include "core/text_codec.h"
#include "core/user_files.h"
#include "platform/app.h"
#include "session/session.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/save/save_game.h"
#include "story/mission1.h"
#include "story/story_factory.h"
#include "ui/ui.h"
#include "world/art.h"
#include "world/builtin_assets.h"

namespace {

using namespace ewt;

struct Blank : Scene {};

Mission1* mission(App& app) {
  auto* s = dynamic_cast<MatchScene*>(app.scene());
  return s != nullptr ? dynamic_cast<Mission1*>(s->match.story.get()) : nullptr;
}

// While set, every conversation is skipped as it shows.
bool g_skip_talks = false;

template <class F>
bool frames_until(App& app, F test, int limit, double dt) {
  for (int i = 0; i < limit && !test(); ++i) {
    if (Mission1* m = mission(app); g_skip_talks && m != nullptr && m->dlg && m->dlg->visible()) m->dlg->skip();
    app.step_frame(dt);
  }
  return test();
}

bool shot(App& app, const std::string& path) {
  bool ok = false;
  std::string why;
  app.request_screenshot(path, std::nullopt, [&](bool done, std::string reason) {
    ok = done;
    why = std::move(reason);
  });
  app.step_frame(1.0 / 60.0);
  std::printf("%s %s %s\n", ok ? "wrote" : "FAILED", path.c_str(), why.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "artefacts/story";
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  char tmpl[] = "/tmp/ewt_story_shots_XXXXXX";
  const char* home = mkdtemp(tmpl);
  if (home == nullptr) return 2;
  UserFiles::set_folder_for_tests(home);

  AppOptions options;
  options.window.headless = true;
  std::string reason;
  auto app = App::create(options, reason);
  if (!app) {
    std::fprintf(stderr, "story_shots: %s\n", reason.c_str());
    return 2;
  }
  register_builtin_assets(app->assets());
  Art::init(app->assets());
  Ui::init(&app->assets());
  Session::Options so;
  so.rng_seed = 7;
  so.wiring.match_hooks = [] {
    MatchHooks h = computer_hooks();
    SaveGame::install(h);
    return h;
  };
  so.wiring.match_scene = [](const SessionWiring::MatchSetUp& set_up) -> std::unique_ptr<Scene> {
    return std::make_unique<MatchScene>(set_up);
  };
  so.wiring.title_scene = [] { return std::make_unique<Blank>(); };
  Session* session = nullptr;
  App* a = app.get();
  so.wiring.make_story = [a, &session](const StoryStart& st) { return make_story(st, *a, session); };
  so.wiring.story_modes = story_modes();
  session = &app->add_service(std::make_unique<Session>(std::move(so)));

  int failed = 0;
  session->start_mission1();
  const double dt = 1.0 / 60.0;
  // The prologue: the bars are down once they have eased in; the first talk shows.
  frames_until(*app, [&] { Mission1* m = mission(*app); return m && m->letterbox.height() >= Letterbox::HEIGHT; }, 200, dt);
  failed += shot(*app, out + "/prologue_letterbox.png") ? 0 : 1;

  // A step with its marker: continued at "wood", the marker on a tree.
  auto continue_at = [&](const char* step) {
    Mission1* m = mission(*app);
    if (m == nullptr) return;
    Value data = SaveGame::capture(m->game);
    data.set("story", Value::dict_of({{"step", step}}));
    UserFiles::write_text(SaveGame::FILE_NAME, TextCodec::encode(data), reason);
    session->continue_game();
    app->step_frame(dt);
    app->step_frame(dt);
  };
  g_skip_talks = true;
  continue_at("wood");
  frames_until(*app, [&] { Mission1* m = mission(*app); return m && m->arrow.visible; }, 200, dt);
  if (Mission1* m = mission(*app)) {
    auto* scene = dynamic_cast<MatchScene*>(app->scene());
    scene->cam.snap_to(m->arrow.position + Vec2(0.0, -60.0));
  }
  frames_until(*app, [] { return false; }, 30, dt);
  failed += shot(*app, out + "/step_marker.png") ? 0 : 1;

  // The ending: continued at "camp", the camp burnt down, the choice.
  continue_at("camp");
  if (Mission1* m = mission(*app)) {
    for (int round = 0; round < 3; ++round) {
      std::vector<EntityId> ids;
      for (const auto& item : m->game.buildings_by_id) {
        if (item.value->owner_id == Defs::GOBLINS && !item.value->dead) ids.push_back(item.id);
      }
      for (EntityId id : ids) {
        if (Entity* e = m->game.get_entity(id)) m->game.on_killed(*e, nullptr);
      }
      app->step_frame(dt);
    }
  }
  app->set_time_scale(4.0);
  frames_until(*app, [&] { Mission1* m = mission(*app); return m && m->choice() != nullptr; }, 4000, dt);
  app->set_time_scale(1.0);
  frames_until(*app, [] { return false; }, 20, dt);
  failed += shot(*app, out + "/path_choice.png") ? 0 : 1;

  app.reset();
  SaveGame::shutdown();
  std::filesystem::remove_all(home, ec);
  UserFiles::set_folder_for_tests("");
  return failed > 0 ? 2 : 0;
}
