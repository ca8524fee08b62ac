/*
 * Turns a Value tree into text and back. Writer walks the tree recursively and appends to one
 * string owned by the caller. Reader is a recursive-descent parser over a string_view with a
 * single cursor, pos_; a parsing step that fails stores a position and message through fail(), and
 * its callers hand the false straight up, so the first error ends the parse. The reader accepts a
 * wider syntax than the writer produces, such as surrogate pair escapes or whole numbers inside a
 * point.
 */
#include "core/text_codec.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "core/format.h"

namespace ewt {

namespace {

// The positive quiet NaN with an empty payload. The writer shortens exactly these bits to a bare
// nan and the reader turns a bare nan back into them, so both sides must share the constant.
constexpr uint64_t kDefaultNanBits = 0x7ff8000000000000ull;
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kHex[] = "0123456789abcdef";

// memcpy is the defined way to see a double's bits; it keeps a NaN's sign and payload, which a
// numeric conversion would not.
uint64_t bits_of(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

double from_bits(uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

// Length of the valid UTF-8 sequence at p (0 when the bytes there are not
// one: overlong forms, surrogates and code points past U+10FFFF are refused).
size_t utf8_length(const unsigned char* p, size_t avail) {
  const unsigned c = p[0];
  if (c < 0x80) return 1;
  size_t n = 0;
  // Only the second byte ever has a range narrower than 80..BF. The lead byte picks n and, where
  // needed, tightens lo or hi.
  unsigned lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c == 0xE0) {
    n = 3;
    // E0 followed by a byte below A0 would encode a code point under U+0800, which fits in two
    // bytes.
    lo = 0xA0;
  } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
    n = 3;
  } else if (c == 0xED) {
    n = 3;
    // ED A0 would start at U+D800, the first surrogate.
    hi = 0x9F;
  } else if (c == 0xF0) {
    n = 4;
    // F0 followed by a byte below 90 would encode a code point under U+10000, which fits in three
    // bytes.
    lo = 0x90;
  } else if (c >= 0xF1 && c <= 0xF3) {
    n = 4;
  } else if (c == 0xF4) {
    n = 4;
    // F4 90 would already be U+110000.
    hi = 0x8F;
  } else {
    // Stray continuation bytes 80..BF, C0 and C1 (which could only start overlong ASCII) and
    // F5..FF never begin a sequence.
    return 0;
  }
  // The length test comes first, so p[1] and the bytes read in the loop below are known to lie
  // inside the buffer.
  if (avail < n || p[1] < lo || p[1] > hi) return 0;
  for (size_t i = 2; i < n; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return n;
}

// Expects cp to be at most U+10FFFF and no surrogate, which escape() ensures. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The inverse of kBase64. '=' gives -1 like other foreign characters, because base64_item deals
// with padding before it asks here.
int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// ---------------------------------------------------------------- writer

class Writer {
 public:
  Writer(std::string& out, bool pretty) : out_(out), pretty_(pretty) {}

  // indent is the nesting level, not a number of spaces. The switch has no default, so a new Value
  // type writes nothing until it gets a case here.
  void value(const Value& v, int indent) {
    switch (v.type()) {
      case Value::Type::NIL: out_ += "null"; break;
      case Value::Type::BOOL: out_ += v.as_bool() ? "true" : "false"; break;
      case Value::Type::INT: integer(v.as_int()); break;
      case Value::Type::REAL: real(v.as_real()); break;
      case Value::Type::STRING: string(v.string_ref()); break;
      case Value::Type::BYTES: bytes(v.bytes()); break;
      case Value::Type::POINT: {
        Vec2 p = v.as_point();
        out_ += "point(";
        real(p.x);
        out_ += ", ";
        real(p.y);
        out_ += ')';
        break;
      }
      case Value::Type::CELL: {
        Cell c = v.as_cell();
        out_ += "cell(";
        integer(c.x);
        out_ += ", ";
        integer(c.y);
        out_ += ')';
        break;
      }
      case Value::Type::ARRAY: array(v.array(), indent); break;
      case Value::Type::DICT: dict(v.dict(), indent); break;
    }
  }

  // Copies runs of plain printable ASCII in one go, then handles the one character or sequence
  // that stopped the run. Any byte string can be written, valid UTF-8 or not, and Reader::string
  // restores the same bytes.
  void string(std::string_view s) {
    out_ += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
      size_t run = i;
      while (run < n && p[run] >= 0x20 && p[run] < 0x7F && p[run] != '"' && p[run] != '\\') ++run;
      out_.append(s.data() + i, run - i);
      i = run;
      if (i >= n) break;
      const unsigned c = p[i];
      const char* named = nullptr;
      switch (c) {
        case '"': named = "\\\""; break;
        case '\\': named = "\\\\"; break;
        case '\b': named = "\\b"; break;
        case '\f': named = "\\f"; break;
        case '\n': named = "\\n"; break;
        case '\r': named = "\\r"; break;
        case '\t': named = "\\t"; break;
        default: break;
      }
      if (named) {
        out_ += named;
        ++i;
      } else if (c < 0x20 || c == 0x7F) {
        out_ += "\\u00";
        out_ += kHex[c >> 4];
        out_ += kHex[c & 15];
        ++i;
      } else if (size_t len = utf8_length(p + i, n - i); len > 0) {
        // Valid multi-byte UTF-8 stays readable and goes out unescaped.
        out_.append(s.data() + i, len);
        i += len;
      } else {
        out_ += "\\x";
        out_ += kHex[c >> 4];
        out_ += kHex[c & 15];
        ++i;
      }
    }
    out_ += '"';
  }

 private:
  void integer(int64_t i) {
    // The longest int64_t, -9223372036854775808, takes 20 characters, so to_chars cannot run out
    // of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, i);
    out_.append(buf, r.ptr);
  }

  void real(double d) {
    if (std::isnan(d)) {
      uint64_t b = bits_of(d);
      if (b == kDefaultNanBits) {
        out_ += "nan";
      } else {
        out_ += "nan(0x";
        // Writes all sixteen digits, top four bits first, so sign and payload survive the round
        // trip.
        for (int shift = 60; shift >= 0; shift -= 4) out_ += kHex[(b >> shift) & 15];
        out_ += ')';
      }
      return;
    }
    if (std::isinf(d)) {
      out_ += d < 0 ? "-inf" : "inf";
      return;
    }
    char buf[64];
    // Without a format or precision, to_chars gives the shortest text that reads back as the same
    // double, whatever the locale.
    auto r = std::to_chars(buf, buf + sizeof buf, d);
    std::string_view t(buf, static_cast<size_t>(r.ptr - buf));
    out_ += t;
    // 3.0 comes out of to_chars as 3, which the reader would take for an INT; the suffix keeps it
    // a REAL. Text such as 1e+20 already counts as real and is left alone.
    if (t.find_first_of(".e") == std::string_view::npos) out_ += ".0";
  }

  void bytes(const Bytes& b) {
    out_ += "bytes(\"";
    size_t i = 0;
    for (; i + 3 <= b.size(); i += 3) {
      // Three bytes form a 24-bit word that is cut into four 6-bit digits: 01 02 03 gives 0, 16,
      // 8, 3, written AQID.
      uint32_t w = (uint32_t{b[i]} << 16) | (uint32_t{b[i + 1]} << 8) | b[i + 2];
      out_ += kBase64[(w >> 18) & 63];
      out_ += kBase64[(w >> 12) & 63];
      out_ += kBase64[(w >> 6) & 63];
      out_ += kBase64[w & 63];
    }
    // One leftover byte gives two digits and ==, two give three digits and a single =. FF becomes
    // /w==. The unused low bits are zero, as base64_item demands.
    if (size_t left = b.size() - i; left > 0) {
      uint32_t w = uint32_t{b[i]} << 16;
      if (left == 2) w |= uint32_t{b[i + 1]} << 8;
      out_ += kBase64[(w >> 18) & 63];
      out_ += kBase64[(w >> 12) & 63];
      out_ += left == 2 ? kBase64[(w >> 6) & 63] : '=';
      out_ += '=';
    }
    out_ += "\")";
  }

  void newline(int indent) {
    out_ += '\n';
    out_.append(static_cast<size_t>(indent) * 2, ' ');
  }

  void array(const Array& a, int indent) {
    if (a.empty()) {
      out_ += "[]";
      return;
    }
    // Even in pretty mode an array stays on one line unless some item reports a size() above zero,
    // so a plain list of numbers does not take a line per number.
    bool multi_line = false;
    if (pretty_) {
      for (const Value& item : a) {
        if (item.size() > 0) {
          multi_line = true;
          break;
        }
      }
    }
    out_ += '[';
    for (size_t i = 0; i < a.size(); ++i) {
      // When a line break follows, the comma goes without a space so that no line ends in a blank.
      if (i > 0) out_ += multi_line ? "," : ", ";
      if (multi_line) newline(indent + 1);
      value(a[i], indent + 1);
    }
    if (multi_line) newline(indent);
    out_ += ']';
  }

  // Unlike arrays, a non-empty dictionary in pretty mode always puts each key on its own line.
  // Entries come out in the Dict's index order; nothing is sorted here.
  void dict(const Dict& d, int indent) {
    if (d.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    for (size_t i = 0; i < d.size(); ++i) {
      if (i > 0) out_ += pretty_ ? "," : ", ";
      if (pretty_) newline(indent + 1);
      string(d.key_at(i));
      out_ += ": ";
      value(d.value_at(i), indent + 1);
    }
    if (pretty_) newline(indent);
    out_ += '}';
  }

  // Only a reference: the target string must outlive the Writer.
  std::string& out_;
  bool pretty_;
};

// ---------------------------------------------------------------- reader

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // Accepts exactly one value with optional whitespace around it; empty text fails in value().
  bool document(Value& out) {
    if (!value(out, 0)) return false;
    skip_space();
    if (pos_ < s_.size()) return fail(pos_, "unexpected text after the value");
    return true;
  }

  std::string reason() const {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < err_pos_ && i < s_.size(); ++i) {
      if (s_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return strf("line %zu, column %zu: %s", line, column, err_.c_str());
  }

 private:
  // Always returns false so that callers can write return fail(...). A second call would overwrite
  // the first message, so a step must not go on parsing after a failure.
  bool fail(size_t at, std::string message) {
    err_pos_ = at;
    err_ = std::move(message);
    return false;
  }

  std::string describe_char(size_t at) const {
    if (at >= s_.size()) return "end of text";
    const auto c = static_cast<unsigned char>(s_[at]);
    // A space is left out of the quoted form and shows as byte 0x20, which is easier to spot in a
    // message.
    if (c >= 0x21 && c < 0x7F) return strf("'%c'", c);
    return strf("byte 0x%02x", c);
  }

  bool at_end() const { return pos_ >= s_.size(); }
  // Gives '\0' both at the end and for a real NUL byte in the text, which is why callers pair it
  // with at_end().
  char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }

  void skip_space() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  bool expect(char c) {
    skip_space();
    if (peek() != c || at_end()) return fail(pos_, strf("expected '%c' but found %s", c, describe_char(pos_).c_str()));
    ++pos_;
    return true;
  }

  // Picks the parser from the first character alone. depth is the number of containers already
  // open around this value. out is assigned only when the value has parsed.
  bool value(Value& out, int depth) {
    skip_space();
    if (at_end()) return fail(pos_, "unexpected end of text, expected a value");
    const char c = s_[pos_];
    if (c == '{' || c == '[') {
      // The outermost container arrives with depth 0, so kMaxDepth levels are accepted and the
      // next one is refused. This bounds the recursion, and with it the stack, for hostile
      // nesting.
      if (depth >= TextCodec::kMaxDepth) {
        return fail(pos_, strf("containers nested deeper than %d", TextCodec::kMaxDepth));
      }
      return c == '{' ? dict(out, depth + 1) : array(out, depth + 1);
    }
    if (c == '"') {
      std::string s;
      if (!string(s)) return false;
      out = Value(std::move(s));
      return true;
    }
    // A minus sign also leads to number() for -inf, which word() could not recognise because it
    // reads letters only.
    if (c == '-' || is_digit(c)) return number(out);
    if (is_letter(c)) return word(out);
    return fail(pos_, strf("unexpected %s, expected a value", describe_char(pos_).c_str()));
  }

  bool array(Value& out, int depth) {
    ++pos_;  // '['
    Array items;
    skip_space();
    // An empty array is recognised only here, before the first item. After a comma another value
    // is required, so [1,] fails at the bracket.
    if (peek() == ']' && !at_end()) {
      ++pos_;
      out = Value(std::move(items));
      return true;
    }
    for (;;) {
      Value item;
      if (!value(item, depth)) return false;
      items.push_back(std::move(item));
      skip_space();
      if (at_end()) return fail(pos_, "unterminated array, expected ',' or ']'");
      // The cursor steps past the delimiter before it is checked, hence the pos_ - 1 in the error
      // below.
      char c = s_[pos_++];
      if (c == ']') break;
      if (c != ',') return fail(pos_ - 1, strf("expected ',' or ']' but found %s", describe_char(pos_ - 1).c_str()));
    }
    out = Value(std::move(items));
    return true;
  }

  bool dict(Value& out, int depth) {
    // Kept for the duplicate-key error, which points at the opening brace because duplicates are
    // found only after the whole dictionary is read.
    const size_t start = pos_;
    ++pos_;  // '{'
    std::vector<Dict::Entry> entries;
    skip_space();
    if (peek() == '}' && !at_end()) {
      ++pos_;
      out = Value(Dict());
      return true;
    }
    for (;;) {
      skip_space();
      if (at_end()) return fail(pos_, "unterminated dictionary, expected a key");
      // This also refuses a trailing comma, since the closing brace is not a key.
      if (s_[pos_] != '"') return fail(pos_, strf("expected a string key but found %s", describe_char(pos_).c_str()));
      std::string key;
      if (!string(key)) return false;
      if (!expect(':')) return false;
      Value item;
      if (!value(item, depth)) return false;
      entries.emplace_back(std::move(key), std::move(item));
      skip_space();
      if (at_end()) return fail(pos_, "unterminated dictionary, expected ',' or '}'");
      char c = s_[pos_++];
      if (c == '}') break;
      if (c != ',') return fail(pos_ - 1, strf("expected ',' or '}' but found %s", describe_char(pos_ - 1).c_str()));
    }
    Dict d;
    std::string duplicate;
    if (!Dict::from_entries(std::move(entries), d, duplicate)) {
      std::string shown;
      // The key is shown through Writer so that quotes, control characters and broken bytes in it
      // appear escaped in the message.
      Writer(shown, false).string(duplicate);
      return fail(start, "duplicate key " + shown + " in dictionary");
    }
    out = Value(std::move(d));
    return true;
  }

  // pos_ at the opening quote.
  bool string(std::string& out) {
    const size_t start = pos_;
    ++pos_;
    const auto* p = reinterpret_cast<const unsigned char*>(s_.data());
    const size_t n = s_.size();
    for (;;) {
      size_t run = pos_;
      while (run < n && p[run] >= 0x20 && p[run] < 0x80 && p[run] != '"' && p[run] != '\\') ++run;
      out.append(s_.data() + pos_, run - pos_);
      pos_ = run;
      // Reported at the opening quote, which helps more than the end of the text, where the
      // missing quote was noticed.
      if (pos_ >= n) return fail(start, "unterminated string");
      const unsigned c = p[pos_];
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c == '\\') {
        // escape() appends the decoded character and moves pos_ past the whole escape, so the loop
        // can simply go on.
        if (!escape(out)) return false;
      } else if (c < 0x20) {
        // Raw line breaks and tabs are refused too. Byte 7F is accepted raw by the run above,
        // although the writer escapes it.
        return fail(pos_, strf("control character 0x%02x in a string (write it as an escape)", c));
      } else {
        size_t len = utf8_length(p + pos_, n - pos_);
        if (len == 0) return fail(pos_, "invalid UTF-8 in a string (write such bytes as \\xHH)");
        out.append(s_.data() + pos_, len);
        pos_ += len;
      }
    }
  }

