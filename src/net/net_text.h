#pragma once
// The text rules of the network client: UTF-8 repair, chat and name
// cleaning, the HELLO line, room codes, notice words and slot numbers.
// Everything that arrives from a peer (chat lines, lobby names, beacon
// names) is raw bytes: it is made valid UTF-8 first (each invalid byte
// becomes U+FFFD), then cleaned and cut by characters, so a cut never splits
// a character and the font only ever gets valid text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ewt {

namespace net_text {

constexpr size_t CHAT_CHARS = 120;  // characters of a chat line
constexpr size_t NAME_CHARS = 32;   // characters of a shown player name
constexpr size_t REASON_CHARS = 200;  // characters of a relay's refusal

// The text with every byte that is not part of a well-formed UTF-8
// character (overlong forms, surrogates and values above U+10FFFF included)
// replaced by U+FFFD.
std::string valid_utf8(std::string_view text);
// Characters (code points) of valid UTF-8 text.
size_t char_count(std::string_view valid);
// The first `n` characters of valid UTF-8 text.
std::string first_chars(std::string_view valid, size_t n);
// ASCII whitespace removed at both ends.
std::string trim(std::string_view text);
bool blank(std::string_view text);

// A chat line: repaired; whitespace at both ends removed; line breaks and
// tabs made spaces; every other control character below 32 dropped; cut to
// CHAT_MAX characters.
std::string clean_chat(std::string_view text);
// A name for the screen: repaired, control characters dropped, trimmed, cut
// to NAME_CHARS characters; `fallback` when nothing is left.
std::string clean_name(std::string_view text, std::string_view fallback = "Player");

// A relay's refusal for the screen: repaired, control characters dropped,
// trimmed, cut to REASON_CHARS characters.
std::string clean_reason(std::string_view text);
// A version word: digits and dots only, 1..32 characters.
bool is_version(std::string_view word);

// The room code as sent: trimmed and in upper case.
std::string room_code(std::string_view code);
// "HELLO <room> ewt1 <name with spaces as _> <version>".
std::string hello_line(std::string_view room, std::string_view name, std::string_view version);

// Words separated by single spaces ("a  b" has an empty word between).
std::vector<std::string> split(std::string_view text, char sep = ' ');
// A relay slot 0..7 spelt as a whole decimal word; -1 for anything else.
int parse_slot(std::string_view word);

}  // namespace net_text

}  // namespace ewt
