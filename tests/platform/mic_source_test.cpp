// The SDL microphone, fed by SDL's disk audio driver from a file of float
// samples, as a real capture device would be.
#include "platform/mic_source.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace ewt {
namespace {

// Plays a known tone into SdlMic and checks that it comes back at the right rate and loudness,
// then that stopping ends the supply.
TEST(SdlMicTest, CapturesWhatTheDeviceHearsInWholeFrames) {
  const std::string raw =
      (std::filesystem::temp_directory_path() / ("ewt_mic_tone_" + std::to_string(getpid()) + ".raw")).string();
  {
    // Two seconds of one channel at 48000 samples a second, holding a 440 Hz sine with a peak of
    // 0.3.
    std::vector<float> tone(48000 * 2);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440.0 * i / 48000.0));
    FILE* f = std::fopen(raw.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(tone.data(), sizeof(float), tone.size(), f);
    std::fclose(f);
  }
  // SDL reads these variables when audio starts, so they must be set before the microphone is
  // started.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", raw.c_str(), 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  {
    SdlMic mic;
    std::string result;
    const bool on = mic.start(result);
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!on || driver == nullptr || std::string(driver) != "disk") {
      GTEST_SKIP() << "no disk audio driver here: " << result;
    }
    EXPECT_EQ(mic.rate(), 48000);
    EXPECT_FALSE(mic.devices().empty());
    std::vector<float> got;
    std::vector<float> chunk(960);
    // Half a second of sound is wanted; the 100 waits of 10 ms limit how long a silent device can
    // hold up the test.
    for (int i = 0; i < 100 && got.size() < 24000; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // Pulls whole frames of 960 samples, 20 ms each, and leaves a partial frame waiting for the
      // next round.
      while (mic.waiting() >= 960) {
        const int n = mic.pull(chunk.data(), 960);
        got.insert(got.end(), chunk.begin(), chunk.begin() + n);
      }
    }
    ASSERT_GE(got.size(), 24000u);
    float peak = 0.0f;
    for (float v : got) peak = std::max(peak, std::fabs(v));
    // A wrong sample format or an unexpected gain would move the peak away from 0.3.
    EXPECT_NEAR(peak, 0.3f, 0.01f);
    mic.stop();
    EXPECT_FALSE(mic.running());
    EXPECT_EQ(mic.pull(chunk.data(), 960), 0);
  }
  std::remove(raw.c_str());
}

}  // namespace
}  // namespace ewt
