/*
 * Synthesises a sine tone as interleaved float samples and pushes it through a real encoder into a
 * file. Both writers take their input from the same generator, so an Ogg and an MP3 made with
 * equal arguments carry the same tone. A crossing counter works on the decoded side: a test can
 * confirm the pitch of lossy output without comparing it sample by sample.
 */
#pragma once
// Writes small real sound files for the decoder tests: a sine tone encoded
// as Ogg Vorbis (libvorbisenc) or MP3 (LAME), so no sound file lives in the
// checkout.
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ewt::test {

// Interleaved frames of a sine of `hz` at amplitude 0.5 (the right channel
// an octave up, so the two channels differ).
inline std::vector<float> sine_frames(int rate, int channels, double seconds, double hz) {
  // Rounds to the nearest whole frame: 0.25 s at 22050 Hz is 5512.5 and gives 5513.
  const int frames = static_cast<int>(std::lround(seconds * rate));
  std::vector<float> out(static_cast<std::size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      out[static_cast<std::size_t>(i) * channels + c] =
          static_cast<float>(0.5 * std::sin(2.0 * M_PI * hz * (c + 1) * i / rate));
    }
  }
  return out;
}

inline bool write_ogg(const std::string& path, int rate, int channels, double seconds, double hz) {
  const std::vector<float> pcm = sine_frames(rate, channels, seconds, hz);
  const int frames = static_cast<int>(pcm.size() / channels);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  // The serial number only has to tell logical streams in one file apart; with a single stream a
  // fixed one will do.
  ogg_stream_init(&os, 1234);
  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  // A Vorbis decoder needs these three packets first and in this order: identification, comments,
  // codebooks.
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  // Flush, unlike pageout, emits pages that are not yet full, so the first audio packet starts on
  // a fresh page as the format demands.
  while (ogg_stream_flush(&os, &og) != 0) {
    std::fwrite(og.header, 1, og.header_len, f);
    std::fwrite(og.body, 1, og.body_len, f);
  }
  int at = 0;
  bool eos = false;
  while (!eos) {
    // 22050 frames go in as 21 chunks of 1024 and one of 546; then n is 0 and the end is
    // signalled.
    const int n = std::min(1024, frames - at);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) buf[c][i] = pcm[static_cast<std::size_t>(at + i) * channels + c];
      }
      vorbis_analysis_wrote(&vd, n);
      at += n;
    } else {
      // Zero frames marks the end of input. The encoder then flags its last packet, the flag
      // reaches the last page, and that ends the outer loop.
      vorbis_analysis_wrote(&vd, 0);
    }
    // The encoder looks ahead, so a chunk may yield no block yet, or several.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          std::fwrite(og.header, 1, og.header_len, f);
          std::fwrite(og.body, 1, og.body_len, f);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  // The info struct goes last, because the block and the analysis state still refer to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  std::fclose(f);
  return true;
}

inline bool write_mp3(const std::string& path, int rate, int channels, double seconds, double hz) {
  const std::vector<float> pcm = sine_frames(rate, channels, seconds, hz);
  const int frames = static_cast<int>(pcm.size() / channels);
  lame_global_flags* lame = lame_init();
  if (lame == nullptr) return false;
  lame_set_num_channels(lame, channels);
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_brate(lame, 128);
  lame_set_mode(lame, channels == 1 ? MONO : STEREO);
  lame_set_quality(lame, 7);
  // Fixes the settings made above, so it must follow every setter and precede the first encode
  // call.
  if (lame_init_params(lame) < 0) {
    lame_close(lame);
    return false;
  }
  std::vector<float> left(frames), right(frames);
  for (int i = 0; i < frames; ++i) {
    left[i] = pcm[static_cast<std::size_t>(i) * channels];
    right[i] = channels > 1 ? pcm[static_cast<std::size_t>(i) * channels + 1] : left[i];
  }
  // LAME's worst case is 1.25 bytes a sample plus 7200; the second 7200 leaves room for the flush.
  // One second at 44100 Hz reserves 69525 bytes.
  std::vector<unsigned char> out(static_cast<std::size_t>(1.25 * frames + 7200 + 7200));
  int n = lame_encode_buffer_ieee_float(lame, left.data(), right.data(), frames, out.data(),
                                        static_cast<int>(out.size()));
  if (n < 0) {
    lame_close(lame);
    return false;
  }
  // Appends the frames LAME still holds back, right after the n bytes already written.
  const int tail = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
  lame_close(lame);
  if (tail < 0) return false;
  n += tail;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(out.data(), 1, static_cast<std::size_t>(n), f);
  std::fclose(f);
  return true;
}

// Counts the rises of one channel through zero (from below -0.1 to above
// 0.1, so coding noise near zero does not count): about hz x seconds.
inline int upward_crossings(const std::vector<float>& samples, int channels, int channel) {
  int n = 0;
  // A rise counts only after a dip, so a tone that starts at zero loses its first one: a clean
  // second of 440 Hz gives 439.
  bool low = false;
  for (std::size_t i = channel; i < samples.size(); i += channels) {
    if (samples[i] < -0.1f) low = true;
    if (low && samples[i] > 0.1f) {
      ++n;
      low = false;
    }
  }
  return n;
}

}  // namespace ewt::test