  // Neither moves pos_ nor calls fail(): the caller does both, since only it knows which escape
  // the digits belong to. cp may hold a partial value when this returns false.
  bool hex4(size_t at, uint32_t& cp) {
    if (at + 4 > s_.size()) return false;
    cp = 0;
    for (size_t i = 0; i < 4; ++i) {
      int d = hex_digit(s_[at + i]);
      if (d < 0) return false;
      cp = (cp << 4) | static_cast<uint32_t>(d);
    }
    return true;
  }

  // pos_ at the backslash.
  bool escape(std::string& out) {
    const size_t start = pos_;
    if (pos_ + 1 >= s_.size()) return fail(start, "unterminated string");
    const char e = s_[pos_ + 1];
    // From here pos_ is past the escape letter, so errors use start to point at the backslash.
    pos_ += 2;
    switch (e) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'x': {
        int hi = pos_ < s_.size() ? hex_digit(s_[pos_]) : -1;
        int lo = pos_ + 1 < s_.size() ? hex_digit(s_[pos_ + 1]) : -1;
        if (hi < 0 || lo < 0) return fail(start, "bad \\x escape, expected two hex digits");
        // Appends the raw byte without a UTF-8 check; this is how a decoded string can hold bytes
        // that string() refuses when they appear directly.
        out += static_cast<char>((hi << 4) | lo);
        pos_ += 2;
        return true;
      }
      case 'u': {
        uint32_t cp = 0;
        if (!hex4(pos_, cp)) return fail(start, "bad \\u escape, expected four hex digits");
        pos_ += 4;
        // A low half is valid only right after its high half, where the branch below consumes it.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(start, "\\u escape of a lone low surrogate");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          uint32_t low = 0;
          // The order matters: the bounds test guards both character reads, and hex4 must fill low
          // before its range is tested.
          if (pos_ + 1 >= s_.size() || s_[pos_] != '\\' || s_[pos_ + 1] != 'u' || !hex4(pos_ + 2, low) ||
              low < 0xDC00 || low > 0xDFFF) {
            return fail(start, "\\u escape of a high surrogate without its low half");
          }
          pos_ += 6;
          // Each half carries ten bits above the 0x10000 offset: D83D DE00 gives 0x10000 + 0xF400
          // + 0x200 = 0x1F600.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, cp);
        return true;
      }
      default:
        return fail(start, strf("unknown escape \\%s", describe_char(start + 1).c_str()));
    }
  }

