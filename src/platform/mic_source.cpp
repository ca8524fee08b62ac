/*
 * Records from the default capture device into SDL's own queue, which the caller empties with
 * pull. The audio subsystem starts with the first start() and stays up across stop() until
 * destruction.
 */
#include "platform/mic_source.h"

#include <SDL.h>

#include <algorithm>

namespace ewt {

SdlMic::~SdlMic() {
  // The device has to be closed before its subsystem shuts down.
  stop();
  if (sdl_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMic::start(std::string& result) {
  if (device_ != 0) {
    result = "already on";
    return true;
  }
  if (!sdl_started_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      result = std::string("no audio: ") + SDL_GetError();
      return false;
    }
    sdl_started_ = true;
  }
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = WANTED_RATE;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 960;
  want.callback = nullptr;  // queued: drained once per frame
  // Zero allowed changes makes SDL convert to the wanted format, so samples are mono floats.
  device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (device_ == 0) {
    result = std::string("no microphone: ") + SDL_GetError();
    return false;
  }
  rate_ = have.freq;
  // SDL opens devices paused; recording begins here.
  SDL_PauseAudioDevice(device_, 0);
  result = "ok";
  return true;
}

void SdlMic::stop() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  rate_ = 0;
}

std::vector<std::string> SdlMic::devices() const {
  std::vector<std::string> out;
  // Empty until a start() has brought up audio.
  if (!sdl_started_) return out;
  const int n = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < n; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 1);
    out.emplace_back(name != nullptr ? name : "?");
  }
  return out;
}

int SdlMic::waiting() const {
  if (device_ == 0) return 0;
  // SDL counts bytes: 3840 bytes are 960 samples.
  return static_cast<int>(SDL_GetQueuedAudioSize(device_) / sizeof(float));
}

// Does not wait; it may return fewer frames than asked.
int SdlMic::pull(float* out, int frames) {
  if (device_ == 0 || out == nullptr || frames <= 0) return 0;
  const Uint32 got = SDL_DequeueAudio(device_, out, static_cast<Uint32>(frames) * sizeof(float));
  return static_cast<int>(got / sizeof(float));
}

}  // namespace ewt
