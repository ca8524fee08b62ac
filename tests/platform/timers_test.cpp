/*
 * Checks timers at two levels: through a headless App stepped in frames of 1/60 s, and on a bare
 * TimerList advanced by hand. The App tests show how time scale and pause reach the game timers,
 * while the single real timer follows the frame time alone. The TimerList tests cover firing
 * order, changes made from inside callbacks, odd delays and rounding. Callbacks only record into
 * locals captured by reference, so those locals must outlive the steps that may fire them.
 */
#include "platform/timer_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "headless_app.h"

namespace ewt {
namespace {

// Runs frames of 1/60 s until `fired` turns true; returns how many it took
// (limit + 1 when it never did).
int frames_until(App& app, const bool& fired, int limit) {
  // The flag is read after the step, so a timer that fires in the very first frame gives 1.
  for (int n = 1; n <= limit; ++n) {
    app.step_frame(1.0 / 60);
    if (fired) return n;
  }
  return limit + 1;
}

struct GameTimerCase {
  const char* name;
  double seconds;
  double scale;
  int expected_frame;  // the 1/60 s frame on which it fires
};

TEST(GameTimers, FollowTheTimeScale) {
  const GameTimerCase cases[] = {
      {"1 s at scale 1", 1.0, 1.0, 60},
      {"0.5 s at scale 1", 0.5, 1.0, 30},
      {"1 s at scale 8", 1.0, 8.0, 8},   // 60 ticks at 8 per frame: done in frame 8
      {"2 s at scale 4", 2.0, 4.0, 30},
      {"zero fires on the next tick", 0.0, 1.0, 1},
      {"a negative delay is like zero", -3.0, 1.0, 1},
  };
  for (const GameTimerCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = headless_app();
    ASSERT_TRUE(app);
    app->set_time_scale(c.scale);
    bool fired = false;
    app->add_timer(c.seconds, [&] { fired = true; });
    // The limit lies well above the largest expected frame, 60, so a timer that never fires is
    // reported as 201 instead of hanging the test.
    EXPECT_EQ(frames_until(*app, fired, 200), c.expected_frame);
  }
}

TEST(GameTimers, WaitWhilePausedUnlessToldToRunOn) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  bool normal = false, runs_on = false;
  app->add_timer(0.5, [&] { normal = true; });
  app->add_timer(0.5, [&] { runs_on = true; }, true);
  app->set_paused(true);
  for (int i = 0; i < 30; ++i) app->step_frame(1.0 / 60);
  EXPECT_TRUE(runs_on);
  EXPECT_FALSE(normal);
  // These 100 frames are over three times the delay, so the normal timer is shown to be held, not
  // merely late.
  for (int i = 0; i < 100; ++i) app->step_frame(1.0 / 60);
  EXPECT_FALSE(normal);
  app->set_paused(false);
  EXPECT_EQ(frames_until(*app, normal, 100), 30);  // its whole delay is still ahead
}

TEST(GameTimers, RunWhilePausedFollowsTheScaleToo) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  app->set_paused(true);
  app->set_time_scale(8.0);
  bool fired = false;
  app->add_timer(1.0, [&] { fired = true; }, true);
  EXPECT_EQ(frames_until(*app, fired, 100), 8);
}

TEST(GameTimers, CanBeCancelled) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  bool fired = false;
  TimerId id = app->add_timer(0.1, [&] { fired = true; });
  EXPECT_TRUE(app->timers().pending(id));
  EXPECT_TRUE(app->cancel_timer(id));
  EXPECT_FALSE(app->cancel_timer(id));
  for (int i = 0; i < 20; ++i) app->step_frame(1.0 / 60);
  EXPECT_FALSE(fired);
}

TEST(RealTimer, IgnoresTheTimeScaleAndPause) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  app->set_time_scale(8.0);
  app->set_paused(true);
  int fired = 0;
  app->set_real_timer(2.0, [&] { ++fired; });
  // 119 frames are one short of 2 s. If the scale of 8 counted, the timer would have fired by
  // frame 15.
  for (int i = 0; i < 119; ++i) app->step_frame(1.0 / 60);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(app->real_timer_pending());
  app->step_frame(1.0 / 60);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(app->real_timer_pending());
  for (int i = 0; i < 200; ++i) app->step_frame(1.0 / 60);
  EXPECT_EQ(fired, 1);  // one-shot
}