  // Scans -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? at pos_.
  bool number_token(size_t& begin, size_t& end, bool& is_real) {
    // pos_ moves only when the whole token is good. A point or an exponent makes the number real,
    // so 1e3 is a REAL and 10 an INT. What follows the token is left for the caller to judge.
    begin = pos_;
    is_real = false;
    size_t i = pos_;
    const size_t n = s_.size();
    if (i < n && s_[i] == '-') ++i;
    if (i >= n || !is_digit(s_[i])) return fail(begin, "bad number");
    if (s_[i] == '0') {
      ++i;
      if (i < n && is_digit(s_[i])) return fail(begin, "bad number: leading zero");
    } else {
      while (i < n && is_digit(s_[i])) ++i;
    }
    if (i < n && s_[i] == '.') {
      ++i;
      if (i >= n || !is_digit(s_[i])) return fail(begin, "bad number: expected digits after '.'");
      while (i < n && is_digit(s_[i])) ++i;
      is_real = true;
    }
    if (i < n && (s_[i] == 'e' || s_[i] == 'E')) {
      ++i;
      if (i < n && (s_[i] == '+' || s_[i] == '-')) ++i;
      if (i >= n || !is_digit(s_[i])) return fail(begin, "bad number: expected digits in the exponent");
      while (i < n && is_digit(s_[i])) ++i;
      is_real = true;
    }
    end = i;
    pos_ = i;
    return true;
  }

