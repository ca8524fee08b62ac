/*
 * Drives an App without a window, one step_frame call at a time, and checks how many ticks each
 * frame runs and in what order drawing, deferred calls, scene swaps and screenshots follow them.
 * The counting scene and service record the calls they get, and the scene's hooks let a test act
 * from inside a tick or a draw. The App owns the scenes and services, so tests keep plain
 * references that last only as long as the App holds the object. Time comes from the dt handed to
 * step_frame, which makes the counts exact and repeatable.
 */
#include "platform/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "app/main_scene.h"
#include "platform/canvas.h"
#include "platform/headless_app.h"
#include "platform/image.h"

namespace ewt {
namespace {

// Counts what the App asks of it; ticks are also counted per frame.
struct CountingScene : Scene {
  int ticks = 0;
  int frames = 0;
  int draws = 0;
  // Ticks since the last frame() call, which folds them into the maximum below and sets this back
  // to 0.
  int ticks_this_frame = 0;
  int most_ticks_in_a_frame = 0;
  double last_tick_dt = 0.0;
  double last_frame_dt = 0.0;
  // Both hooks run after their counter has gone up, so a hook sees ticks == 1 during the first
  // tick. An empty hook is skipped.
  std::function<void(CountingScene&)> on_tick;
  std::function<void(CountingScene&)> on_draw;
  // Set to true by the destructor. The flag belongs to the test and must outlive the scene; null
  // means nobody is watching.
  bool* destroyed = nullptr;
  ~CountingScene() override {
    if (destroyed) *destroyed = true;
  }
  void tick(double dt) override {
    ++ticks;
    ++ticks_this_frame;
    last_tick_dt = dt;
    if (on_tick) on_tick(*this);
  }
  void frame(double dt) override {
    ++frames;
    last_frame_dt = dt;
    // The maximum has to be taken before the reset on the next line, or it would stay 0.
    most_ticks_in_a_frame = std::max(most_ticks_in_a_frame, ticks_this_frame);
    ticks_this_frame = 0;
  }
  void draw(Canvas&) override {
    ++draws;
    if (on_draw) on_draw(*this);
  }
};

struct CountingService : Service {
  int ticks = 0;
  int frames = 0;
  void tick(double) override { ++ticks; }
  void frame(double) override { ++frames; }
};

// Hands a new scene to the app and returns a reference to it, valid until the app drops that
// scene. The check inside also shows that a change made between frames takes effect at once,
// unlike one made during a tick.
CountingScene& show_counting_scene(App& app) {
  auto scene = std::make_unique<CountingScene>();
  // Taken before the move, which leaves the unique_ptr null.
  CountingScene& ref = *scene;
  app.change_scene(std::move(scene));
  EXPECT_EQ(app.scene(), &ref);
  return ref;
}

TEST(AppLoop, HeadlessTargetIsFixedSize) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  EXPECT_TRUE(app->headless());
  EXPECT_EQ(app->window().size(), Vec2(1280, 720));
  EXPECT_EQ(app->canvas().size(), Vec2(1280, 720));
  EXPECT_TRUE(Window::should_be_headless(true));
}

// expected_ticks is frames * frame_dt * scale * tick_rate, but no more than frames * cap. With 60
// frames of 1/60 s at scale 8 and 60 ticks per second that is 480, and a cap of 4 lowers it to 60
// * 4 = 240.
struct TickCase {
  const char* name;
  int tick_rate;
  double frame_dt;
  double scale;
  int cap;
  int frames;
  int expected_ticks;
};

TEST(AppLoop, FixedTicksFollowTimeScaleAndCap) {
  const TickCase cases[] = {
      {"60 fps, scale 1", 60, 1.0 / 60, 1.0, 8, 60, 60},
      {"60 fps, scale 8", 60, 1.0 / 60, 8.0, 8, 60, 480},
      {"30 fps, scale 1", 60, 1.0 / 30, 1.0, 8, 30, 60},
      {"144 fps, scale 1", 60, 1.0 / 144, 1.0, 8, 144, 60},
      {"144 fps, scale 8", 60, 1.0 / 144, 8.0, 8, 144, 480},
      {"scale 8 held back by a cap of 4", 60, 1.0 / 60, 8.0, 4, 60, 240},
      {"30 ticks per second", 30, 1.0 / 60, 1.0, 8, 60, 30},
      {"scale 0 stops the ticks", 60, 1.0 / 60, 0.0, 8, 60, 0},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh app for each case, so that no leftover time or tick count carries over.
    auto app = headless_app();
    ASSERT_TRUE(app);
    app->set_tick_rate(c.tick_rate);
    app->set_time_scale(c.scale);
    app->set_max_ticks_per_frame(c.cap);
    CountingScene& scene = show_counting_scene(*app);
    for (int i = 0; i < c.frames; ++i) app->step_frame(c.frame_dt);
    // Compared exactly, so the rounding error of adding 1.0 / 144 up 144 times must not cost or
    // add a tick.
    EXPECT_EQ(scene.ticks, c.expected_ticks);
    EXPECT_EQ(app->tick_count(), uint64_t(c.expected_ticks));
    EXPECT_LE(scene.most_ticks_in_a_frame, c.cap);
    EXPECT_EQ(scene.frames, c.frames);
    // Without ticks last_tick_dt is still 0. Otherwise the step is 1 / tick_rate at any scale:
    // scaling changes how many ticks run, not how long each one is.
    if (c.expected_ticks > 0) {
      EXPECT_DOUBLE_EQ(scene.last_tick_dt, 1.0 / c.tick_rate);
    }
  }
}

TEST(AppLoop, LongFrameRunsAtMostTheCapAndDropsTheRest) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  app->set_time_scale(8.0);
  app->set_max_ticks_per_frame(4);
  CountingScene& scene = show_counting_scene(*app);
  app->step_frame(2.0);  // 960 ticks' worth
  EXPECT_EQ(scene.ticks, 4);
  // Nothing piled up: the next short frame runs what it is worth, capped.
  app->set_time_scale(1.0);
  // Worth one tick at scale 1, so 4 becomes 5. A kept backlog would have filled the cap and given
  // 8.
  app->step_frame(1.0 / 60);
  EXPECT_EQ(scene.ticks, 5);
  // 0.001 s is 0.06 of a tick, too little to run one.
  app->step_frame(0.001);
  EXPECT_EQ(scene.ticks, 5);
}

