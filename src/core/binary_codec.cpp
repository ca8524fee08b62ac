/*
 * Turns a Value tree into bytes and back. Writer appends a tag and payload for each value and
 * recurses into arrays and dicts. Reader walks a borrowed buffer with one cursor, pos_; its steps
 * return false through fail(), so the first error unwinds the whole recursion with its offset
 * kept. Open containers share pending_, the bytes set aside for items not yet read, which the
 * length and count checks subtract. decode() hands out a result only after the entire body has
 * been read.
 */
#include "core/binary_codec.h"

#include <cstring>
#include <limits>
#include <utility>

#include "core/format.h"

namespace ewt {

namespace {

// These numbers are part of the wire format, so renumbering one changes how existing bodies are
// read. A bool needs no payload because each of its values has its own tag.
enum Tag : uint8_t {
  kNull = 0,
  kFalse = 1,
  kTrue = 2,
  kInt = 3,
  kReal = 4,
  kString = 5,
  kBytes = 6,
  kPoint = 7,
  kCell = 8,
  kArray = 9,
  kDict = 10,
};

// The fewest bytes one item can take: a tag; a dict entry adds a key length.
constexpr size_t kMinItem = 1;
// An empty key with a null value reaches this minimum: length byte 0, then tag 0.
constexpr size_t kMinEntry = 2;

// Moves the sign into the lowest bit so small magnitudes give short varints: 0, -1, 1, -2 become
// 0, 1, 2, 3. The shift is done unsigned, so the lowest int64 does not overflow.
uint64_t zigzag(int64_t i) {
  return (static_cast<uint64_t>(i) << 1) ^ (i < 0 ? ~uint64_t{0} : uint64_t{0});
}

// The low bit selects the mask: even gives 0, odd gives all ones. For u = 3, 1 xor all ones is -2.
int64_t unzigzag(uint64_t u) { return static_cast<int64_t>((u >> 1) ^ (~(u & 1) + 1)); }

class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

  void value(const Value& v) {
    switch (v.type()) {
      case Value::Type::NIL: out_.push_back(kNull); break;
      case Value::Type::BOOL: out_.push_back(v.as_bool() ? kTrue : kFalse); break;
      case Value::Type::INT:
        out_.push_back(kInt);
        varint(zigzag(v.as_int()));
        break;
      case Value::Type::REAL:
        out_.push_back(kReal);
        real(v.as_real());
        break;
      case Value::Type::STRING:
        out_.push_back(kString);
        text(v.string_ref());
        break;
      case Value::Type::BYTES: {
        const Bytes& b = v.bytes();
        out_.push_back(kBytes);
        varint(b.size());
        out_.insert(out_.end(), b.begin(), b.end());
        break;
      }
      case Value::Type::POINT: {
        Vec2 p = v.as_point();
        out_.push_back(kPoint);
        real(p.x);
        real(p.y);
        break;
      }
      case Value::Type::CELL: {
        Cell c = v.as_cell();
        out_.push_back(kCell);
        varint(zigzag(c.x));
        varint(zigzag(c.y));
        break;
      }
      case Value::Type::ARRAY: {
        const Array& a = v.array();
        out_.push_back(kArray);
        varint(a.size());
        for (const Value& item : a) value(item);
        break;
      }
      case Value::Type::DICT: {
        const Dict& d = v.dict();
        out_.push_back(kDict);
        varint(d.size());
        // A key carries no tag, since it can only be a string. Entries go out in stored order, so
        // the same pairs in another order give other bytes.
        for (const Dict::Entry& e : d.entries()) {
          text(e.first);
          value(e.second);
        }
        break;
      }
    }
  }

 private:
  // Emits seven bits at a time, lowest first, with the high bit meaning that more follow. 300
  // becomes AC 02: the low seven bits are 2C, plus 80, and 300 >> 7 is 2.
  void varint(uint64_t u) {
    while (u >= 0x80) {
      out_.push_back(static_cast<uint8_t>(u | 0x80));
      u >>= 7;
    }
    out_.push_back(static_cast<uint8_t>(u));
  }

  // Shifting the bits out keeps the byte order the same on any host: 1.0 is six zero bytes, then
  // F0 3F.
  void real(double d) {
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(b >> (8 * i)));
  }

  void text(const std::string& s) {
    varint(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
  }

  std::vector<uint8_t>& out_;
};

// Does not own the buffer, which must stay alive while reading. After a failure pos_ and pending_
// stay where they stopped, so one Reader serves one document.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), n_(size) {}

