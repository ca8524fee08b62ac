/*
 * Turns WebSocket handshakes and frames into bytes and back, for the client and the server side,
 * without touching a socket. The handshake functions work on a header block collected by the
 * caller and report whether it is incomplete, refused or accepted, and how many bytes it took.
 * After that, encode() builds single frames, and feed() takes bytes in pieces of any size and
 * appends the messages they complete. The role decides which direction is masked. A protocol error
 * in feed() is final for that codec object.
 */
#include "platform/web_socket_codec.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace ewt {

namespace {

// The fixed string from the WebSocket standard that accept_for() appends to the key; both ends
// must use it byte for byte or their accept values differ.
constexpr std::string_view kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

std::string lower(std::string_view s) {
  std::string out(s);
  // The parameter is unsigned because std::tolower is undefined for negative values, which a plain
  // char above 0x7f can have.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Returns a view into the argument and copies nothing, so the result of trim(block.get(...)) has
// to be used within the same expression.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string base64(const unsigned char* data, std::size_t n) {
  // Every 3 bytes begun become 4 characters, and EVP_EncodeBlock adds a terminating NUL. 16 bytes
  // need 24 + 1 and the 20 bytes of a SHA-1 digest 28 + 1; the resize below cuts the NUL off
  // again.
  std::string out(4 * ((n + 2) / 3) + 1, '\0');
  const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(n));
  out.resize(len > 0 ? static_cast<std::size_t>(len) : 0);
  return out;
}

// A header block split into its first line and its fields (names in lower
// case; repeated fields joined with ", ").
struct HeaderBlock {
  std::string first;
  std::vector<std::pair<std::string, std::string>> fields;
  // The name must be given in lower case, as the fields are stored. A missing field and an empty
  // one both give an empty string.
  std::string get(std::string_view name) const {
    std::string out;
    for (const auto& [k, v] : fields) {
      if (k != name) continue;
      if (!out.empty()) out += ", ";
      out += v;
    }
    return out;
  }
};

// Finds the end of the header block; fills `head` with Incomplete or
// Failed when it is not there yet or is too long.
bool split_head(std::string_view bytes, WebSocketCodec::Head& head, HeaderBlock& block) {
  // The search covers only the first MAX_HEADER bytes, so an end mark beyond them does not count,
  // and a buffer of that size without one is refused. A shorter buffer leaves the status as the
  // caller made it, and the caller tries again with more bytes.
  const std::size_t end = bytes.substr(0, WebSocketCodec::MAX_HEADER).find("\r\n\r\n");
  if (end == std::string_view::npos) {
    if (bytes.size() >= WebSocketCodec::MAX_HEADER) {
      head.status = WebSocketCodec::Head::Failed;
      head.reason = "the header block is too long";
    }
    return false;
  }
  // The length includes the blank line, so the caller can cut there and find the first frame. For
  // "HTTP/1.1 101 X", "A: b" and the blank line, end is 20 and length 24.
  head.length = end + 4;
  std::string_view rest = bytes.substr(0, end);
  bool first = true;
  while (true) {
    const std::size_t nl = rest.find("\r\n");
    const std::string_view line = rest.substr(0, nl);
    if (first) {
      block.first = std::string(line);
      first = false;
    } else {
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos || colon == 0) {
        head.status = WebSocketCodec::Head::Failed;
        head.reason = "a malformed header line";
        return false;
      }
      block.fields.emplace_back(lower(trim(line.substr(0, colon))), std::string(trim(line.substr(colon + 1))));
    }
    // The end mark was cut off above, so the last line has no line break after it, and that ends
    // the loop.
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 2);
  }
  return true;
}

// Compares whole list items without regard to case: "keep-alive, Upgrade" contains "upgrade",
// while "upgrades" does not. An empty list contains nothing.
bool has_token(std::string_view list, std::string_view token) {
  const std::string want = lower(token);
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    if (lower(trim(list.substr(0, comma))) == want) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// Control opcodes have bit 3 set: close, ping and pong are 8, 9 and 10, while continuation, text
// and binary are 0, 1 and 2.
bool is_control(uint8_t op) { return (op & 0x8) != 0; }

}  // namespace

// --- addresses ---