TEST(AppLoop, PauseStopsTheSceneButNotServices) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  CountingService& service = app->add_service(std::make_unique<CountingService>());
  EXPECT_TRUE(service.has_app());
  CountingScene& scene = show_counting_scene(*app);
  for (int i = 0; i < 10; ++i) app->step_frame(1.0 / 60);
  EXPECT_EQ(scene.ticks, 10);
  EXPECT_EQ(service.ticks, 10);

  app->set_paused(true);
  // The service goes from 10 to 40 ticks while the scene stays at 10.
  for (int i = 0; i < 30; ++i) app->step_frame(1.0 / 60);
  EXPECT_EQ(scene.ticks, 10);
  EXPECT_EQ(service.ticks, 40);
  EXPECT_EQ(scene.frames, 40);  // frames and drawing go on under a pause menu
  EXPECT_EQ(scene.draws, 40);
  EXPECT_EQ(service.frames, 40);

  app->set_paused(false);
  app->step_frame(1.0 / 60);
  EXPECT_EQ(scene.ticks, 11);
  EXPECT_EQ(service.ticks, 41);
}

TEST(AppLoop, MeasuresTheLastTickAndKeepsAnUnscaledClock) {
  // Moves only when on_tick adds to it, so the measured length of a tick is exactly the work
  // chosen below.
  uint64_t fake_usec = 1000;
  AppOptions options;
  options.clock_usec = [&] { return fake_usec; };
  auto app = headless_app(options);
  ASSERT_TRUE(app);
  CountingScene& scene = show_counting_scene(*app);
  int work[] = {700, 1234, 90};
  // ticks has already been raised when the hook runs, hence the - 1 to start at work[0].
  scene.on_tick = [&](CountingScene& s) { fake_usec += work[(s.ticks - 1) % 3]; };
  app->set_time_scale(8.0);
  // Each frame is worth 0.1 * 8 * 60 = 48 ticks, but the default cap lets 8 run, which makes 80 in
  // ten frames. Changing that default changes the numbers below.
  for (int i = 0; i < 10; ++i) app->step_frame(0.1);  // one real second
  // 80 ticks ran; the 80th did work[79 % 3] = work[1].
  EXPECT_EQ(scene.ticks, 80);
  EXPECT_EQ(app->last_tick_usec(), 1234u);
  EXPECT_EQ(app->ticks_ms(), 1000u);  // unscaled
  // 0.1 * 8, the full scaled time, even though the capped ticks covered less of it.
  EXPECT_DOUBLE_EQ(scene.last_frame_dt, 0.8);  // frame time is game time
  app->step_frame(0.25);
  EXPECT_EQ(app->ticks_ms(), 1250u);
}