  bool document(Value& out) {
    // Must come before p_[0] is read; with size 0 the pointer may be null.
    if (n_ == 0) return fail(0, "empty body");
    if (p_[0] != BinaryCodec::kFormat) {
      return fail(0, strf("unknown format %u (this build reads %u)", p_[0], BinaryCodec::kFormat));
    }
    pos_ = 1;
    if (!value(out, 0)) return false;
    if (pos_ != n_) return fail(pos_, strf("%zu trailing bytes after the value", n_ - pos_));
    return true;
  }

  std::string reason() const { return strf("offset %zu: %s", err_pos_, err_.c_str()); }

 private:
  bool fail(size_t at, std::string message) {
    err_pos_ = at;
    err_ = std::move(message);
    return false;
  }

  // Bytes left that no open container has already promised to its items.
  // (Zero once a malformed body has promised more than it holds.)
  size_t free_bytes() const {
    const size_t left = n_ - pos_;
    // With 10 bytes left and 4 promised, 6 are free. The comparison comes first because the
    // unsigned difference would wrap when pending_ is larger.
    return left > pending_ ? left - pending_ : 0;
  }

  bool varint(uint64_t& out) {
    const size_t start = pos_;
    uint64_t v = 0;
    for (int i = 0; i < 10; ++i) {
      if (pos_ >= n_) return fail(start, "truncated varint");
      const uint8_t b = p_[pos_++];
      // The tenth byte lands at shift 63, where only one bit is left, so a larger value or a
      // continuation bit cannot fit.
      if (i == 9 && b > 1) return fail(start, "varint longer than 64 bits");
      v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
      if ((b & 0x80) == 0) {
        // 80 00 would decode to 0 just as 00 does. Refusing it leaves one form per number; i > 0
        // lets the plain single 0 through.
        if (b == 0 && i > 0) return fail(start, "varint with needless trailing zero bytes");
        out = v;
        return true;
      }
    }
    return fail(start, "varint longer than 64 bits");
  }

  // Measures against free_bytes(), so a string cannot take bytes that later items need. In an
  // array of 3 with 10 bytes after the count, the first string has 8 left after its tag and
  // length, 2 of them promised, so it may hold at most 6. Once accepted, len also fits in size_t.
  bool length(const char* what, uint64_t& len) {
    const size_t at = pos_;
    if (!varint(len)) return false;
    if (len > free_bytes()) {
      return fail(at, strf("%s length %llu exceeds the %zu bytes left", what,
                           static_cast<unsigned long long>(len), free_bytes()));
    }
    return true;
  }

  bool count(const char* what, size_t min_item, uint64_t& c) {
    const size_t at = pos_;
    if (!varint(c)) return false;
    // Dividing avoids the overflow that multiplying a huge count could cause. With 9 free bytes
    // and 2 per entry, at most 4 entries pass.
    if (c > free_bytes() / min_item) {
      return fail(at, strf("%s count %llu exceeds what the %zu bytes left can hold", what,
                           static_cast<unsigned long long>(c), free_bytes()));
    }
    return true;
  }

  bool real(double& d) {
    // Checks the bytes really left, not free_bytes(). If a real eats into bytes promised to later
    // items, reading those items fails instead.
    if (n_ - pos_ < 8) return fail(pos_, "truncated real");
    uint64_t b = 0;
    for (int i = 0; i < 8; ++i) b |= static_cast<uint64_t>(p_[pos_ + static_cast<size_t>(i)]) << (8 * i);
    pos_ += 8;
    std::memcpy(&d, &b, sizeof d);
    return true;
  }

