/*
 * Turns a relative asset path into a picture, a whole sound or a music stream, trying the disk
 * before the registered generators. The public calls strip the prefix and refuse malformed paths,
 * then find_image or find_sound looks in its cache, at the file and at the generators in that
 * order, and stores the answer even when it is null. Changing the root, the generator switch or a
 * registration drops the cached answers it could make stale. Warnings pass through one set of
 * texts already given, which outlives those cache clears.
 */
#include "platform/assets.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/image.h"
#include "platform/sound_buffer.h"
#include "platform/sound_decoder.h"

namespace ewt {

namespace fs = std::filesystem;

Assets::Assets(std::string root) : root_(std::move(root)) {}

void Assets::set_root(std::string root) {
  root_ = std::move(root);
  // Cached entries are keyed by path alone, without the root, so they would go on answering from
  // the old folder.
  clear_cache();
}

// The result is a view into the caller's text and lives no longer than that text. A bare "assets"
// becomes empty, which list_folder takes as the root and check_path refuses.
std::string_view Assets::normal(std::string_view path) {
  constexpr std::string_view kTop = "assets/";
  if (path.substr(0, kTop.size()) == kTop) path.remove_prefix(kTop.size());
  if (path == "assets") path = {};
  return path;
}

bool Assets::check_path(std::string_view path, std::string* reason) {
  auto refuse = [&](const char* why) {
    if (reason) *reason = why;
    return false;
  };
  if (path.empty()) return refuse("the path is empty");
  if (path.front() == '/') return refuse("absolute paths are not asset paths");
  // A NUL would end the name early once it is handed on as a C string, so the name checked and the
  // name opened could differ.
  if (path.find('\0') != std::string_view::npos) return refuse("the path holds a NUL character");
  if (path.find('\\') != std::string_view::npos) return refuse("asset paths use '/' only");
  size_t start = 0;
  // The bound includes the size itself so that a trailing slash is noticed: for "units/" start
  // reaches 6, the size, and the empty last part is refused. For "a.png" end is 5 and start
  // becomes 6, which ends the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (part.empty()) return refuse("the path has an empty part");
    if (part == "..") return refuse("the path climbs out with \"..\"");
    if (part == ".") return refuse("the path has a \".\" part");
    start = end + 1;
  }
  return true;
}

void Assets::set_warning_sink(WarningSink sink) { sink_ = std::move(sink); }

