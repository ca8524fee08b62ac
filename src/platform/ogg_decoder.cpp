// Ogg Vorbis through libvorbisfile.
#include <vorbis/vorbisfile.h>

#include <cstdio>

#include "platform/sound_decoder.h"

namespace ewt {

namespace {

// Decodes to interleaved floats in the channel count of the first stream. open() must succeed
// before read() or rewind(), which work on the file_ it fills.
class OggDecoder final : public SoundDecoder {
 public:
  ~OggDecoder() override {
    // file_ holds a live stream only after a successful open. ov_clear also closes the FILE,
    // through the default callbacks.
    if (open_) ov_clear(&file_);
  }

  bool open(const std::string& path, std::string& reason) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
      reason = "cannot open the file";
      return false;
    }
    // ov_open_callbacks owns the FILE from here on, also when it fails
    // (then we close it ourselves).
    const int r = ov_open_callbacks(f, &file_, nullptr, 0, OV_CALLBACKS_DEFAULT);
    if (r != 0) {
      std::fclose(f);
      reason = r == OV_ENOTVORBIS ? "not an Ogg Vorbis file" : "a broken Ogg Vorbis header";
      return false;
    }
    open_ = true;
    // -1 asks for the current stream, which is the first one right after opening.
    const vorbis_info* info = ov_info(&file_, -1);
    if (info == nullptr || info->rate < 8000 || info->rate > 192000 || info->channels < 1) {
      reason = "an Ogg Vorbis stream with a bad sample rate or no channels";
      return false;
    }
    if (info->channels > 2) {
      reason = "more than two channels";
      return false;
    }
    rate_ = static_cast<int>(info->rate);
    channels_ = info->channels;
    return true;
  }

  int read(float* out, int frames) override {
    int done = 0;
    while (done < frames) {
      float** pcm = nullptr;
      int section = 0;
      // One call may give fewer frames than asked for, so the loop goes on until out is full or n
      // is 0, the end of the file.
      const long n = ov_read_float(&file_, &pcm, frames - done, &section);
      if (n == 0) break;
      if (n == OV_HOLE) continue;  // a gap in the data: skip it
      if (n < 0) {
        error_ = "broken Ogg Vorbis data";
        // Frames already in out are returned first; -1 is left for a call that got none.
        return done > 0 ? done : -1;
      }
      // A chained file may change its layout; we keep the first one's.
      const vorbis_info* info = ov_info(&file_, section);
      const int ch = info != nullptr ? info->channels : channels_;
      for (long i = 0; i < n; ++i) {
        float* o = out + static_cast<std::ptrdiff_t>(done + i) * channels_;
        o[0] = pcm[0][i];
        // With stereo output, a later mono section puts its one channel on both sides. With mono
        // output, just the first channel of a wider section is kept.
        if (channels_ == 2) o[1] = ch > 1 ? pcm[1][i] : pcm[0][i];
      }
      done += static_cast<int>(n);
    }
    return done;
  }

  // ov_pcm_seek gives 0 on success.
  bool rewind() override { return ov_pcm_seek(&file_, 0) == 0; }

 private:
  OggVorbis_File file_{};
  bool open_ = false;
};

}  // namespace

std::unique_ptr<SoundDecoder> open_ogg_decoder(const std::string& file, std::string& reason) {
  auto dec = std::make_unique<OggDecoder>();
  if (!dec->open(file, reason)) return nullptr;
  return dec;
}

}  // namespace ewt
