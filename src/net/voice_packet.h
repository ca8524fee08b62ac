#pragma once
// The packets of voice chat, as bytes. Each travels as the byte array "p" of
// a {"k": "v", "p": packet} message:
//   start header  JSON text: "opusframesize" 960, "opussamplerate" 48000,
//                 "opuschannels" 1, "lenchunkprefix" 2, "opusstreamcount",
//                 "opusframecount" 0, "talkingtimestart" (seconds)
//   frame         2 prefix bytes, then one 20 ms Opus frame: the frame number
//                 mod 256, then (number / 256) mod 128, plus 128 in an odd
//                 stream
//   end header    JSON text: "opusstreamcount", "opusframecount",
//                 "talkingtimeduration", "talkingtimeend"
// A packet that begins with "{" is a header only when it reads as a JSON
// object: frame 123 of every 256 begins with "{" too and stays a frame.
#include <cstdint>
#include <string>
#include <string_view>

namespace ewt {

struct VoicePacket {
  static constexpr int RATE = 48000;
  static constexpr int FRAME = 960;  // samples in 20 ms
  static constexpr std::size_t MIN_SIZE = 3;
  static constexpr std::size_t MAX_SIZE = 1500;
  static constexpr int FRAME_WRAP = 32768;  // frame numbers count modulo this

  enum class Kind { Frame, Start, End, BadHeader, Dropped };
  struct Parsed {
    Kind kind = Kind::Dropped;
    int frame = 0;      // Frame: number modulo FRAME_WRAP
    bool odd = false;   // Frame: sent in an odd stream
    std::string_view opus;  // Frame: the Opus data
    int64_t stream = 0;     // headers: the stream number
    int64_t frames = 0;     // headers: the frame count
  };

  static std::string start_header(int64_t stream, double start_s);
  static std::string end_header(int64_t stream, int64_t frames, double start_s, double end_s);
  // The two prefix bytes of frame `number` in stream `stream`.
  static std::string prefix(int64_t number, int64_t stream);
  // Tells a received packet apart and checks a header. Too short or too
  // long: Dropped. A start header is good with exactly 960, 48000, 1 and 2
  // and counts that are whole numbers >= 0 (an integer, or a finite real
  // below 2^63); an end header needs "talkingtimeend"; times must be finite.
  static Parsed parse(std::string_view packet);
};

}  // namespace ewt