void Assets::warn_once(const std::string& text) {
  // The whole text is the key, so one path can still warn twice if the reasons differ.
  if (!warned_.insert(text).second) return;
  if (sink_) {
    sink_(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

void Assets::register_image_generator(std::string path, Generator make) {
  exact_[std::string(normal(path))] = std::move(make);
  // A cached miss, or a picture a prefix generator made for this path, would otherwise hide the
  // new generator.
  cache_.clear();
}

void Assets::register_prefix_generator(std::string prefix, PrefixGenerator make) {
  if (prefix.rfind("assets/", 0) == 0) prefix.erase(0, 7);
  // Finds the first strictly shorter prefix, so equal lengths keep their order of registration.
  // With lengths 12, 6, 6 in the list, a new 9 goes between 12 and the first 6, and a new 6 goes
  // last.
  auto at = std::find_if(prefixed_.begin(), prefixed_.end(),
                         [&](const auto& p) { return p.first.size() < prefix.size(); });
  prefixed_.insert(at, {std::move(prefix), std::move(make)});
  cache_.clear();
}

void Assets::set_generators_enabled(bool on) {
  if (on == generators_on_) return;
  generators_on_ = on;
  clear_cache();
}

bool Assets::exists(std::string_view path) {
  path = normal(path);
  std::string why;
  if (!check_path(path, &why)) {
    warn_once("refused asset path \"" + std::string(path) + "\": " + why);
    return false;
  }
  std::error_code ec;
  // The file is not decoded here, so the answer can be true for a picture that load_image then
  // fails to read. The error_code form turns a file system error into "no" instead of an
  // exception.
  if (fs::is_regular_file(fs::path(root_) / std::string(path), ec)) return true;
  if (!generators_on_) return false;
  if (auto it = exact_sounds_.find(path); it != exact_sounds_.end() && it->second) return true;
  // This may run a generator; the picture stays in the cache for a later load_image. A miss is
  // cached too, but silently, and load_image still reports it.
  return find_image(std::string(path), false) != nullptr;
}

std::shared_ptr<const Image> Assets::load_image(std::string_view path) {
  path = normal(path);
  std::string why;
  if (!check_path(path, &why)) {
    warn_once("refused asset path \"" + std::string(path) + "\": " + why);
    return nullptr;
  }
  return find_image(std::string(path), true);
}

std::shared_ptr<const Image> Assets::find_image(const std::string& path, bool report_missing) {
  auto hit = cache_.find(path);
  if (hit == cache_.end()) {
    std::shared_ptr<const Image> found;
    std::error_code ec;
    fs::path file = fs::path(root_) / path;
    if (fs::is_regular_file(file, ec)) {
      auto img = std::make_shared<Image>();
      std::string reason;
      if (Image::load_png(file.string(), *img, reason) && !img->empty()) {
        found = std::move(img);
      } else {
        warn_once("bad art " + path + ": " + (reason.empty() ? "no picture in the file" : reason));
      }
    }
    if (!found && generators_on_) found = generate(path);
    // A null is stored as well, so a missing picture costs one disk check and one round of
    // generators until the cache is cleared.
    hit = cache_.emplace(path, std::move(found)).first;
  }
  // Tested outside the block above, so a miss first cached by exists() is still reported when
  // someone loads it.
  if (!hit->second && report_missing) warn_once("missing art " + path);
  return hit->second;
}

std::shared_ptr<const Image> Assets::generate(const std::string& path) {
  if (auto it = exact_.find(path); it != exact_.end() && it->second) {
    Image img = it->second();
    // An empty picture from the exact generator is no final answer: the prefix generators are
    // tried next.
    if (!img.empty()) return std::make_shared<const Image>(std::move(img));
  }
  for (auto& [prefix, make] : prefixed_) {
    // The match is on plain text, not on whole folders: the prefix "units/b" also takes
    // "units/blue/warrior.png".
    if (!make || path.compare(0, prefix.size(), prefix) != 0) continue;
    Image img = make(path);
    if (!img.empty()) return std::make_shared<const Image>(std::move(img));
  }
  return nullptr;
}

std::vector<std::string> Assets::list_folder(std::string_view folder) {
  folder = normal(folder);
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  std::vector<std::string> names;
  std::string why;
  // The empty folder skips the check, which would refuse it, because here it stands for the root.
  if (!folder.empty() && !check_path(folder, &why)) {
    warn_once("refused asset path \"" + std::string(folder) + "\": " + why);
    return names;
  }
  std::error_code ec;
  fs::path dir = fs::path(root_) / std::string(folder);
  if (fs::is_directory(dir, ec)) {
    fs::directory_iterator it(dir, ec), end;
    // An error while stepping ends the walk, and the names gathered so far are kept.
    while (!ec && it != end) {
      std::string name = it->path().filename().string();
      if (!name.empty() && name.front() != '.') names.push_back(std::move(name));
      it.increment(ec);
    }
  }
  if (generators_on_) {
    std::string under = folder.empty() ? std::string() : std::string(folder) + "/";
    auto add_generated = [&](const std::string& path) {
      if (path.size() <= under.size() || path.compare(0, under.size(), under) != 0) return;
      std::string rest = path.substr(under.size());
      // Keeps just the next part of the path: for folder "units", a registered
      // "units/blue/warrior.png" adds "blue".
      names.push_back(rest.substr(0, rest.find('/')));
    };
    for (const auto& entry : exact_) add_generated(entry.first);
    for (const auto& entry : exact_sounds_) add_generated(entry.first);
  }
  // Sorting has to come first, since unique drops only neighbouring duplicates, and a real file
  // and a generator may give the same name.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// --- sounds ---

void Assets::register_sound_generator(std::string path, SoundGenerator make) {
  std::string key(normal(path));
  // Must come before the key is moved from on the next line. Other cached sounds do not depend on
  // this generator and stay.
  sound_cache_.erase(key);
  exact_sounds_[std::move(key)] = std::move(make);
}

std::shared_ptr<const SoundBuffer> Assets::load_sound(std::string_view path) {
  path = normal(path);
  std::string why;
  if (!check_path(path, &why)) {
    warn_once("refused asset path \"" + std::string(path) + "\": " + why);
    return nullptr;
  }
  return find_sound(std::string(path));
}

std::shared_ptr<const SoundBuffer> Assets::find_sound(const std::string& path) {
  auto hit = sound_cache_.find(path);
  if (hit == sound_cache_.end()) {
    std::shared_ptr<const SoundBuffer> found;
    std::error_code ec;
    fs::path file = fs::path(root_) / path;
    if (fs::is_regular_file(file, ec)) {
      std::string ext = file.extension().string();
      // Lower-cased so that "HIT.WAV" is read like "hit.wav". The cast to unsigned char matters
      // because tolower is undefined for negative values.
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      auto sound = std::make_shared<SoundBuffer>();
      std::string reason;
      if (ext == ".wav") {
        if (load_wav(file.string(), *sound, reason)) found = std::move(sound);
      } else if (SoundDecoder::decodes(ext)) {
        if (SoundDecoder::read_whole(file.string(), *sound, reason)) found = std::move(sound);
      } else {
        reason = "this build decodes .wav, .ogg and .mp3 sound files";
      }
      if (!found) warn_once("bad sound " + path + ": " + reason);
    }
    if (!found && generators_on_) {
      if (auto it = exact_sounds_.find(path); it != exact_sounds_.end() && it->second) {
        SoundBuffer made = it->second();
        // A buffer without channels or a rate counts as no sound, like an empty one.
        if (!made.empty() && made.channels > 0 && made.rate > 0) {
          found = std::make_shared<const SoundBuffer>(std::move(made));
        }
      }
    }
    hit = sound_cache_.emplace(path, std::move(found)).first;
  }
  // A file that fails to decode and has no generator gives two warnings, "bad sound" and then this
  // one.
  if (!hit->second) warn_once("missing sound " + path);
  return hit->second;
}

// Nothing is cached here: each successful call opens a separate decoder that the caller owns.
std::unique_ptr<SoundDecoder> Assets::open_sound_stream(std::string_view path) {
  path = normal(path);
  std::string why;
  if (!check_path(path, &why)) {
    warn_once("refused asset path \"" + std::string(path) + "\": " + why);
    return nullptr;
  }
  std::error_code ec;
  const fs::path file = fs::path(root_) / std::string(path);
  if (!SoundDecoder::decodes(file.extension().string()) || !fs::is_regular_file(file, ec)) return nullptr;
  std::string reason;
  std::unique_ptr<SoundDecoder> dec = SoundDecoder::open(file.string(), reason);
  // A first read proves the data past the header too.
  if (dec) {
    std::vector<float> probe(256 * static_cast<std::size_t>(dec->channels()));
    // The rewind puts the decoder back at the start, so the caller does not lose the 256 frames
    // used for the test.
    if (dec->read(probe.data(), 256) <= 0 || !dec->rewind()) {
      reason = dec->error().empty() ? "the file holds no samples" : dec->error();
      dec.reset();
    }
  }
  if (!dec) warn_once("bad sound " + std::string(path) + ": " + reason);
  return dec;
}

bool Assets::load_wav(const std::string& file, SoundBuffer& out, std::string& reason) {
  SDL_AudioSpec spec{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(file.c_str(), &spec, &data, &length) == nullptr) {
    reason = SDL_GetError();
    if (reason.empty()) reason = "not a readable WAV file";
    return false;
  }
  const int channels = spec.channels == 1 ? 1 : 2;
  SDL_AudioCVT cvt;
  // The rate is the same on both sides, so just the sample format and channel count change; the
  // mixer allows for the rate when it plays the buffer.
  if (spec.channels < 1 || spec.freq <= 0 ||
      SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, static_cast<Uint8>(channels),
                        spec.freq) < 0) {
    reason = std::string("cannot convert the samples: ") + SDL_GetError();
    SDL_FreeWAV(data);
    return false;
  }
  cvt.len = static_cast<int>(length);
  // SDL converts in place and may need len_mult times the input size on the way. The floor of 1
  // still leaves room for the plain copy.
  std::vector<Uint8> work(static_cast<std::size_t>(length) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  if (length > 0) std::memcpy(work.data(), data, length);
  SDL_FreeWAV(data);
  cvt.buf = work.data();
  // Stays as it is when no conversion is needed, because the data is then already float in the
  // wanted layout.
  int bytes = static_cast<int>(length);
  if (cvt.needed) {
    if (SDL_ConvertAudio(&cvt) != 0) {
      reason = std::string("cannot convert the samples: ") + SDL_GetError();
      return false;
    }
    bytes = cvt.len_cvt;
  }
  const std::size_t frame_bytes = sizeof(float) * static_cast<std::size_t>(channels);
  // The division drops a broken last frame: 2004 bytes of stereo at 8 bytes a frame give 250
  // frames.
  const std::size_t frames = static_cast<std::size_t>(std::max(bytes, 0)) / frame_bytes;
  if (frames == 0) {
    reason = "the file holds no samples";
    return false;
  }
  // The output is first touched here, so a failed load leaves the caller's buffer as it was.
  out.rate = spec.freq;
  out.channels = channels;
  out.loop = false;
  out.samples.resize(frames * static_cast<std::size_t>(channels));
  std::memcpy(out.samples.data(), work.data(), out.samples.size() * sizeof(float));
  return true;
}

}  // namespace ewt
