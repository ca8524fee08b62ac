/*
 * Stateless helpers between Net's data and the lobby screen. rows() takes a snapshot of the peers,
 * and row_text() turns each Row into display text, passing names and factions through shown(). The
 * remaining functions work on plain arguments: start conditions, room codes and the server
 * setting.
 */
#include "net/lobby.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/presentation_rng.h"
#include "net/net.h"
#include "net/net_text.h"

namespace ewt {

std::string Lobby::shown(std::string_view text, size_t max) {
  // Repairing comes first so that the byte filter sees valid UTF-8, and cutting comes last so that
  // removed control characters do not use up max.
  const std::string valid = net_text::valid_utf8(text);
  std::string out;
  out.reserve(valid.size());
  for (char ch : valid) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c != 127) out += ch;  // bytes of multibyte characters are all >= 0x80
  }
  return net_text::first_chars(out, max);
}

std::string Lobby::faction_label(std::string_view faction) {
  if (faction == "human") return "Human";
  if (faction == "goblin") return "Goblin";
  std::string out = shown(faction, NAME_SHOWN);
  // Only an ASCII letter is changed: "elf" becomes "Elf", while a name starting with a multibyte
  // character stays as it is.
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string Lobby::row_text(const Row& row, int64_t game_build) {
  std::string state;
  // A differing build takes precedence, even over "host" and the ready state.
  if (row.build != game_build) {
    state = DIFFERENT;
  } else if (row.slot == 0) {
    state = "host";
  } else {
    state = row.ready ? "READY" : "not ready";
  }
  std::string out = shown_name(row.name);
  if (row.you) out += " (you)";
  out += " - " + faction_label(row.faction) + " - " + state;
  // A ready human Ann with ping 35 reads "Ann - Human - READY  35 ms"; one's own row shows no
  // ping.
  if (!row.you && row.ping >= 0) out += "  " + std::to_string(row.ping) + " ms";
  if (row.talking) out += "  (talking)";
  if (row.muted) out += "  [muted]";
  return out;
}

std::vector<Lobby::Row> Lobby::rows(const Net& net, const std::map<int, double>& talking) {
  std::vector<Row> out;
  for (const auto& [slot, p] : net.peers) {  // std::map: slot order
    Row r;
    r.slot = slot;
    r.name = p.name;
    r.faction = p.faction;
    r.you = slot == net.my_slot;
    r.ready = p.ready;
    r.build = p.build;
    auto ping = net.ping.find(slot);
    // Without an entry the ping stays -1, which row_text() leaves out.
    if (ping != net.ping.end()) r.ping = ping->second;
    r.talking = talking.count(slot) > 0;
    r.muted = net.muted.count(slot) > 0;
    out.push_back(std::move(r));
  }
  return out;
}

// 3 players leave room for 5, 8 or more for none; a negative count is treated as 0.
int Lobby::ai_max(int players) { return players >= MAX_SLOTS ? 0 : MAX_SLOTS - std::max(players, 0); }

Lobby::StartState Lobby::start_state(int players, int ai, bool same_build, bool all_ready) {
  StartState s;
  // The first unmet condition supplies the only note. One player and one computer clan are enough
  // to pass this test.
  if (players + ai < 2) {
    s.note = NOTE_ALONE;
  } else if (!same_build) {
    s.note = NOTE_VERSION;
  } else if (!all_ready) {
    s.note = NOTE_READY;
  }
  s.enabled = s.note.empty();
  return s;
}

std::string Lobby::new_room_code(PresentationRng& rng) {
  const size_t n = std::strlen(CODE_LETTERS);
  std::string code;
  for (int i = 0; i < 4; ++i) {
    // The last valid index is n - 1; four draws from 24 letters allow 331776 codes.
    const int64_t k = rng.randi_range(0, static_cast<int64_t>(n) - 1);
    code += CODE_LETTERS[k];
  }
  return code;
}

std::string Lobby::server_setting(std::string_view typed, std::string_view default_server) {
  // Trimming is only for the comparison; other input is stored as typed and trimmed by server_of()
  // when read.
  return net_text::trim(typed) == default_server ? std::string() : std::string(typed);
}

std::string Lobby::server_of(std::string_view setting, std::string_view default_server) {
  return net_text::blank(setting) ? std::string(default_server) : net_text::trim(setting);
}

std::string Lobby::sendable_code(std::string_view typed) {
  std::string code = net_text::room_code(typed);
  // Inner whitespace rejects the code instead of being removed, so "AB CD" gives "" and not
  // "ABCD".
  for (char c : code) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return {};
  }
  return code;
}

}  // namespace ewt
