// MPEG audio through libmpg123, decoding to 32-bit floats.
#include <mpg123.h>

#include <mutex>

#include "platform/sound_decoder.h"

namespace ewt {

namespace {

// Owns one mpg123 handle. open() comes first, since read() and rewind() use the handle and channel
// count it sets up; the destructor copes with an open() that stopped at any step.
class Mp3Decoder final : public SoundDecoder {
 public:
  ~Mp3Decoder() override {
    if (handle_ != nullptr) {
      if (open_) mpg123_close(handle_);
      mpg123_delete(handle_);
    }
  }

  bool open(const std::string& path, std::string& reason) {
    static std::once_flag init;
    // Runs once for all decoders, even when several threads open files together.
    std::call_once(init, [] { mpg123_init(); });  // a no-op in newer versions
    int err = MPG123_OK;
    handle_ = mpg123_new(nullptr, &err);
    if (handle_ == nullptr) {
      reason = "cannot start the MP3 decoder";
      return false;
    }
    mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Floats at whatever rate and channel count the file has.
    mpg123_format_none(handle_);
    // Having cleared the accepted formats, adds back each listed rate as mono or stereo floats;
    // the 0 ends the list.
    for (const long* r = rates(); *r != 0; ++r) {
      mpg123_format(handle_, *r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    if (mpg123_open(handle_, path.c_str()) != MPG123_OK) {
      reason = std::string("not a readable MP3 file: ") + mpg123_strerror(handle_);
      return false;
    }
    // Set before the format check, so a file turned down below is still closed by the destructor.
    open_ = true;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate < 8000 || rate > 192000 ||
        channels < 1 || channels > 2 || encoding != MPG123_ENC_FLOAT_32) {
      reason = "no MPEG audio frames found";
      return false;
    }
    // The format is fixed from here on.
    mpg123_format_none(handle_);
    mpg123_format(handle_, rate, channels, encoding);
    rate_ = static_cast<int>(rate);
    channels_ = channels;
    return true;
  }

  int read(float* out, int frames) override {
    // Size in bytes, as mpg123_read counts: 1024 stereo frames are 1024 * 2 * 4 = 8192 bytes.
    const std::size_t want = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_) * sizeof(float);
    std::size_t got = 0;
    int done_bytes = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    while (static_cast<std::size_t>(done_bytes) < want) {
      const int r = mpg123_read(handle_, bytes + done_bytes, want - static_cast<std::size_t>(done_bytes), &got);
      // Counted before looking at r, because bytes can arrive together with a status other than
      // MPG123_OK.
      done_bytes += static_cast<int>(got);
      if (r == MPG123_DONE) break;
      if (r == MPG123_NEW_FORMAT) continue;  // fixed above: same layout
      if (r != MPG123_OK) {
        error_ = std::string("broken MP3 data: ") + mpg123_strerror(handle_);
        // Sound decoded ahead of the error is handed over first: 20 stereo bytes give 20 / 8 = 2
        // whole frames. -1 means not even one frame came.
        const int whole = done_bytes / static_cast<int>(sizeof(float) * static_cast<std::size_t>(channels_));
        return whole > 0 ? whole : -1;
      }
      if (got == 0) break;
    }
    return done_bytes / static_cast<int>(sizeof(float) * static_cast<std::size_t>(channels_));
  }

  // mpg123_seek returns the new position, or a negative number on failure.
  bool rewind() override { return mpg123_seek(handle_, 0, SEEK_SET) >= 0; }

 private:
  static const long* rates() {
    static const long list[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 0};
    return list;
  }

  mpg123_handle* handle_ = nullptr;
  bool open_ = false;
};

}  // namespace

std::unique_ptr<SoundDecoder> open_mp3_decoder(const std::string& file, std::string& reason) {
  auto dec = std::make_unique<Mp3Decoder>();
  // On failure dec is destroyed here, which frees whatever open() had acquired.
  if (!dec->open(file, reason)) return nullptr;
  return dec;
}

}  // namespace ewt
