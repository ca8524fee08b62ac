// The routine runtime on a headless App stepped by hand: game-time waits
// (time scale, pause), frames, nested routines, and a scope that takes its
// timers and frames with it.
#include "story/routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/headless_app.h"
#include "platform/scene.h"

namespace ewt {
namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Ticks final : Scene {
  int ticks = 0;
  void tick(double) override { ++ticks; }
};

TEST(Routines, WaitsCountGameTimeAndRunWhilePaused) {
  auto app = headless_app();
  ASSERT_NE(app, nullptr);
  auto scene = std::make_unique<Ticks>();
  Ticks* t = scene.get();
  app->change_scene(std::move(scene));
  app->step_frame(0.0);
  app->set_time_scale(4.0);
  app->set_max_ticks_per_frame(8);
  RoutineScope scope(*app);
  std::vector<std::string> log;
  int ticks_at_end = -1;
  scope.spawn([](RoutineScope& s, std::vector<std::string>& log, Ticks* t, int& end) -> Routine {
    log.push_back("start");
    const int t0 = t->ticks;
    co_await s.wait(1.0);
    log.push_back("after a second");
    end = t->ticks - t0;
  }(scope, log, t, ticks_at_end));
  EXPECT_EQ(log, std::vector<std::string>{"start"});  // it ran to its first wait
  for (int i = 0; i < 15; ++i) app->step_frame(kFrame);  // 15 frames at scale 4 = 60 ticks
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(ticks_at_end, 60);
  EXPECT_EQ(scope.running(), 0u);

  // Paused: the scene stops, the wait does not.
  app->set_time_scale(1.0);
  app->set_paused(true);
  bool woke = false;
  scope.spawn([](RoutineScope& s, bool& woke) -> Routine {
    co_await s.wait(0.5);
    woke = true;
  }(scope, woke));
  const int before = t->ticks;
  for (int i = 0; i < 31 && !woke; ++i) app->step_frame(kFrame);
  EXPECT_TRUE(woke);
  EXPECT_EQ(t->ticks, before);
}

TEST(Routines, FramesNestingAndUntil) {
  auto app = headless_app();
  ASSERT_NE(app, nullptr);
  app->change_scene(std::make_unique<Ticks>());
  app->step_frame(0.0);
  RoutineScope scope(*app);
  int frames = 0;
  bool flag = false;
  std::vector<std::string> log;
  scope.spawn([](RoutineScope& s, int& frames, bool& flag, std::vector<std::string>& log) -> Routine {
    for (int i = 0; i < 3; ++i) {
      co_await s.next_frame();
      ++frames;
    }
    auto child = [](RoutineScope& s, std::vector<std::string>& log) -> Routine {
      log.push_back("child");
      co_await s.next_tick();
      log.push_back("child done");
    };
    co_await child(s, log);
    log.push_back("parent again");
    co_await s.until([&flag] { return flag; }, 0.1);
    log.push_back("flag seen");
  }(scope, frames, flag, log));
  // A routine that waits for a frame from inside a deferred call still
  // goes on once per frame.
  int deferred_frames = 0;
  app->call_deferred([&] {
    scope.spawn([](RoutineScope& s, int& n) -> Routine {
      for (int i = 0; i < 2; ++i) {
        co_await s.next_frame();
        ++n;
      }
    }(scope, deferred_frames));
  });
  app->step_frame(kFrame);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(deferred_frames, 0);
  app->step_frame(kFrame);
  EXPECT_EQ(deferred_frames, 1);
  for (int i = 0; i < 5; ++i) app->step_frame(kFrame);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(deferred_frames, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"child", "child done", "parent again"}));
  flag = true;
  for (int i = 0; i < 10; ++i) app->step_frame(kFrame);
  EXPECT_EQ(log.back(), "flag seen");
  EXPECT_EQ(scope.running(), 0u);
}

TEST(Routines, AFrameWaitAfterATimerLastsUntilThatFrameIsDrawn) {
  // A timer wakes the routine inside a tick; its frame wait must not end in
  // the same frame's pass, before that frame was drawn and the input it
  // queued was delivered.
  auto app = headless_app();
  ASSERT_NE(app, nullptr);
  app->change_scene(std::make_unique<Ticks>());
  app->step_frame(0.0);
  RoutineScope scope(*app);
  uint64_t waited_in = 0, went_on_in = 0;
  scope.spawn([](RoutineScope& s, App& a, uint64_t& waited, uint64_t& went) -> Routine {
    co_await s.wait(0.1);
    waited = a.frame_count();
    co_await s.next_frame();
    went = a.frame_count();
  }(scope, *app, waited_in, went_on_in));
  for (int i = 0; i < 20 && went_on_in == 0; ++i) app->step_frame(kFrame);
  ASSERT_GT(waited_in, 0u);
  EXPECT_EQ(went_on_in, waited_in + 1);
}

TEST(Routines, AScopeTakesItsTimersAndWaitersWithIt) {
  auto app = headless_app();
  ASSERT_NE(app, nullptr);
  app->change_scene(std::make_unique<Ticks>());
  app->step_frame(0.0);
  const size_t timers_before = app->timers().size();
  int resumed = 0;
  {
    RoutineScope scope(*app);
    for (int i = 0; i < 3; ++i) {
      scope.spawn([](RoutineScope& s, int& r) -> Routine {
        co_await s.wait(5.0);
        ++r;
      }(scope, resumed));
    }
    scope.spawn([](RoutineScope& s, int& r) -> Routine {
      co_await s.next_frame();
      ++r;
    }(scope, resumed));
    EXPECT_EQ(scope.timers(), 3u);
    EXPECT_EQ(app->timers().size(), timers_before + 3);
  }
  EXPECT_EQ(app->timers().size(), timers_before);
  for (int i = 0; i < 400; ++i) app->step_frame(kFrame);
  EXPECT_EQ(resumed, 0);
}

}  // namespace
}  // namespace ewt
