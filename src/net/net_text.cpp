/*
 * Turns raw bytes from peers and players into text fit to show or send. The cleaners first run
 * valid_utf8(), which relies on char_len(), then filter single bytes, then cut with first_chars().
 * That order matters, because first_chars() and char_count() find character starts by looking at
 * lead bytes and so expect repaired text. The remaining functions build and take apart the
 * space-separated words of the relay protocol. Nothing here keeps state.
 */
#include "net/net_text.h"

#include <charconv>

namespace ewt::net_text {

namespace {

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Length of the well-formed character at text[i], or 0 when the byte there
// does not start one.
size_t char_len(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return 1;
  size_t n;
  uint32_t cp;
  // C0 and C1 are left out because they could begin nothing but overlong forms of ASCII; a stray
  // continuation byte (80..BF) also falls through to 0.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (t & 0x3F);
  }
  // The lead byte alone can't rule these out: E0 80 80 decodes to 0 (overlong) and ED A0 80 to
  // D800 (a surrogate).
  if (n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return 0;
  // F4 90 80 80 decodes to 0x110000, just past the last code point.
  if (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) return 0;
  return n;
}

}  // namespace

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t n = char_len(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Moves on by a single byte, so good text after a broken character survives: E2 82 41
      // becomes two U+FFFD and then "A".
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

size_t char_count(std::string_view valid) {
  size_t n = 0;
  for (unsigned char c : valid) n += (c & 0xC0) != 0x80;
  return n;
}

std::string first_chars(std::string_view valid, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < valid.size(); ++i) {
    if ((static_cast<unsigned char>(valid[i]) & 0xC0) != 0x80) {
      // Cuts at the lead byte of character n + 1, which keeps the last character whole: for "aéb"
      // (4 bytes) and n = 2 the cut falls at byte 3 and gives "aé".
      if (seen == n) return std::string(valid.substr(0, i));
      ++seen;
    }
  }
  return std::string(valid);
}

std::string trim(std::string_view text) {
  size_t a = 0, b = text.size();
  while (a < b && is_space(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && is_space(static_cast<unsigned char>(text[b - 1]))) --b;
  return std::string(text.substr(a, b - a));
}

bool blank(std::string_view text) { return trim(text).empty(); }

std::string clean_chat(std::string_view text) {
  std::string t = trim(valid_utf8(text));
  std::string out;
  out.reserve(t.size());
  for (char ch : t) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\n' || c == '\r' || c == '\t') {
      out += ' ';
    } else if (c >= 32) {
      out += ch;
    }
  }
  return first_chars(out, CHAT_CHARS);
}

std::string clean_reason(std::string_view text) {
  std::string t = valid_utf8(text);
  std::string out;
  out.reserve(t.size());
  for (char ch : t) {
    unsigned char c = static_cast<unsigned char>(ch);
    // A byte filter can't break a longer character, since all its bytes are 0x80 or above.
    if (c >= 32 && c != 127) out += ch;
  }
  // Trimmed before the cut so that outer spaces don't use up the limit, and again because the cut
  // may end just after a space.
  return trim(first_chars(trim(out), REASON_CHARS));
}

bool is_version(std::string_view word) {
  if (word.empty() || word.size() > 32) return false;
  for (char c : word) {
    if ((c < '0' || c > '9') && c != '.') return false;
  }
  return true;
}

std::string clean_name(std::string_view text, std::string_view fallback) {
  std::string t = valid_utf8(text);
  std::string out;
  out.reserve(t.size());
  for (char ch : t) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 32 && c != 127) out += ch;
  }
  out = first_chars(trim(out), NAME_CHARS);
  out = trim(out);
  return out.empty() ? std::string(fallback) : out;
}

std::string room_code(std::string_view code) {
  std::string r = trim(code);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

std::string hello_line(std::string_view room, std::string_view name, std::string_view version) {
  std::string n(name);
  // The line is read as words, so a space inside the name would shift the version: "Ann Lee" goes
  // out as "Ann_Lee".
  for (char& c : n) {
    if (c == ' ') c = '_';
  }
  std::string line = "HELLO ";
  line += room;
  line += " ewt1 ";
  line += n;
  line += ' ';
  line += version;
  return line;
}

std::vector<std::string> split(std::string_view text, char sep) {
  std::vector<std::string> words;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      // The rest after the last separator is a word too, even when empty, so the result holds at
      // least one word.
      words.emplace_back(text.substr(start));
      return words;
    }
    words.emplace_back(text.substr(start, at - start));
    start = at + 1;
  }
}

int parse_slot(std::string_view word) {
  int v = -1;
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data(), end, v);
  // p != end refuses trailing characters such as "3x", and the range test refuses "8" and "-1".
  if (word.empty() || ec != std::errc() || p != end || v < 0 || v > 7) return -1;
  return v;
}

}  // namespace ewt::net_text
