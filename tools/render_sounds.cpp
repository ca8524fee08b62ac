// Renders every synthesised sound effect, voice line and music track to
// 16-bit PCM WAV files for listening:
//   render_sounds <folder>
// writes <folder>/sfx/<name>.wav and <folder>/music/<name>.wav and prints the
// length, peak and loudness of each, and the time the rendering took.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sound_buffer.h"
#include "sound/sound_synth.h"
#include "sound/synth_tools.h"

namespace {

// Writes the low 16 bits, low byte first, whatever the machine's own byte order: 0x1234 becomes 34
// 12. Higher bits are dropped.
void put_u16(std::vector<char>& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The low half goes first, so 44100 (0x0000AC44) is written as 44 AC 00 00.
void put_u32(std::vector<char>& out, uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

// Copies exactly four characters and no terminator, so a tag must be at least four long; "fmt "
// needs its trailing space.
void put_tag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A canonical RIFF/WAVE file: one "fmt " chunk (PCM, 16 bits) and one data
// chunk, little-endian.
std::vector<char> wav_bytes(const ewt::SoundBuffer& sound) {
  // Zero or negative values are raised to 1, so the header never declares no channels or a rate of
  // 0.
  const uint32_t channels = static_cast<uint32_t>(std::max(1, sound.channels));
  const uint32_t rate = static_cast<uint32_t>(std::max(1, sound.rate));
  // Two bytes per stored value. The samples of all channels are already counted in the one vector,
  // so there is no factor for channels.
  const uint32_t data = static_cast<uint32_t>(sound.samples.size() * 2);
  std::vector<char> out;
  out.reserve(44 + data);
  put_tag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 gives 36, plus the
  // data.
  put_u32(out, 36 + data);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, channels);
  put_u32(out, rate);
  // Bytes per second, then bytes per frame: stereo at 44100 gives 176400 and 4.
  put_u32(out, rate * channels * 2);
  put_u16(out, channels * 2);
  put_u16(out, 16);
  put_tag(out, "data");
  put_u32(out, data);
  for (const float s : sound.samples) {
    // NaN and infinities become silence, since clamp would let NaN through to lround. The clamp
    // keeps the product inside int16_t: 1.0 gives 32767 and -1.0 gives -32767.
    const double v = std::isfinite(s) ? std::clamp(static_cast<double>(s), -1.0, 1.0) : 0.0;
    const auto pcm = static_cast<int16_t>(std::lround(v * 32767.0));
    put_u16(out, static_cast<uint16_t>(pcm));
  }
  return out;
}

bool write_file(const std::filesystem::path& path, const std::vector<char>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only at that point still shows in the state
  // returned below.
  file.close();
  return static_cast<bool>(file);
}

// Full scale 1.0 gives 0 dB and 0.5 about -6; silence gets a floor of -120, because the logarithm
// of zero is minus infinity.
double to_db(double v) { return v > 0.0 ? 20.0 * std::log10(v) : -120.0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: render_sounds <folder>\n");
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  std::error_code ec;
  for (const char* sub : {"sfx", "music"}) {
    std::filesystem::create_directories(root / sub, ec);
    // The second test also catches a plain file of that name; ec may then be clear, hence the
    // fallback text in the message.
    if (ec || !std::filesystem::is_directory(root / sub, ec)) {
      std::fprintf(stderr, "render_sounds: cannot make the folder %s: %s\n", (root / sub).string().c_str(),
                   ec ? ec.message().c_str() : "not a folder");
      return 2;
    }
  }
  struct Group {
    const char* folder;
    std::vector<std::string> names;
  };
  // Effects and voice lines share one folder, so a name found in both lists would leave only the
  // later file.
  const std::vector<Group> groups{{"sfx", ewt::SoundSynth::effect_names()},
                                  {"sfx", ewt::SoundSynth::voice_names()},
                                  {"music", ewt::SoundSynth::music_names()}};
  double render_ms = 0.0;
  int written = 0;
  for (const Group& group : groups) {
    for (const std::string& name : group.names) {
      // Only the synthesis is timed; the WAV conversion and the disk write come after the clock is
      // read.
      const auto start = std::chrono::steady_clock::now();
      const ewt::SoundBuffer sound = ewt::SoundSynth::render(name);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      render_ms += ms;
      const std::filesystem::path path = root / group.folder / (name + ".wav");
      // The first failed write ends the run with status 1; files written before it stay.
      if (!write_file(path, wav_bytes(sound))) {
        std::fprintf(stderr, "render_sounds: cannot write %s\n", path.string().c_str());
        return 1;
      }
      ++written;
      // Sounds over 5 seconds are measured with 4.0 and shorter ones with 0.05, so a sound of
      // exactly 5 seconds still gets 0.05.
      std::printf("%-24s %6.2fs %s peak %6.1f dBFS  loud %6.1f dBFS  %5.0f ms%s\n", name.c_str(), sound.seconds(),
                  sound.channels == 2 ? "stereo" : "mono  ", to_db(ewt::SynthTools::peak(sound.samples)),
                  to_db(ewt::SynthTools::loudest_rms(sound, sound.seconds() > 5.0 ? 4.0 : 0.05)),
                  ms, sound.loop ? "  loops" : "");
    }
  }
  std::printf("%d sounds written to %s; rendering took %.0f ms\n", written, root.string().c_str(), render_ms);
  return 0;
}
