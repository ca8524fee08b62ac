// The sound check: every sound the game plays is found, the music tracks
// under their first existing extension; a sound that is gone is named and
// the run ends with 1.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "platform/app.h"
#include "platform/assets.h"
#include "platform/audio_mixer.h"
#include "platform/headless_app.h"
#include "platform/sound_buffer.h"
#include "runner/tester.h"
#include "sound/builtin_sounds.h"
#include "sound/sfx.h"

namespace ewt {
namespace {

std::vector<std::string> check(bool without_boom, int& code) {
  auto app = headless_app();
  EXPECT_NE(app, nullptr);
  if (!app) return {};
  app->assets().set_root("/nonexistent/ewt-sound-check-test");
  register_builtin_sounds(app->assets());
  if (without_boom) app->assets().register_sound_generator("assets/audio/sfx/boom.wav", [] { return SoundBuffer{}; });
  Sfx sfx(std::make_unique<AudioMixer>(AudioMixer::Offline), app->assets(), {"--sound-check"});
  std::vector<std::string> lines;
  Console::set_sink([&](const std::string& l) { lines.push_back(l); });
  Tester::reset_for_tests();
  Tester::init({app.get(), nullptr, &sfx});
  Tester::sound_check();
  Console::set_sink(nullptr);
  code = app->exit_code();
  Tester::reset_for_tests();
  return lines;
}

TEST(SoundCheck, EverySoundAndTrackIsFoundAndAMissingOneFailsTheRun) {
  int code = -1;
  std::vector<std::string> lines = check(false, code);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[0].find(" names, missing: []"), std::string::npos) << lines[0];
  for (int i = 1; i <= 4; ++i) EXPECT_NE(lines[i].find(": ok "), std::string::npos) << lines[i];
  EXPECT_EQ(lines[1].rfind("music title: ok ", 0), 0u) << lines[1];  // the synthesised ".ogg" counts
  EXPECT_EQ(code, 0);

  lines = check(true, code);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("missing: [\"boom\"]"), std::string::npos) << lines[0];
  EXPECT_EQ(code, 1);
}

}  // namespace
}  // namespace ewt