  bool parse_int(size_t begin, size_t end, int64_t& out) {
    auto r = std::from_chars(s_.data() + begin, s_.data() + end, out);
    // An integer beyond int64_t, such as 9223372036854775808, is an error and does not fall back
    // to a real, which could lose digits.
    if (r.ec == std::errc::result_out_of_range) return fail(begin, "integer out of range");
    if (r.ec != std::errc() || r.ptr != s_.data() + end) return fail(begin, "bad integer");
    return true;
  }

  bool parse_double(size_t begin, size_t end, double& out) {
    // from_chars ignores the locale and needs no terminator, so it can work directly on the view.
    // The r.ptr test below insists that the whole token was used.
    auto r = std::from_chars(s_.data() + begin, s_.data() + end, out);
    if (r.ec == std::errc::result_out_of_range) return fail(begin, "real out of range");
    if (r.ec != std::errc() || r.ptr != s_.data() + end) return fail(begin, "bad real");
    return true;
  }

  bool number(Value& out) {
    // Must come before number_token, which needs a digit after the minus. The letter test keeps
    // -info from being read as -inf with text left over.
    if (s_.compare(pos_, 4, "-inf") == 0 && !is_letter(pos_ + 4 < s_.size() ? s_[pos_ + 4] : '\0')) {
      pos_ += 4;
      out = Value(-std::numeric_limits<double>::infinity());
      return true;
    }
    size_t begin = 0, end = 0;
    bool is_real = false;
    if (!number_token(begin, end, is_real)) return false;
    if (is_real) {
      double d = 0.0;
      if (!parse_double(begin, end, d)) return false;
      out = Value(d);
    } else {
      int64_t i = 0;
      if (!parse_int(begin, end, i)) return false;
      out = Value(i);
    }
    return true;
  }

