#pragma once
// The lobby's page logic as plain data: the text of a player's row, the
// range of computer clans the host may add, whether "Start battle" is live
// and which note explains why not, fresh room codes, the stored server
// setting, and the display cleaning of what peers send (names, factions,
// refusal reasons). Headless and testable; the online menu draws it.
//
// Cleaning is for the screen only: the names in HELLO, the lobby message and
// the set-up stay as they were sent.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ewt {

class Net;
class PresentationRng;

class Lobby {
 public:
  static constexpr int MAX_SLOTS = 8;
  static constexpr size_t NAME_SHOWN = 24;     // code points of a shown name
  static constexpr size_t REASON_SHOWN = 120;  // code points of a shown reason
  static constexpr const char* CODE_LETTERS = "ABCDEFGHJKLMNPQRSTUVWXYZ";  // no I, no O
  static constexpr const char* NOTE_ALONE = "Waiting for another player (or add an AI clan)";
  static constexpr const char* NOTE_VERSION = "A player has a different game version: both must update";
  static constexpr const char* NOTE_READY = "Waiting for everyone to tap Ready";
  static constexpr const char* DIFFERENT = "DIFFERENT VERSION: update the game";

  struct Row {
    int slot = 0;
    std::string name;
    std::string faction;
    bool you = false;
    bool ready = false;
    int64_t build = 0;
    int64_t ping = -1;  // ms; below 0: not known
    bool talking = false;
    bool muted = false;
  };

  struct StartState {
    bool enabled = false;
    std::string note;  // "" when nothing holds it back
  };

  // A name, a reason or any peer text for the screen: valid UTF-8 (bad bytes
  // become U+FFFD), no characters below 32, cut to `max` code points.
  static std::string shown(std::string_view text, size_t max);
  static std::string shown_name(std::string_view name) { return shown(name, NAME_SHOWN); }
  static std::string shown_reason(std::string_view reason) { return shown(reason, REASON_SHOWN); }
  // "Human", "Goblin", or the cleaned text with an ASCII capital first.
  static std::string faction_label(std::string_view faction);

  // "%s%s - %s - %s%s%s%s": name, " (you)", faction, state, ping, talking, muted.
  static std::string row_text(const Row& row, int64_t game_build);
  // Every player of the lobby in slot order, as this machine sees them.
  static std::vector<Row> rows(const Net& net, const std::map<int, double>& talking);

  // The largest number of computer clans beside `players` players.
  static int ai_max(int players);
  static StartState start_state(int players, int ai, bool same_build, bool all_ready);

  static std::string new_room_code(PresentationRng& rng);
  // What the "Server" field stores: "" for the default server.
  static std::string server_setting(std::string_view typed, std::string_view default_server);
  // The server to join: the setting unless blank, else the default.
  static std::string server_of(std::string_view setting, std::string_view default_server);
  // A room code that can be sent: trimmed, upper case; "" when it is empty
  // or holds whitespace inside.
  static std::string sendable_code(std::string_view typed);
};

}  // namespace ewt
