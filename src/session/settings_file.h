#pragma once
// The settings file "save.cfg" in the per-user folder: the player's
// settings, name and campaign progress, 18 keys in three sections.
//
// Text form: one key a line, under its section's header, each value in the
// text form of Value (so 1.0 stays a real and 1 an integer):
//
//   [settings]
//   sfx = true
//   music_volume = 0.8
//   tips_seen = {"tutorial_started": true}
//   ...
//   [online]
//   name = "Player"
//   ...
//   [campaign]
//   mission1 = false
//
// Sections come in the order settings, online, campaign, and keys within a
// section in the order of KEYS.
//
// Reading is tolerant: each line is decoded on its own, so one damaged line
// (a torn write, a slip of a hand editor) costs that key only and every
// other key keeps its value. A value of the wrong type, a non-finite real,
// an unknown key or a line that does not parse takes the key's default and
// is reported; values of the right type are then held to their ranges
// (volumes 0..1, the voices 0..1.5, map rotation 0..4, known paths, map
// sizes and bandit levels, a name without control characters).
#include <string>
#include <string_view>
#include <vector>

#include "core/value.h"

namespace ewt {

// The 18 stored values with their defaults.
struct StoredSettings {
  // [settings]
  bool sfx = true;
  bool music = true;
  double music_volume = 0.8;
  double sfx_volume = 0.9;
  double ui_size = 0.0;
  Value tips_seen{Dict()};  // tip key -> true
  std::string voice_mode = "ptt";
  double voice_volume = 1.0;
  std::string map_size = "auto";
  Value map_turn{Dict()};  // size name -> last map index 0..4
  std::string bandits = "medium";
  // [online]
  std::string name = "Player";
  std::string server;
  std::string room;
  std::string lan_ip;
  // [campaign]
  bool mission1 = false;
  std::string path;  // "", "honour" or "fury"
  bool tutorial = false;

  bool operator==(const StoredSettings& o) const;
};

class SettingsFile {
 public:
  static constexpr const char* FILE_NAME = "save.cfg";
  // Where a damaged file is copied before the first save overwrites it.
  static constexpr const char* BAD_NAME = "save.cfg.bad";
  static constexpr double VOICE_VOLUME_MAX = 1.5;

  struct KeyName {
    const char* section;
    const char* key;
  };
  // Every stored key, in the order of the settings table.
  static const std::vector<KeyName>& keys();

  static std::string encode(const StoredSettings& s);

  // Reads every valid key of `text` into `out` (missing keys keep what `out`
  // holds, normally the defaults). Returns true when the text was clean;
  // otherwise `problems` says what was dropped, one line each ("line 4:
  // ...").
  // retired_server: a stored relay address containing it reads as "" (an
  // empty value retires nothing).
  static bool decode(std::string_view text, StoredSettings& out, std::vector<std::string>& problems,
                     std::string_view retired_server = {});

  // The online name as it may be used: control characters dropped, "Player"
  // when nothing is left.
  static std::string clean_name(std::string_view name);
};

}  // namespace ewt
