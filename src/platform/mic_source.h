#pragma once
// Where voice chat gets its sound: a microphone that is switched on and
// off, tells its mix rate and its devices, and hands over captured mono
// frames when they are there. SdlMic captures through SDL's audio capture
// (float, mono, asked for 48000 Hz); tests use a fake.
#include <memory>
#include <string>
#include <vector>

namespace ewt {

class MicSource {
 public:
  virtual ~MicSource() = default;
  // Switches the input on; false, and why in `result`, when it cannot be.
  virtual bool start(std::string& result) = 0;
  virtual void stop() = 0;
  virtual bool running() const = 0;
  // Frames per second of what pull() hands over (0 while not running).
  virtual int rate() const = 0;
  virtual std::vector<std::string> devices() const = 0;
  // Frames waiting now.
  virtual int waiting() const = 0;
  // Moves up to `frames` mono frames into out; returns how many.
  virtual int pull(float* out, int frames) = 0;
};

class SdlMic final : public MicSource {
 public:
  static constexpr int WANTED_RATE = 48000;
  SdlMic() = default;
  ~SdlMic() override;
  bool start(std::string& result) override;
  void stop() override;
  bool running() const override { return device_ != 0; }
  int rate() const override { return rate_; }
  std::vector<std::string> devices() const override;
  int waiting() const override;
  int pull(float* out, int frames) override;

 private:
  unsigned device_ = 0;  // SDL_AudioDeviceID
  int rate_ = 0;
  bool sdl_started_ = false;
};

}  // namespace ewt