  std::string_view read_word() {
    size_t begin = pos_;
    while (pos_ < s_.size() && is_letter(s_[pos_])) ++pos_;
    return s_.substr(begin, pos_ - begin);
  }

  // After the word "nan": an optional "(0x<hex bits>)".
  bool nan_rest(size_t begin, double& out) {
    // The parenthesis must follow the word directly; no whitespace is skipped here, unlike after
    // bytes, point and cell.
    if (peek() != '(' || at_end()) {
      out = from_bits(kDefaultNanBits);
      return true;
    }
    ++pos_;
    if (s_.compare(pos_, 2, "0x") != 0) return fail(begin, "bad nan, expected nan(0x<bits>)");
    pos_ += 2;
    uint64_t bits = 0;
    size_t digits = 0;
    while (!at_end() && hex_digit(s_[pos_]) >= 0) {
      // Sixteen hex digits fill the 64 bits; one more would shift the top digit out unnoticed.
      if (++digits > 16) return fail(begin, "bad nan: more than 16 hex digits");
      bits = (bits << 4) | static_cast<uint64_t>(hex_digit(s_[pos_]));
      ++pos_;
    }
    if (digits == 0 || peek() != ')' || at_end()) return fail(begin, "bad nan, expected nan(0x<bits>)");
    ++pos_;
    out = from_bits(bits);
    // Infinity and ordinary numbers also have bit patterns: 7ff0000000000000 is infinity and is
    // refused here. Short forms are not padded on the right, so nan(0x1) fails as well.
    if (!std::isnan(out)) return fail(begin, "bad nan: those bits are not a NaN");
    return true;
  }

