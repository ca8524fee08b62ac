/*
 * Picks a decoder by the file name's extension and, for whole-file reads, drains it into memory.
 * read_whole goes through open, pulls blocks until the decoder reports its end, checks the length
 * as it goes, then tidies the values. The output buffer is filled only after the last check, so a
 * failed read leaves it as it was.
 */
#include "platform/sound_decoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <vector>

namespace ewt {

namespace {

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, so each byte is taken as unsigned
  // char first.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

bool SoundDecoder::decodes(const std::string& extension) {
  const std::string ext = lower(extension);
  return ext == ".ogg" || ext == ".mp3";
}

std::unique_ptr<SoundDecoder> SoundDecoder::open(const std::string& file, std::string& reason) {
  const std::string ext = lower(std::filesystem::path(file).extension().string());
  if (ext == ".ogg") return open_ogg_decoder(file, reason);
  if (ext == ".mp3") return open_mp3_decoder(file, reason);
  reason = "not a sound file this build decodes";
  return nullptr;
}

bool SoundDecoder::read_whole(const std::string& file, SoundBuffer& out, std::string& reason) {
  std::unique_ptr<SoundDecoder> dec = open(file, reason);
  if (!dec) return false;
  // Counted in frames, not samples: at 44100 Hz the limit is 26460000 frames, mono or stereo.
  const int64_t limit = static_cast<int64_t>(MAX_WHOLE_SECONDS * dec->rate());
  std::vector<float> samples;
  std::vector<float> block(4096 * static_cast<std::size_t>(dec->channels()));
  int64_t frames = 0;
  for (;;) {
    const int n = dec->read(block.data(), 4096);
    if (n < 0) {
      reason = dec->error();
      return false;
    }
    if (n == 0) break;
    frames += n;
    if (frames > limit) {
      reason = "longer than " + std::to_string(static_cast<int>(MAX_WHOLE_SECONDS)) + " s";
      return false;
    }
    samples.insert(samples.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n) * dec->channels());
  }
  if (frames == 0) {
    reason = "the file holds no samples";
    return false;
  }
  for (float& v : samples) {
    // clamp would let NaN through, since comparisons with it are false, so it is zeroed first.
    if (!std::isfinite(v)) v = 0.0f;
    v = std::clamp(v, -1.0f, 1.0f);
  }
  out.rate = dec->rate();
  out.channels = dec->channels();
  out.loop = false;
  out.samples = std::move(samples);
  return true;
}

}  // namespace ewt