std::optional<WebSocketCodec::Url> WebSocketCodec::parse_url(std::string_view text) {
  Url url;
  const std::string low = lower(text.substr(0, 6));
  if (low.rfind("wss://", 0) == 0) {
    url.secure = true;
    url.port = 443;
    text.remove_prefix(6);
  } else if (low.rfind("ws://", 0) == 0) {
    text.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  const std::size_t slash = text.find_first_of("/?");
  std::string_view authority = text.substr(0, slash);
  if (slash != std::string_view::npos) {
    url.path = std::string(text.substr(slash));
    if (url.path.front() == '?') url.path.insert(url.path.begin(), '/');
  }
  if (authority.find('@') != std::string_view::npos) return std::nullopt;  // no user info
  const std::size_t colon = authority.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    int value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The number must fill the whole rest of the authority: "80x" stops early, an empty port has
    // no digits, and 0 and 70000 are out of range. All of them reject the address.
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) {
      return std::nullopt;
    }
    url.port = value;
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) return std::nullopt;
  for (char c : authority) {
    // The host is copied into the Host line of the request, where a space or line break would
    // damage the header. The cast keeps bytes from 0x80 up from counting as negative and being
    // refused. Brackets are refused, so IPv6 literals in that form are not accepted.
    if (static_cast<unsigned char>(c) <= ' ' || c == '[' || c == ']') return std::nullopt;
  }
  url.host = std::string(authority);
  for (char c : url.path) {
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return std::nullopt;  // no spaces or line breaks
  }
  return url;
}

// --- the opening handshake ---

std::string WebSocketCodec::make_key() {
  // 16 random bytes become the 24 characters that parse_request() expects of a key. An empty
  // result means that the random source failed.
  unsigned char raw[16];
  if (RAND_bytes(raw, sizeof raw) != 1) return "";
  return base64(raw, sizeof raw);
}

std::string WebSocketCodec::accept_for(std::string_view key) {
  const std::string joined = std::string(key) + std::string(kGuid);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // The digest is taken over the key's base64 text as sent, not over the 16 bytes behind it. SHA-1
  // gives 20 bytes, so the result has 28 characters.
  if (EVP_Digest(joined.data(), joined.size(), digest, &len, EVP_sha1(), nullptr) != 1) return "";
  return base64(digest, len);
}

std::string WebSocketCodec::client_request(const Url& url, std::string_view key) {
  std::string host = url.host;
  // The port is named only when it is not the scheme's default: a secure address on 443 sends the
  // bare host, one on 8443 sends host:8443.
  if (url.port != (url.secure ? 443 : 80)) host += ":" + std::to_string(url.port);
  std::string r = "GET " + url.path + " HTTP/1.1\r\n";
  r += "Host: " + host + "\r\n";
  r += "Upgrade: websocket\r\n";
  r += "Connection: Upgrade\r\n";
  r += "Sec-WebSocket-Key: " + std::string(key) + "\r\n";
  r += "Sec-WebSocket-Version: 13\r\n\r\n";
  return r;
}

WebSocketCodec::Head WebSocketCodec::check_response(std::string_view bytes, std::string_view key) {
  Head head;
  HeaderBlock block;
  if (!split_head(bytes, head, block)) return head;
  // From here on each early return is a refusal; only a block that passes every test below reaches
  // Ok.
  head.status = Head::Failed;
  // "HTTP/1.1 101 Switching Protocols"
  const std::string_view first = block.first;
  const std::size_t sp = first.find(' ');
  // The status code is the three characters after the first space: in "HTTP/1.1 101 Switching
  // Protocols" the space is at 8 and the code starts at 9.
  if (first.rfind("HTTP/1.", 0) != 0 || sp == std::string_view::npos || first.substr(sp + 1, 3) != "101") {
    head.reason = "the server refused the WebSocket: " + block.first.substr(0, 80);
    return head;
  }
  if (lower(trim(block.get("upgrade"))) != "websocket") {
    head.reason = "no WebSocket upgrade in the answer";
    return head;
  }
  if (!has_token(block.get("connection"), "upgrade")) {
    head.reason = "no Connection: Upgrade in the answer";
    return head;
  }
  // Compared with its case intact, unlike the fields above, because base64 distinguishes upper and
  // lower case. The key must be the one that went into client_request().
  if (block.get("sec-websocket-accept") != accept_for(key)) {
    head.reason = "a wrong Sec-WebSocket-Accept";
    return head;
  }
  // client_request() offers no extensions, so the server may not choose one; feed() refuses the
  // reserved bits that extensions use.
  if (!block.get("sec-websocket-extensions").empty()) {
    head.reason = "an extension nobody asked for";
    return head;
  }
  head.status = Head::Ok;
  return head;
}