  // A real in a point: a number (integers allowed), inf, -inf or nan.
  bool real_item(double& out) {
    skip_space();
    if (at_end()) return fail(pos_, "unexpected end of text, expected a number");
    const size_t begin = pos_;
    if (is_letter(s_[pos_])) {
      std::string_view w = read_word();
      if (w == "inf") {
        out = std::numeric_limits<double>::infinity();
        return true;
      }
      if (w == "nan") return nan_rest(begin, out);
      return fail(begin, "expected a number");
    }
    if (s_.compare(pos_, 4, "-inf") == 0) {
      pos_ += 4;
      if (!at_end() && is_letter(s_[pos_])) return fail(begin, "expected a number");
      out = -std::numeric_limits<double>::infinity();
      return true;
    }
    size_t b = 0, e = 0;
    bool is_real = false;
    if (!number_token(b, e, is_real)) return false;
    // Whole-number tokens take this path too, so point(1, 2) gives 1.0 and 2.0 and the int64_t
    // range does not apply.
    return parse_double(b, e, out);
  }

  bool int32_item(int& out) {
    skip_space();
    size_t b = 0, e = 0;
    bool is_real = false;
    if (!number_token(b, e, is_real)) return false;
    if (is_real) return fail(b, "expected an integer");
    int64_t i = 0;
    if (!parse_int(b, e, i)) return false;
    // Parsing at 64 bits first lets a value such as 3000000000 be refused here instead of being
    // cut down by the cast.
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
      return fail(b, "cell coordinate out of range");
    }
    out = static_cast<int>(i);
    return true;
  }

  bool base64_item(Bytes& out) {
    skip_space();
    const size_t begin = pos_;
    if (peek() != '"' || at_end()) return fail(pos_, "expected a base64 string");
    ++pos_;
    // Looks only for the next quote; escapes have no meaning here, and a backslash or blank inside
    // fails later as a foreign character.
    size_t end = pos_;
    while (end < s_.size() && s_[end] != '"') ++end;
    if (end >= s_.size()) return fail(begin, "unterminated string");
    std::string_view t = s_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (t.size() % 4 != 0) return fail(begin, "bad base64: length is not a multiple of 4");
    // An upper bound: padding makes the result at most two bytes shorter. Empty text skips the
    // loop and gives empty Bytes.
    out.reserve(t.size() / 4 * 3);
    for (size_t i = 0; i < t.size(); i += 4) {
      const bool last = i + 4 == t.size();
      int d[4];
      int pad = 0;
      for (int k = 0; k < 4; ++k) {
        char c = t[i + static_cast<size_t>(k)];
        // Padding is allowed only in the third and fourth places of the last group.
        if (c == '=' && last && k >= 2) {
          d[k] = 0;
          ++pad;
          continue;
        }
        // Once a = has been seen only another = may follow, so AA=A is refused.
        d[k] = pad > 0 ? -1 : base64_digit(c);
        if (d[k] < 0) return fail(begin, "bad base64 text");
      }
      uint32_t w = (static_cast<uint32_t>(d[0]) << 18) | (static_cast<uint32_t>(d[1]) << 12) |
                   (static_cast<uint32_t>(d[2]) << 6) | static_cast<uint32_t>(d[3]);
      // Bits that belong to no output byte must be zero, so a byte string has just one accepted
      // encoding. /w== gives FF, while /x== leaves 0x1000 in the low 16 bits and is refused.
      if ((pad == 1 && (w & 0xFF) != 0) || (pad == 2 && (w & 0xFFFF) != 0)) {
        return fail(begin, "bad base64: padding bits are not zero");
      }
      out.push_back(static_cast<uint8_t>(w >> 16));
      // A group yields three bytes less one for each padding character.
      if (pad < 2) out.push_back(static_cast<uint8_t>(w >> 8));
      if (pad < 1) out.push_back(static_cast<uint8_t>(w));
    }
    return true;
  }

  bool word(Value& out) {
    const size_t begin = pos_;
    std::string_view w = read_word();
    if (w == "null") {
      out = Value();
    } else if (w == "true") {
      out = Value(true);
    } else if (w == "false") {
      out = Value(false);
    } else if (w == "inf") {
      out = Value(std::numeric_limits<double>::infinity());
    } else if (w == "nan") {
      double d = 0.0;
      if (!nan_rest(begin, d)) return false;
      out = Value(d);
    } else if (w == "bytes") {
      Bytes b;
      // The || chain stops at the first step that fails, so the message that step stored is the
      // one reported.
      if (!expect('(') || !base64_item(b) || !expect(')')) return false;
      out = Value(std::move(b));
    } else if (w == "point") {
      Vec2 p;
      if (!expect('(') || !real_item(p.x) || !expect(',') || !real_item(p.y) || !expect(')')) return false;
      out = Value(p);
    } else if (w == "cell") {
      Cell c;
      if (!expect('(') || !int32_item(c.x) || !expect(',') || !int32_item(c.y) || !expect(')')) return false;
      out = Value(c);
    } else {
      // Cuts the word to 32 letters so that a long run of letters cannot swell the message.
      std::string shown(w.substr(0, 32));
      return fail(begin, "unknown word '" + shown + "'");
    }
    return true;
  }

  // A view only: the text must stay alive and unchanged while the Reader is in use.
  std::string_view s_;
  size_t pos_ = 0;
  size_t err_pos_ = 0;
  std::string err_;
};

}  // namespace

std::string TextCodec::encode(const Value& value, bool pretty) {
  std::string out;
  Writer(out, pretty).value(value, 0);
  // The final line break does no harm on reading, since document() skips whitespace after the
  // value.
  if (pretty) out += '\n';
  return out;
}

bool TextCodec::decode(std::string_view text, Value& out, std::string& reason) {
  // Checked before any parsing, so oversized text costs no work.
  if (text.size() > kMaxSize) {
    reason = strf("text too long: %zu bytes, at most %zu", text.size(), kMaxSize);
    return false;
  }
  Reader reader(text);
  // Parsing into a local leaves out untouched on failure. reason is written only on failure, so
  // callers must go by the return value and not by whether reason is empty.
  Value v;
  if (!reader.document(v)) {
    reason = reader.reason();
    return false;
  }
  out = std::move(v);
  return true;
}

}  // namespace ewt