TEST(AppLoop, DeferredCallsRunAtTheEndOfTheFrame) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  CountingScene& scene = show_counting_scene(*app);
  std::vector<std::string> log;
  scene.on_tick = [&](CountingScene& s) {
    // Queue once only, so the log holds a single round of entries.
    if (s.ticks != 1) return;
    app->call_deferred([&] {
      log.push_back("first");
      // Queued while the deferred calls are already running; it must still run in this same frame,
      // after those queued earlier.
      app->call_deferred([&] { log.push_back("deferred by a deferred call"); });
    });
    app->call_deferred([&] { log.push_back("second"); });
  };
  scene.on_draw = [&](CountingScene&) { log.push_back("draw"); };
  app->step_frame(1.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"draw", "first", "second", "deferred by a deferred call"}));
}

TEST(AppLoop, SceneChangeFreesTheOldSceneAtTheEndOfTheFrame) {
  bool a_gone = false, b_gone = false;  // outlive the app, which frees scene b
  auto app = headless_app();
  ASSERT_TRUE(app);
  auto a = std::make_unique<CountingScene>();
  a->destroyed = &a_gone;
  // Usable only until the frame that swaps the scenes ends, when the app frees this scene.
  CountingScene* pa = a.get();
  app->change_scene(std::move(a));

  auto b = std::make_unique<CountingScene>();
  b->destroyed = &b_gone;
  CountingScene* pb = b.get();
  bool a_alive_after_call = false;
  pa->on_tick = [&](CountingScene& s) {
    // b is empty after the move, so the second and third ticks of the frame must not pass it on
    // again.
    if (s.ticks == 1) {
      app->change_scene(std::move(b));
      a_alive_after_call = !a_gone && app->scene() == pa;
    }
  };
  bool a_drew_alive = false;
  pa->on_draw = [&](CountingScene&) { a_drew_alive = !a_gone; };

  app->set_time_scale(3.0);  // three ticks in the frame
  app->step_frame(1.0 / 60);
  EXPECT_TRUE(a_alive_after_call);
  EXPECT_TRUE(a_drew_alive);
  EXPECT_TRUE(a_gone);
  EXPECT_FALSE(b_gone);
  EXPECT_EQ(app->scene(), pb);
  EXPECT_TRUE(pb->has_app());
  EXPECT_EQ(pb->ticks, 0);  // the old scene had the whole frame
  app->step_frame(1.0 / 60);
  // The time scale is still 3, so the new scene gets three ticks in its first full frame.
  EXPECT_EQ(pb->ticks, 3);
}

TEST(AppLoop, QuitEndsTheLoopWithTheFirstCode) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  CountingScene& scene = show_counting_scene(*app);
  scene.on_tick = [&](CountingScene& s) {
    // The first frame runs tick 1. The second, at scale 2, runs ticks 2 and 3, so both quit calls
    // land in one frame and the earlier code has to win.
    if (s.ticks == 2) app->quit(3);
    if (s.ticks == 3) app->quit(5);
  };
  EXPECT_TRUE(app->step_frame(1.0 / 60));
  app->set_time_scale(2.0);
  EXPECT_FALSE(app->step_frame(1.0 / 60));
  EXPECT_EQ(app->exit_code(), 3);
  EXPECT_EQ(scene.draws, 2);  // the frame that quit is finished
}

TEST(AppLoop, RunReturnsTheQuitCode) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  CountingScene& scene = show_counting_scene(*app);
  // Quits from draw rather than from a tick. This hook is what ends run() here.
  scene.on_draw = [&](CountingScene& s) {
    if (s.draws == 3) app->quit(7);
  };
  EXPECT_EQ(app->run(), 7);
  EXPECT_EQ(scene.draws, 3);
}

// --- screenshots ---

class AppScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests and parallel runs out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("ewt_app_test_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // With an error_code, remove_all reports a failed removal there instead of throwing out of the
    // teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string temp_file(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

// Counts the pixels in area whose red, green and blue differences from background add up to more
// than 60; alpha is ignored. Differences of 20, 20 and 20 do not count, 21, 20 and 20 do. The
// right and bottom edges are excluded, so Rect(700, 0, 580, 720) ends at column 1279.
int pixels_unlike(const Image& img, Rect area, Color background) {
  int n = 0;
  for (int y = int(area.y); y < int(area.bottom()); ++y) {
    for (int x = int(area.x); x < int(area.right()); ++x) {
      Color c = img.get(x, y);
      if (std::abs(c.r - background.r) + std::abs(c.g - background.g) + std::abs(c.b - background.b) > 60) ++n;
    }
  }
  return n;
}

TEST_F(AppScreenshot, MainSceneShowsTheTitleInItsLogoColumnAtTheLeft) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  app->change_scene(std::make_unique<MainScene>(MainScene::Backdrop::Plain));
  std::string path = temp_file("main.png");
  int calls = 0;
  bool ok = false;
  std::string reason;
  app->request_screenshot(path, std::nullopt, [&](bool k, std::string why) {
    ++calls;
    ok = k;
    reason = why;
  });
  app->step_frame(1.0 / 60);
  // The callback must have run exactly once by the time step_frame returns; the file is read only
  // after that.
  ASSERT_EQ(calls, 1);
  ASSERT_TRUE(ok) << reason;

  Image shot;
  std::string why;
  ASSERT_TRUE(Image::load_png(path, shot, why)) << why;
  ASSERT_EQ(shot.width(), 1280);
  ASSERT_EQ(shot.height(), 720);
  // The title words, the tagline and the version stand in a column at the
  // left; the middle (where the castle of the background stands) and the
  // right (the menus, with no session here) show the shaded backdrop only.
  const Color backdrop = shot.get(5, 5);
  EXPECT_LT(std::abs(backdrop.r - MainScene::kBackground.r) + std::abs(backdrop.b - MainScene::kBackground.b), 30);
  EXPECT_GT(pixels_unlike(shot, Rect(60, 150, 440, 420), backdrop), 5000);
  EXPECT_EQ(pixels_unlike(shot, Rect(540, 310, 200, 100), backdrop), 0);
  EXPECT_EQ(pixels_unlike(shot, Rect(700, 0, 580, 720), backdrop), 0);
  EXPECT_EQ(pixels_unlike(shot, Rect(0, 0, 1280, 120), backdrop), 0);
}

TEST_F(AppScreenshot, TakenAfterTheFrameIsDrawnAndCutToTheArea) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  CountingScene& scene = show_counting_scene(*app);
  const Color red = Color::rgba(220, 30, 30);
  scene.on_draw = [&](CountingScene&) { app->canvas().fill_rect(Rect(100, 100, 50, 40), red); };
  std::string path = temp_file("area.png");
  bool ok = false;
  // Asked for before the frame runs; the picture must still hold the drawing.
  app->request_screenshot(path, Rect(90, 90, 70, 60), [&](bool k, std::string) { ok = k; });
  app->step_frame(1.0 / 60);
  ASSERT_TRUE(ok);
  Image shot;
  std::string why;
  ASSERT_TRUE(Image::load_png(path, shot, why)) << why;
  EXPECT_EQ(shot.width(), 70);
  EXPECT_EQ(shot.height(), 60);
  EXPECT_EQ(shot.get(10, 10), red);
  EXPECT_EQ(shot.get(5, 5), Color::rgba(0, 0, 0));
}

TEST_F(AppScreenshot, FailuresAreReportedNotFatal) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  show_counting_scene(*app);
  // Starts out as the opposite of what is expected, so a callback that never runs fails the checks
  // too.
  struct Result {
    bool called = false;
    bool ok = true;
    std::string reason;
  } outside, bad_folder;
  // Starts beyond the 1280 by 720 canvas, so there is nothing to cut out.
  app->request_screenshot(temp_file("outside.png"), Rect(2000, 2000, 10, 10), [&](bool k, std::string why) {
    outside = {true, k, why};
  });
  // Asked for in the same frame as the one above: each request must report its own failure.
  app->request_screenshot("/nonexistent-folder-for-ewt/x.png", std::nullopt, [&](bool k, std::string why) {
    bad_folder = {true, k, why};
  });
  app->step_frame(1.0 / 60);
  EXPECT_TRUE(outside.called);
  EXPECT_FALSE(outside.ok);
  EXPECT_FALSE(outside.reason.empty());
  EXPECT_TRUE(bad_folder.called);
  EXPECT_FALSE(bad_folder.ok);
  EXPECT_FALSE(bad_folder.reason.empty());
}

}  // namespace
}  // namespace ewt