WebSocketCodec::Head WebSocketCodec::parse_request(std::string_view bytes) {
  Head head;
  HeaderBlock block;
  if (!split_head(bytes, head, block)) return head;
  head.status = Head::Failed;
  const std::string_view first = block.first;
  const std::size_t sp1 = first.find(' ');
  // If there is no first space, the missing position is passed on, and the test below then rejects
  // the line without a second search.
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : first.find(' ', sp1 + 1);
  if (first.substr(0, sp1) != "GET" || sp2 == std::string_view::npos || first.substr(sp2 + 1).rfind("HTTP/1.1", 0) != 0) {
    head.reason = "not a GET request";
    return head;
  }
  // In "GET /play HTTP/1.1" the spaces are at 3 and 9, so the path is the 5 characters from 4 on.
  head.path = std::string(first.substr(sp1 + 1, sp2 - sp1 - 1));
  if (lower(trim(block.get("upgrade"))) != "websocket" || !has_token(block.get("connection"), "upgrade")) {
    head.reason = "not a WebSocket upgrade";
    return head;
  }
  if (trim(block.get("sec-websocket-version")) != "13") {
    head.reason = "an unknown WebSocket version";
    return head;
  }
  head.key = std::string(trim(block.get("sec-websocket-key")));
  // 16 bytes take exactly 24 characters in base64, padding included.
  if (head.key.size() != 24) {
    head.reason = "a missing or malformed Sec-WebSocket-Key";
    return head;
  }
  head.status = Head::Ok;
  return head;
}

std::string WebSocketCodec::server_response(std::string_view key) {
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
         accept_for(key) + "\r\n\r\n";
}

