/*
 * Turns StoredSettings into sectioned "key = value" text and back. One table, built by specs(),
 * ties each section and key to a getter and a setter; encode, decode, the key list and the
 * equality test all walk it, so they agree on what is stored. decode splits the text into lines,
 * finds the row for the current section and key, has TextCodec parse the value and hands it to the
 * row's setter, which checks the type and holds the range. Nothing here touches the disk: text
 * comes in and text goes out.
 */
#include "session/settings_file.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/format.h"
#include "core/text_codec.h"

namespace ewt {

namespace {

// How a key reads and writes its field. set() returns false for a value of
// the wrong type (the field is then left alone).
struct KeySpec {
  const char* section;
  const char* key;
  std::function<Value(const StoredSettings&)> get;
  std::function<bool(StoredSettings&, const Value&)> set;
};

// Only a real boolean counts: "sfx = 1" parses as an integer, is refused here and ends up in
// decode's problem list.
bool set_flag(bool& field, const Value& v) {
  if (!v.is_bool()) return false;
  field = v.as_bool();
  return true;
}

// A real (an integer is taken as the same number), finite, held to lo..hi.
bool set_real(double& field, const Value& v, double lo, double hi) {
  if (!v.is_real() && !v.is_int()) return false;
  const double d = v.as_real();
  // Must come before the clamp: NaN compares false with both bounds, so std::clamp would pass it
  // through into the field.
  if (!std::isfinite(d)) return false;
  // Out of range is corrected, not refused: a music_volume of 3 is stored as 1.0 and the result is
  // still true, so decode reports nothing.
  field = std::clamp(d, lo, hi);
  return true;
}

bool set_text(std::string& field, const Value& v) {
  if (!v.is_string()) return false;
  field = v.as_string();
  return true;
}

// A text that must be one of `allowed`; another text takes `def`.
bool set_choice(std::string& field, const Value& v, std::initializer_list<const char*> allowed, const char* def) {
  if (!v.is_string()) return false;
  const std::string& s = v.string_ref();
  // The default goes in first and gives way only to an exact, case-sensitive match, so "Hard" for
  // bandits ends as "medium". The result is true either way; only a non-string is refused.
  field = def;
  for (const char* a : allowed) {
    if (s == a) field = s;
  }
  return true;
}

const std::vector<KeySpec>& specs() {
  // Built on the first call and never changed after, so pointers to its rows stay valid. Row order
  // is the order keys() reports and, within a section, the order encode writes. A new stored field
  // needs a row here, or it is neither saved nor loaded.
  static const std::vector<KeySpec> table = {
      {"settings", "sfx", [](const StoredSettings& s) { return Value(s.sfx); },
       [](StoredSettings& s, const Value& v) { return set_flag(s.sfx, v); }},
      {"settings", "music", [](const StoredSettings& s) { return Value(s.music); },
       [](StoredSettings& s, const Value& v) { return set_flag(s.music, v); }},
      {"settings", "music_volume", [](const StoredSettings& s) { return Value(s.music_volume); },
       [](StoredSettings& s, const Value& v) { return set_real(s.music_volume, v, 0.0, 1.0); }},
      {"settings", "sfx_volume", [](const StoredSettings& s) { return Value(s.sfx_volume); },
       [](StoredSettings& s, const Value& v) { return set_real(s.sfx_volume, v, 0.0, 1.0); }},
      {"settings", "ui_size", [](const StoredSettings& s) { return Value(s.ui_size); },
       // Any finite size stays as stored: the size button moves an unknown
       // one to the start of its cycle.
       [](StoredSettings& s, const Value& v) { return set_real(s.ui_size, v, -1e9, 1e9); }},
      {"online", "name", [](const StoredSettings& s) { return Value(s.name); },
       [](StoredSettings& s, const Value& v) {
         if (!v.is_string()) return false;
         s.name = SettingsFile::clean_name(v.string_ref());
         return true;
       }},
      {"settings", "tips_seen", [](const StoredSettings& s) { return s.tips_seen; },
       [](StoredSettings& s, const Value& v) {
         if (!v.is_dict()) return false;
         // Rebuilt rather than copied: entries other than true are dropped without failing the
         // key, so {"a": true, "b": false, "c": 1} becomes {"a": true}.
         Value seen{Dict()};
         for (const auto& [k, flag] : v.dict().entries()) {
           if (flag.is_bool() && flag.as_bool()) seen.set(k, Value(true));
         }
         s.tips_seen = std::move(seen);
         return true;
       }},
      {"settings", "voice_mode", [](const StoredSettings& s) { return Value(s.voice_mode); },
       [](StoredSettings& s, const Value& v) { return set_text(s.voice_mode, v); }},
      {"settings", "voice_volume", [](const StoredSettings& s) { return Value(s.voice_volume); },
       [](StoredSettings& s, const Value& v) {
         return set_real(s.voice_volume, v, 0.0, SettingsFile::VOICE_VOLUME_MAX);
       }},
      {"online", "server", [](const StoredSettings& s) { return Value(s.server); },
       [](StoredSettings& s, const Value& v) { return set_text(s.server, v); }},
      {"online", "room", [](const StoredSettings& s) { return Value(s.room); },
       [](StoredSettings& s, const Value& v) { return set_text(s.room, v); }},
      {"online", "lan_ip", [](const StoredSettings& s) { return Value(s.lan_ip); },
       [](StoredSettings& s, const Value& v) { return set_text(s.lan_ip, v); }},
      {"campaign", "mission1", [](const StoredSettings& s) { return Value(s.mission1); },
       [](StoredSettings& s, const Value& v) { return set_flag(s.mission1, v); }},
      {"campaign", "path", [](const StoredSettings& s) { return Value(s.path); },
       [](StoredSettings& s, const Value& v) { return set_choice(s.path, v, {"", "honour", "fury"}, ""); }},
      {"campaign", "tutorial", [](const StoredSettings& s) { return Value(s.tutorial); },
       [](StoredSettings& s, const Value& v) { return set_flag(s.tutorial, v); }},
      {"settings", "map_size", [](const StoredSettings& s) { return Value(s.map_size); },
       [](StoredSettings& s, const Value& v) {
         return set_choice(s.map_size, v, {"auto", "small", "medium", "large"}, "auto");
       }},
      {"settings", "map_turn", [](const StoredSettings& s) { return s.map_turn; },
       [](StoredSettings& s, const Value& v) {
         if (!v.is_dict()) return false;
         Value turns{Dict()};
         for (const auto& [size, index] : v.dict().entries()) {
           // Filters entry by entry: {"small": 2, "large": 7} keeps only "small", and an index of
           // 2.0 is dropped because it is a real.
           if (index.is_int() && index.as_int() >= 0 && index.as_int() <= 4) turns.set(size, index);
         }
         s.map_turn = std::move(turns);
         return true;
       }},
      {"settings", "bandits", [](const StoredSettings& s) { return Value(s.bandits); },
       [](StoredSettings& s, const Value& v) {
         return set_choice(s.bandits, v, {"off", "easy", "medium", "hard"}, "medium");
       }},
  };
  return table;
}

// Both the order encode writes and the headers decode accepts. A table row whose section is
// missing here would not be written, and its header would be refused on reading.
constexpr const char* SECTIONS[] = {"settings", "online", "campaign"};

// Returns a view into the caller's text, so the result lives only as long as that text. Dropping a
// trailing '\r' lets files with Windows line ends parse.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

const KeySpec* find_spec(std::string_view section, std::string_view key) {
  for (const KeySpec& k : specs()) {
    if (section == k.section && key == k.key) return &k;
  }
  return nullptr;
}

}  // namespace

// Compares through the table's getters, so a field without a row does not count towards equality.
bool StoredSettings::operator==(const StoredSettings& o) const {
  for (const KeySpec& k : specs()) {
    if (k.get(*this) != k.get(o)) return false;
  }
  return true;
}

const std::vector<SettingsFile::KeyName>& SettingsFile::keys() {
  static const std::vector<KeyName> names = [] {
    std::vector<KeyName> out;
    for (const KeySpec& k : specs()) out.push_back({k.section, k.key});
    return out;
  }();
  return names;
}

std::string SettingsFile::clean_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char ch : name) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, compare
    // below 0x20 and be dropped.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) continue;
    out.push_back(ch);
  }
  // Only an empty result falls back: a lone tab becomes "Player", while "A", tab, "B" becomes
  // "AB".
  if (out.empty()) out = "Player";
  return out;
}

