#pragma once
// The assets facade: answers "exists / load image / list folder" from real
// files under the assets folder first and from registered generators
// second, so the loading code is the real one and real art can be dropped in
// later without touching the callers.
//
// Paths are relative asset paths such as "units/blue/warrior.png"; the game
// writes them as "assets/units/blue/warrior.png" and the leading "assets/"
// is dropped first, so both name one file (list_folder also takes a folder
// with a trailing '/'). Parts
// separated by '/', never absolute, never "..", "." or empty parts, no '\'
// and no NUL, so no path (from a file, a peer or a switch) can leave the
// assets folder. Refused paths answer like missing ones, with a warning.
//
// Images are cached for the run (misses too). A picture that is neither a
// file nor generated is reported once on stderr as "missing art " + path and
// the caller goes on with nullptr. A file that exists but cannot be decoded
// is reported once as "bad art " + path + ": " + reason, and the generators
// are asked next.
//
// Sounds work the same way: load_sound() reads a real ".wav" (through SDL),
// ".ogg" (Ogg Vorbis) or ".mp3" file whole, as float samples, mono or
// stereo, or asks the sound generators, and caches the result. A real file
// that cannot be decoded is reported once as "bad sound " + path + ": " +
// reason and the generators are asked next. A sound found nowhere is
// reported once as "missing sound " + path and the caller goes on with
// nullptr. exists() counts a registered sound generator without running it.
// Long music is not read whole: open_sound_stream() gives a decoder over a
// real ".ogg" or ".mp3" file, to be read a little at a time while it plays.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ewt {

class Image;
class SoundDecoder;
struct SoundBuffer;

class Assets {
 public:
  using Generator = std::function<Image()>;
  // Asked for every path under its prefix; an empty Image means "not mine".
  using PrefixGenerator = std::function<Image(std::string_view path)>;
  using SoundGenerator = std::function<SoundBuffer()>;
  using WarningSink = std::function<void(const std::string&)>;

  explicit Assets(std::string root = EWT_ASSETS_DIR);

  void set_root(std::string root);  // also empties the cache
  const std::string& root() const { return root_; }

  // True for a path of the form above; otherwise false and, when asked, why.
  static bool check_path(std::string_view path, std::string* reason = nullptr);
  // The path without a leading "assets/".
  static std::string_view normal(std::string_view path);

  // A file under the root, or a picture a generator makes.
  bool exists(std::string_view path);
  std::shared_ptr<const Image> load_image(std::string_view path);
  // Names directly inside a folder ("" is the root): real entries (files and
  // folders, hidden ones left out) and generated pictures registered by exact
  // path, sorted, each once. Prefix generators cannot be listed.
  std::vector<std::string> list_folder(std::string_view folder);

  // A real file first, then the sound generator of that exact path.
  std::shared_ptr<const SoundBuffer> load_sound(std::string_view path);
  // A decoder over the real ".ogg" or ".mp3" file at `path`, checked by a
  // first read; nullptr when there is no such file, or (reported once as
  // "bad sound ...") when it does not decode. Generators are not asked.
  std::unique_ptr<SoundDecoder> open_sound_stream(std::string_view path);
  // An empty buffer from the generator means "no sound here".
  void register_sound_generator(std::string path, SoundGenerator make);
  // Reads a WAV file into float samples (mono stays mono, more channels are
  // mixed down to stereo). False with a reason for anything unreadable.
  static bool load_wav(const std::string& file, SoundBuffer& out, std::string& reason);

  void register_image_generator(std::string path, Generator make);
  // The longest matching prefix is asked first.
  void register_prefix_generator(std::string prefix, PrefixGenerator make);
  void set_generators_enabled(bool on);
  bool generators_enabled() const { return generators_on_; }

  void clear_cache() {
    cache_.clear();
    sound_cache_.clear();
  }
  // Where warnings go; stderr by default.
  void set_warning_sink(WarningSink sink);

 private:
  std::shared_ptr<const Image> find_image(const std::string& path, bool report_missing);
  std::shared_ptr<const Image> generate(const std::string& path);
  void warn_once(const std::string& text);
  std::shared_ptr<const SoundBuffer> find_sound(const std::string& path);

  std::string root_;
  bool generators_on_ = true;
  std::map<std::string, Generator, std::less<>> exact_;
  std::vector<std::pair<std::string, PrefixGenerator>> prefixed_;  // longest prefix first
  std::map<std::string, std::shared_ptr<const Image>, std::less<>> cache_;
  std::map<std::string, SoundGenerator, std::less<>> exact_sounds_;
  std::map<std::string, std::shared_ptr<const SoundBuffer>, std::less<>> sound_cache_;
  std::set<std::string, std::less<>> warned_;  // every warning is given once per run
  WarningSink sink_;
};

}  // namespace ewt