  bool int32(int& out) {
    const size_t at = pos_;
    uint64_t u = 0;
    if (!varint(u)) return false;
    int64_t i = unzigzag(u);
    // The range is checked in 64 bits, before the narrowing cast could drop high bits.
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
      return fail(at, "cell coordinate out of range");
    }
    out = static_cast<int>(i);
    return true;
  }

  bool text(std::string& s) {
    uint64_t len = 0;
    if (!length("string", len)) return false;
    s.assign(reinterpret_cast<const char*>(p_ + pos_), static_cast<size_t>(len));
    pos_ += static_cast<size_t>(len);
    return true;
  }

  bool value(Value& out, int depth) {
    if (pos_ >= n_) return fail(pos_, "truncated body, expected a value");
    const size_t at = pos_;
    const uint8_t tag = p_[pos_++];
    switch (tag) {
      case kNull: out = Value(); return true;
      case kFalse: out = Value(false); return true;
      case kTrue: out = Value(true); return true;
      case kInt: {
        uint64_t u = 0;
        if (!varint(u)) return false;
        out = Value(unzigzag(u));
        return true;
      }
      case kReal: {
        double d = 0.0;
        if (!real(d)) return false;
        out = Value(d);
        return true;
      }
      case kString: {
        std::string s;
        if (!text(s)) return false;
        out = Value(std::move(s));
        return true;
      }
      case kBytes: {
        uint64_t len = 0;
        if (!length("bytes", len)) return false;
        Bytes b(p_ + pos_, p_ + pos_ + len);
        pos_ += static_cast<size_t>(len);
        out = Value(std::move(b));
        return true;
      }
      case kPoint: {
        Vec2 p;
        if (!real(p.x) || !real(p.y)) return false;
        out = Value(p);
        return true;
      }
      case kCell: {
        Cell c;
        if (!int32(c.x) || !int32(c.y)) return false;
        out = Value(c);
        return true;
      }
      case kArray:
      case kDict:
        // depth counts the containers around this one, starting at 0, so 64 nested containers pass
        // and the 65th is refused at its tag. This also bounds the recursion.
        if (depth >= BinaryCodec::kMaxDepth) {
          return fail(at, strf("containers nested deeper than %d", BinaryCodec::kMaxDepth));
        }
        return tag == kArray ? array(out, depth + 1) : dict(out, at, depth + 1);
      default:
        return fail(at, strf("unknown tag %u", tag));
    }
  }

  bool array(Value& out, int depth) {
    uint64_t c = 0;
    if (!count("array", kMinItem, c)) return false;
    // The count fits in the unpromised bytes, so this reservation is bounded
    // by the body size, summed over every open container.
    Array items;
    items.reserve(static_cast<size_t>(c));
    pending_ += static_cast<size_t>(c) * kMinItem;
    for (uint64_t i = 0; i < c; ++i) {
      // The promise is returned just before the item is read, so the item may use that byte
      // itself. Otherwise an array holding only the string "a" would find 1 byte left, 1 promised
      // and none free, and be refused.
      pending_ -= kMinItem;
      Value item;
      if (!value(item, depth)) return false;
      items.push_back(std::move(item));
    }
    out = Value(std::move(items));
    return true;
  }

  // at is the offset of the dict's tag. A duplicate is reported there, because it is found only
  // after all entries are read and no key offsets are kept.
  bool dict(Value& out, size_t at, int depth) {
    uint64_t c = 0;
    if (!count("dict", kMinEntry, c)) return false;
    std::vector<Dict::Entry> entries;
    entries.reserve(static_cast<size_t>(c));
    pending_ += static_cast<size_t>(c) * kMinEntry;
    for (uint64_t i = 0; i < c; ++i) {
      pending_ -= kMinEntry;
      std::string key;
      if (!text(key)) return false;
      Value item;
      if (!value(item, depth)) return false;
      entries.emplace_back(std::move(key), std::move(item));
    }
    Dict d;
    std::string duplicate;
    if (!Dict::from_entries(std::move(entries), d, duplicate)) {
      // The key comes from the body, so it is cut to 40 bytes and its control characters are
      // replaced, which keeps the message to one short line.
      std::string shown = duplicate.substr(0, 40);
      for (char& ch : shown) {
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
      }
      return fail(at, "duplicate key \"" + shown + "\" in dictionary");
    }
    out = Value(std::move(d));
    return true;
  }

  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  // The minimum bytes still owed to unread items, summed over the open containers.
  size_t pending_ = 0;
  size_t err_pos_ = 0;
  std::string err_;
};

}  // namespace

// The format byte goes first, so a null value encodes as 01 00.
std::vector<uint8_t> BinaryCodec::encode(const Value& value) {
  std::vector<uint8_t> out;
  out.push_back(kFormat);
  Writer(out).value(value);
  return out;
}

bool BinaryCodec::decode(const uint8_t* data, size_t size, Value& out, std::string& reason) {
  if (size > kMaxSize) {
    reason = strf("body too long: %zu bytes, at most %zu", size, kMaxSize);
    return false;
  }
  // Null with size 0 is let through; the Reader then reports an empty body.
  if (data == nullptr && size > 0) {
    reason = "no data";
    return false;
  }
  Reader reader(data, size);
  // A local is needed because trailing bytes are noticed only after the value is complete, and out
  // must not change then.
  Value v;
  if (!reader.document(v)) {
    reason = reader.reason();
    return false;
  }
  out = std::move(v);
  return true;
}

bool BinaryCodec::decode(const std::vector<uint8_t>& data, Value& out, std::string& reason) {
  return decode(data.data(), data.size(), out, reason);
}

}  // namespace ewt