std::string SettingsFile::encode(const StoredSettings& s) {
  std::string out;
  for (const char* section : SECTIONS) {
    if (!out.empty()) out += "\n";
    out += "[";
    out += section;
    out += "]\n";
    for (const KeySpec& k : specs()) {
      // The table mixes sections (the online name sits between two settings rows), so each pass
      // picks out its own rows. The string_view makes this a comparison of text, not of pointers.
      if (std::string_view(k.section) != section) continue;
      out += k.key;
      out += " = ";
      out += TextCodec::encode(k.get(s));
      out += "\n";
    }
  }
  return out;
}

bool SettingsFile::decode(std::string_view text, StoredSettings& out, std::vector<std::string>& problems,
                          std::string_view retired_server) {
  // The caller's list may already hold entries; only those added from here on decide the result.
  const size_t before = problems.size();
  std::string section;
  bool known_section = false;
  size_t line_no = 0;
  size_t pos = 0;
  // An end at text.size() moves pos one past it, which ends the loop. An empty text, or one with a
  // final newline, gives one last empty line that is skipped.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(pos, end - pos));
    pos = end + 1;
    line_no += 1;
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        problems.push_back(strf("line %zu: a section header without its ']'", line_no));
        // Keys below a broken header must not land in the section before it, so they are skipped
        // until the next known header.
        known_section = false;
        continue;
      }
      section = std::string(trim(line.substr(1, line.size() - 2)));
      known_section = std::find_if(std::begin(SECTIONS), std::end(SECTIONS),
                                   [&](const char* s) { return section == s; }) != std::end(SECTIONS);
      if (!known_section) problems.push_back(strf("line %zu: unknown section [%s]", line_no, section.c_str()));
      continue;
    }
    if (!known_section) {
      // A header such as [video] leaves its name in section, so its keys are passed over without a
      // message each; while section is empty, each such line is reported.
      if (section.empty()) problems.push_back(strf("line %zu: a key outside any section", line_no));
      continue;  // an unknown section was reported once, at its header
    }
    // The first '=' splits the line, so a value may hold more of them: room = "a=b" gives the key
    // room and the text a=b.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      problems.push_back(strf("line %zu: not a \"key = value\" line", line_no));
      continue;
    }
    const std::string key(trim(line.substr(0, eq)));
    const KeySpec* spec = find_spec(section, key);
    if (spec == nullptr) {
      problems.push_back(strf("line %zu: unknown key %s in [%s]", line_no, key.c_str(), section.c_str()));
      continue;
    }
    Value v;
    std::string reason;
    if (!TextCodec::decode(trim(line.substr(eq + 1)), v, reason)) {
      problems.push_back(strf("line %zu: %s: %s", line_no, key.c_str(), reason.c_str()));
      continue;
    }
    // Fields are written as lines are read: a key given twice ends with its last valid value, and
    // a refused value leaves the field as it was.
    if (!spec->set(out, v)) {
      problems.push_back(strf("line %zu: %s: a value of the wrong kind (%s)", line_no, key.c_str(),
                              Value::type_name(v.type())));
    }
  }
  // The emptiness test is needed because find() of an empty text matches at position 0 and would
  // clear any address. This also applies to an address that out held before the call, and it adds
  // no problem.
  if (!retired_server.empty() && out.server.find(retired_server) != std::string::npos) out.server.clear();
  return problems.size() == before;
}

}  // namespace ewt