std::string WebSocketCodec::server_refusal() {
  // A complete answer: the zero length says that no body follows, and the close header tells the
  // client not to reuse the connection.
  return "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

// --- frames ---

std::string WebSocketCodec::encode(Opcode op, std::string_view payload) const {
  // A longer control payload is cut and not refused, because the peer's feed() would treat an
  // oversized control frame as a protocol error.
  if (is_control(op) && payload.size() > MAX_CONTROL) payload = payload.substr(0, MAX_CONTROL);
  const bool mask = role_ == Role::Client;
  std::string out;
  // 14 is the largest header: 2 fixed bytes, 8 of extended length and 4 of mask.
  out.reserve(payload.size() + 14);
  // The top bit marks the final frame. Each message goes out as one frame, so this side never
  // sends fragments.
  out.push_back(static_cast<char>(0x80 | op));
  const uint8_t mask_bit = mask ? 0x80 : 0x00;
  const uint64_t n = payload.size();
  // The shortest form that fits is used, with the high byte first. 125 bytes are written as 125
  // itself, 300 as 126 then 01 2c, and 70000 as 127 then 00 00 00 00 00 01 11 70.
  if (n < 126) {
    out.push_back(static_cast<char>(mask_bit | n));
  } else if (n <= 0xffff) {
    out.push_back(static_cast<char>(mask_bit | 126));
    out.push_back(static_cast<char>(n >> 8));
    out.push_back(static_cast<char>(n & 0xff));
  } else {
    out.push_back(static_cast<char>(mask_bit | 127));
    for (int i = 7; i >= 0; --i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  }
  if (!mask) {
    out.append(payload);
    return out;
  }
  unsigned char key[4] = {0, 0, 0, 0};
  if (RAND_bytes(key, sizeof key) != 1) std::memset(key, 0x5a, sizeof key);  // masking is not secrecy
  out.append(reinterpret_cast<const char*>(key), 4);
  const std::size_t start = out.size();
  out.append(payload);
  // The mask index counts from the start of the payload and not of the frame. Applying the same
  // XOR again restores the bytes, which is how feed() unmasks them.
  for (std::size_t i = 0; i < payload.size(); ++i) out[start + i] = static_cast<char>(out[start + i] ^ key[i & 3]);
  return out;
}

std::string WebSocketCodec::encode_close(int code, std::string_view reason) const {
  std::string body;
  // The code goes first, high byte first: 1000 is sent as 03 e8. The reason is limited to two
  // bytes less than a control payload, to leave room for it.
  body.push_back(static_cast<char>((code >> 8) & 0xff));
  body.push_back(static_cast<char>(code & 0xff));
  body.append(reason.substr(0, MAX_CONTROL - 2));
  return encode(Close, body);
}

// Returns false so that feed() can report an error and stop in one statement. Buffered bytes and
// the unfinished message are dropped, but messages that feed() had already appended to the
// caller's list stay there.
bool WebSocketCodec::fail(int code, std::string why) {
  failed_ = true;
  close_code_ = code;
  reason_ = std::move(why);
  in_.clear();
  at_ = 0;
  partial_.clear();
  return false;
}

bool WebSocketCodec::feed(std::string_view bytes, std::vector<Message>& out) {
  if (failed_) return false;
  in_.append(bytes);
  while (true) {
    // at_ marks where the next unread frame begins. A frame that is not all there leaves it
    // unmoved, so the next call parses that header again from its first byte.
    const std::size_t avail = in_.size() - at_;
    if (avail < 2) break;
    const auto* p = reinterpret_cast<const unsigned char*>(in_.data() + at_);
    const bool fin = (p[0] & 0x80) != 0;
    const uint8_t rsv = p[0] & 0x70;
    const uint8_t op = p[0] & 0x0f;
    const bool masked = (p[1] & 0x80) != 0;
    uint64_t len = p[1] & 0x7f;
    if (rsv != 0) return fail(CLOSE_PROTOCOL, "reserved bits set");
    if (op != Continuation && op != Text && op != Binary && op != Close && op != Ping && op != Pong) {
      return fail(CLOSE_PROTOCOL, "an unknown opcode");
    }
    // Clients must mask and servers must not, so the expected bit follows from which side this
    // codec plays.
    if (masked != (role_ == Role::Server)) {
      return fail(CLOSE_PROTOCOL, masked ? "a masked frame from the server" : "an unmasked frame from a client");
    }
    // Tested on the 7-bit length, before any extended length is read. Control frames must also be
    // whole, because they may arrive between the fragments of another message.
    if (is_control(op) && (!fin || len > MAX_CONTROL)) {
      return fail(CLOSE_PROTOCOL, "a fragmented or long control frame");
    }
    // Counts the header bytes before the mask: 2, or 4 with a 16-bit length, or 10 with a 64-bit
    // one. The bytes 01 2c after a 126 mean 300.
    std::size_t head = 2;
    if (len == 126) {
      if (avail < 4) break;
      len = (static_cast<uint64_t>(p[2]) << 8) | p[3];
      head = 4;
    } else if (len == 127) {
      if (avail < 10) break;
      if ((p[2] & 0x80) != 0) return fail(CLOSE_PROTOCOL, "a length with its top bit set");
      len = 0;
      for (int i = 0; i < 8; ++i) len = (len << 8) | p[2 + i];
      head = 10;
    }
    // The cap holds before a single byte of the body is kept.
    if (!is_control(op)) {
      if (op == Continuation && !joining_) return fail(CLOSE_PROTOCOL, "a continuation with no message begun");
      if (op != Continuation && joining_) return fail(CLOSE_PROTOCOL, "a new message inside a fragmented one");
      // Fragments count together: with 5 MiB already joined, a continuation announcing 4 MiB is
      // refused from its header alone. The length is below 2^63 here, so the sum cannot wrap.
      const uint64_t total = (op == Continuation ? partial_.size() : 0) + len;
      if (len > MAX_MESSAGE || total > MAX_MESSAGE) return fail(CLOSE_TOO_BIG, "a message over 8 MiB");
    }
    const std::size_t mask_len = masked ? 4 : 0;
    if (avail < head + mask_len + len) break;
    std::string payload(in_.data() + at_ + head + mask_len, static_cast<std::size_t>(len));
    if (masked) {
      // p still points into in_, which must not change inside this loop; that is one reason why
      // read bytes are erased only after it.
      const unsigned char* key = p + head;
      for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ key[i & 3]);
    }
    at_ += head + mask_len + static_cast<std::size_t>(len);

    if (is_control(op)) {
      Message m;
      m.kind = static_cast<Opcode>(op);
      if (op == Close) {
        if (payload.size() == 1) return fail(CLOSE_PROTOCOL, "a close frame of one byte");
        // The bytes 03 e8 give 1000. An empty close frame gives 1005, the standard's value for "no
        // code received", which never travels in a frame.
        m.close_code = payload.size() >= 2
                           ? (static_cast<unsigned char>(payload[0]) << 8) | static_cast<unsigned char>(payload[1])
                           : 1005;
        m.data = payload.size() > 2 ? payload.substr(2) : std::string();
      } else {
        m.data = std::move(payload);
      }
      out.push_back(std::move(m));
      // Leaves joining_ and partial_ alone, so a ping between two fragments does not disturb the
      // message being put together.
      continue;
    }
    // Continuation frames carry no type of their own, so the kind of the first fragment is
    // remembered for the whole message.
    if (op != Continuation) joining_kind_ = static_cast<Opcode>(op);
    // A message in a single frame skips partial_ and is moved straight out.
    if (fin && !joining_) {
      out.push_back(Message{joining_kind_, std::move(payload), 0});
      continue;
    }
    partial_.append(payload);
    // A text frame "Hel" without the final bit sets this; the final continuation "lo" clears it,
    // and "Hello" goes out as one text message.
    joining_ = !fin;
    if (fin) {
      out.push_back(Message{joining_kind_, std::move(partial_), 0});
      // A moved-from string has no guaranteed content, so it is emptied explicitly before the next
      // message is joined.
      partial_.clear();
    }
  }
  // Drop what has been read once it is a good part of the buffer.
  if (at_ > 0 && (at_ == in_.size() || at_ > (1u << 16))) {
    // Erasing moves the remaining bytes forward, so it waits until everything is read or more than
    // 64 KiB are, and is not done for each small frame.
    in_.erase(0, at_);
    at_ = 0;
  }
  // True also when a frame is still incomplete: it means that nothing was wrong so far, not that a
  // message was produced.
  return true;
}

}  // namespace ewt