TEST(RealTimer, SettingItAgainReplacesIt) {
  auto app = headless_app();
  ASSERT_TRUE(app);
  std::string which;
  app->set_real_timer(0.5, [&] { which += "first"; });
  app->set_real_timer(1.0, [&] { which += "second"; });
  // 40 frames are about 0.67 s, past the first delay and short of the second, so an empty string
  // proves that the first timer is gone.
  for (int i = 0; i < 40; ++i) app->step_frame(1.0 / 60);
  EXPECT_EQ(which, "");
  for (int i = 0; i < 20; ++i) app->step_frame(1.0 / 60);
  EXPECT_EQ(which, "second");
  app->set_real_timer(0.1, [&] { which += "third"; });
  app->clear_real_timer();
  for (int i = 0; i < 20; ++i) app->step_frame(1.0 / 60);
  EXPECT_EQ(which, "second");
}

TEST(TimerList, DueTimersFireInTheOrderTheyFallDue) {
  TimerList timers;
  std::vector<std::string> log;
  timers.add(0.3, [&] { log.push_back("c"); });
  timers.add(0.1, [&] { log.push_back("a"); });
  timers.add(0.2, [&] { log.push_back("b1"); });
  // Same due time as b1, so the order of adding decides between the two.
  timers.add(0.2, [&] { log.push_back("b2"); });
  timers.add(0.9, [&] { log.push_back("late"); });
  timers.advance(0.5, false);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b1", "b2", "c"}));
  EXPECT_EQ(timers.size(), 1u);
}

TEST(TimerList, CallbacksMayCancelAndAdd) {
  TimerList timers;
  std::vector<std::string> log;
  TimerId second = 0;
  timers.add(0.1, [&] {
    log.push_back("first");
    // Reads the id through the reference: it is still 0 when this callback is registered and is
    // assigned below, before the advance runs it. Both timers fall due within that one advance, so
    // the cancel must also work on a timer that is already due.
    timers.cancel(second);
    timers.add(0.0, [&] { log.push_back("added"); });
  });
  second = timers.add(0.2, [&] { log.push_back("second"); });
  timers.advance(1.0, false);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));  // the new one waits for the next advance
  timers.advance(0.0, false);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
  EXPECT_EQ(timers.size(), 0u);
}

TEST(TimerList, OddDelaysAreSafe) {
  TimerList timers;
  int nan_fired = 0, inf_fired = 0;
  timers.add(std::nan(""), [&] { ++nan_fired; });
  TimerId never = timers.add(std::numeric_limits<double>::infinity(), [&] { ++inf_fired; });
  timers.add(0.5, nullptr);  // an empty callback is simply dropped when due
  timers.advance(1e6, false);
  timers.advance(std::nan(""), false);  // a bad step counts as no time
  EXPECT_EQ(nan_fired, 1);
  EXPECT_EQ(inf_fired, 0);
  EXPECT_TRUE(timers.pending(never));
  EXPECT_LT(timers.remaining(12345), 0.0);
}

TEST(TimerList, SixtyStepsMakeOneSecond) {
  // Summed steps drift by a few ulps; a one-second timer must still fire on
  // the 60th step, not the 61st.
  TimerList timers;
  int step_fired = 0;
  timers.add(1.0, [&] { step_fired = -1; });
  // The callback cannot know the step number, so it leaves -1 and the loop puts i in its place.
  // Allowing a 61st step makes a late timer report 61 rather than 0.
  for (int i = 1; i <= 61 && step_fired == 0; ++i) {
    timers.advance(1.0 / 60, false);
    if (step_fired == -1) step_fired = i;
  }
  EXPECT_EQ(step_fired, 60);
}

}  // namespace
}  // namespace ewt
