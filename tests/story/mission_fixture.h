#pragma once
// The campaign mission as the game runs it: a headless App with the built-in
// pictures and sounds, a fresh per-user folder, a Session wired like
// start-up (computer hooks, the save slot, the match scene, the story
// factory), and the console lines of the run.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "ai/computer_hooks.h"
#include "app/match_scene.h"
#include "core/console.h"
#include "core/text_codec.h"
#include "core/user_files.h"
#include "platform/headless_app.h"
#include "session/session.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "sim/save/save_game.h"
#include "sim/save/save_writer.h"
#include "sim/unit.h"
#include "story/mission1.h"
#include "story/story_factory.h"
#include "ui/ui.h"
#include "world/art.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace story_testing {

struct TitleScene : Scene {};

class MissionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Defs::LOCAL = 0;
    char tmpl[] = "/tmp/ewt_story_test_XXXXXX";
    const char* made = mkdtemp(tmpl);
    ASSERT_NE(made, nullptr);
    dir_ = made;
    UserFiles::set_folder_for_tests(dir_);
    SaveWriter::shared().set_files(nullptr);
    Console::set_sink([this](const std::string& line) { lines.push_back(line); });
    app = headless_app();
    ASSERT_NE(app, nullptr);
    register_builtin_assets(app->assets());
    Art::init(app->assets());
    Ui::init(&app->assets());
    Session::Options o;
    o.rng_seed = 7;
    o.wiring.match_hooks = [] {
      MatchHooks h = computer_hooks();
      SaveGame::install(h);
      return h;
    };
    o.wiring.match_scene = [](const SessionWiring::MatchSetUp& set_up) -> std::unique_ptr<Scene> {
      return std::make_unique<MatchScene>(set_up);
    };
    o.wiring.title_scene = [] { return std::make_unique<TitleScene>(); };
    App* a = app.get();
    o.wiring.make_story = [this, a](const StoryStart& st) { return make_story(st, *a, session); };
    o.wiring.story_modes = story_modes();
    session = &app->add_service(std::make_unique<Session>(std::move(o)));
  }
  void TearDown() override {
    Session::flush();
    SaveGame::shutdown();
    app.reset();
    Console::set_sink(nullptr);
    UserFiles::set_folder_for_tests("");
    Defs::LOCAL = 0;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  MatchScene* scene() const { return app ? dynamic_cast<MatchScene*>(app->scene()) : nullptr; }
  Mission1* mission() const {
    MatchScene* s = scene();
    return s != nullptr ? dynamic_cast<Mission1*>(s->match.story.get()) : nullptr;
  }
  // Frames of `real` seconds until `test` holds or `limit` frames passed.
  // The player presses Skip on every conversation (unless told not to).
  bool talk_through = true;
  void skip_talk() {
    Mission1* m = mission();
    if (talk_through && m != nullptr && m->dlg && m->dlg->visible()) m->dlg->skip();
  }
  template <class F>
  bool frames_until(F test, int limit, double real = 1.0 / 60.0) {
    for (int i = 0; i < limit; ++i) {
      if (test()) return true;
      skip_talk();
      if (!app->step_frame(real)) return test();
    }
    return test();
  }
  // Runs fast: 32 ticks per drawn frame at time scale 4.
  void fast() {
    app->set_time_scale(4.0);
    app->set_max_ticks_per_frame(32);
  }
  static constexpr double FAST_FRAME = 32.0 / 60.0 / 4.0;
  // Game seconds at the fast pace (a frame is 32 ticks).
  void play(double seconds) { frames(static_cast<int>(seconds * 60.0 / 32.0) + 1, FAST_FRAME); }
  // Starts the mission in a window (no built-in player) and plays until
  // its first step.
  void start_fresh() {
    ASSERT_TRUE(session->start_mission1());
    fast();
    ASSERT_TRUE(frames_until([&] { return mission() != nullptr && !mission()->step.empty(); }, 400, FAST_FRAME));
  }
  // Saves the running match with this story record in the slot, as text,
  // and continues it in a new match.
  void continue_with(const Value& story) {
    ASSERT_NE(mission(), nullptr);
    Value data = SaveGame::capture(mission()->game);
    data.set("story", story);
    std::string reason;
    ASSERT_TRUE(UserFiles::write_text(SaveGame::FILE_NAME, TextCodec::encode(data), reason)) << reason;
    ASSERT_TRUE(session->continue_game());
    frames(3, FAST_FRAME);
    ASSERT_NE(mission(), nullptr);
    ASSERT_TRUE(mission()->begun());
  }
  int count(int owner, const std::string& kind) const {
    int n = 0;
    for (const auto& item : mission()->game.units_by_id) {
      if (!item.value->dead && item.value->owner_id == owner && item.value->kind == kind) ++n;
    }
    return n;
  }
  void frames(int n, double real = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) {
      skip_talk();
      app->step_frame(real);
    }
  }
  // The talk lines printed so far ("  [speaker] text"), by speaker.
  std::vector<std::string> speakers() const {
    static const std::regex talk("^  \\[(narrator|villager|maren|skarn|brin|aren)\\] .+");
    std::vector<std::string> out;
    std::smatch m;
    for (const std::string& l : lines) {
      if (std::regex_match(l, m, talk)) out.push_back(m[1]);
    }
    return out;
  }
  bool printed(const std::string& prefix) const {
    for (const std::string& l : lines) {
      if (l.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  std::unique_ptr<App> app;
  Session* session = nullptr;
  std::vector<std::string> lines;

 private:
  std::string dir_;
};

}  // namespace story_testing
}  // namespace ewt
