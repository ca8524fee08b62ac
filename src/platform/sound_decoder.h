#pragma once
// Reads a compressed sound file a piece at a time: Ogg Vorbis (".ogg",
// through libvorbisfile) and MPEG audio (".mp3", through libmpg123). Music
// streams through one of these into a SampleFeed; short effects are read
// whole into a SoundBuffer. Main thread only; never used in the audio
// callback.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound_buffer.h"

namespace ewt {

class SoundDecoder {
 public:
  // A file longer than this is refused when read whole (an effect of an
  // hour is a broken file, and would take gigabytes).
  static constexpr double MAX_WHOLE_SECONDS = 600.0;

  virtual ~SoundDecoder() = default;

  // True for the extensions this build decodes (".ogg", ".mp3"; any case).
  static bool decodes(const std::string& extension);
  // Opens `file` by its extension; nullptr and the reason when it is not a
  // sound this build can read.
  static std::unique_ptr<SoundDecoder> open(const std::string& file, std::string& reason);
  // Reads a whole file into `out` (mono or stereo float samples).
  static bool read_whole(const std::string& file, SoundBuffer& out, std::string& reason);

  int rate() const { return rate_; }
  int channels() const { return channels_; }  // 1 or 2
  // Up to `frames` interleaved frames into out; 0 at the end, -1 when the
  // data turns out to be broken (error() says why).
  virtual int read(float* out, int frames) = 0;
  // Back to the first frame; false when the file cannot seek.
  virtual bool rewind() = 0;
  const std::string& error() const { return error_; }

 protected:
  int rate_ = 0;
  int channels_ = 0;
  std::string error_;
};

// The two decoders, opened by SoundDecoder::open.
std::unique_ptr<SoundDecoder> open_ogg_decoder(const std::string& file, std::string& reason);
std::unique_ptr<SoundDecoder> open_mp3_decoder(const std::string& file, std::string& reason);

}  // namespace ewt
