/*
 * Builds and reads voice packets, which are either JSON headers that open and close a stream or
 * binary frames behind a two-byte prefix. parse() tells them apart by trying JSON when the first
 * byte is "{", and otherwise undoes what prefix() packed.
 */
#include "net/voice_packet.h"

#include <cmath>

#include "core/text_codec.h"
#include "core/value.h"

namespace ewt {

namespace {

// A count as a whole number >= 0: an integer, or a finite real >= 0 below
// 2^63 (truncated). Anything else (missing, text, NaN, infinities, 1e300,
// negative) is no count.
bool count_of(const Value& v, int64_t& out) {
  if (v.is_int()) {
    out = v.as_int();
    return out >= 0;
  }
  if (v.is_real()) {
    const double d = v.as_real();
    // The range is tested before the cast, because converting a real outside int64_t is undefined.
    if (!std::isfinite(d) || d < 0.0 || d >= 9223372036854775808.0) return false;
    out = static_cast<int64_t>(d);
    return true;
  }
  return false;
}

// A number equal to `want` (2 and 2.0 alike).
bool number_is(const Value& v, int64_t want) {
  if (v.is_int()) return v.as_int() == want;
  if (v.is_real()) return v.as_real() == static_cast<double>(want);
  return false;
}

bool finite_time(const Value& v) { return (v.is_int() || v.is_real()) && std::isfinite(v.as_real()); }

std::string json_real(double s) {
  // The text codec writes reals with a '.' or an exponent, which is JSON.
  return TextCodec::encode(Value(std::isfinite(s) ? s : 0.0));
}

}  // namespace

std::string VoicePacket::start_header(int64_t stream, double start_s) {
  return "{\"opusframesize\": 960, \"opussamplerate\": 48000, \"opuschannels\": 1, \"lenchunkprefix\": 2, "
         "\"opusstreamcount\": " +
         std::to_string(stream) + ", \"opusframecount\": 0, \"talkingtimestart\": " + json_real(start_s) + "}";
}

std::string VoicePacket::end_header(int64_t stream, int64_t frames, double start_s, double end_s) {
  // There is no "talkingtimestart" here, since parse() would take a packet with that key for a
  // start header.
  return "{\"opusstreamcount\": " + std::to_string(stream) + ", \"opusframecount\": " + std::to_string(frames) +
         ", \"talkingtimeduration\": " + json_real(end_s - start_s) + ", \"talkingtimeend\": " + json_real(end_s) +
         "}";
}

std::string VoicePacket::prefix(int64_t number, int64_t stream) {
  const int64_t n = number < 0 ? 0 : number;
  std::string p(2, '\0');
  p[0] = static_cast<char>(n % 256);
  // The low seven bits hold the upper part of the number and the top bit the stream's parity.
  // Frame 300 of stream 3 gives bytes 44 and 129, which parse() reads back as 44 + 256 * 1 and
  // odd. Numbers wrap at 32768.
  p[1] = static_cast<char>((n / 256) % 128 + ((stream % 2) != 0 ? 128 : 0));
  return p;
}

VoicePacket::Parsed VoicePacket::parse(std::string_view packet) {
  Parsed out;
  if (packet.size() < MIN_SIZE || packet.size() > MAX_SIZE) return out;
  // "{" is byte 123, which also begins frames 123, 379 and so on, so the first byte alone does not
  // decide.
  if (packet.front() == '{') {
    Value v;
    std::string reason;
    if (TextCodec::decode(packet, v, reason) && v.is_dict()) {
      // A JSON dictionary stays a bad header unless one of the branches below accepts it; it is
      // never tried as a frame.
      out.kind = Kind::BadHeader;
      if (v.has("talkingtimestart")) {
        int64_t stream = 0, frames = 0;
        if (number_is(v.get("lenchunkprefix"), 2) && number_is(v.get("opussamplerate"), RATE) &&
            number_is(v.get("opuschannels"), 1) && number_is(v.get("opusframesize"), FRAME) &&
            count_of(v.get("opusframecount"), frames) && count_of(v.get("opusstreamcount"), stream) &&
            finite_time(v.get("talkingtimestart"))) {
          out.kind = Kind::Start;
          out.stream = stream;
          out.frames = frames;
        }
      } else if (v.has("talkingtimeend")) {
        int64_t stream = 0, frames = 0;
        const bool counts = count_of(v.get("opusstreamcount"), stream) && count_of(v.get("opusframecount"), frames);
        // An end header may leave out both counts, which then read as 0, but giving just one or an
        // invalid one makes it bad.
        if (finite_time(v.get("talkingtimeend")) && (counts || (!v.has("opusstreamcount") && !v.has("opusframecount")))) {
          out.kind = Kind::End;
          out.stream = stream;
          out.frames = frames;
        }
      }
      return out;
    }
    // Not JSON: a frame whose number happens to begin with "{".
  }
  const auto b0 = static_cast<unsigned char>(packet[0]);
  const auto b1 = static_cast<unsigned char>(packet[1]);
  out.kind = Kind::Frame;
  out.frame = b0 + 256 * (b1 & 0x7f);
  out.odd = (b1 & 0x80) != 0;
  out.opus = packet.substr(2);
  return out;
}

}  // namespace ewt
