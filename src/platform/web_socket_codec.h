#pragma once
// The WebSocket protocol (RFC 6455) as bytes in and bytes out, with no
// socket of its own: the opening handshake (the client's request and the
// check of the server's answer, the server's reading of a request and its
// answer) and the framing of messages. The network client runs it over a
// TCP or TLS stream; the test relay runs the server side.
//
// Limits, each a failure of the connection: a header block of more than
// MAX_HEADER bytes; a message (all its fragments together) of more than
// MAX_MESSAGE bytes, checked against the announced length before anything
// is buffered (close code 1009); a control frame over 125 bytes or
// fragmented, reserved bits set, an unknown opcode, a continuation with no
// message begun or a new message inside a fragmented one, a 64-bit length
// with its top bit set, a masked frame to a client or an unmasked one to a
// server (close code 1002). Masking keys and handshake keys come from
// OpenSSL's generator: never from the match's or the presentation's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ewt {

class WebSocketCodec {
 public:
  enum class Role { Client, Server };
  enum Opcode : uint8_t { Continuation = 0x0, Text = 0x1, Binary = 0x2, Close = 0x8, Ping = 0x9, Pong = 0xA };

  static constexpr std::size_t MAX_MESSAGE = 8u << 20;  // 8 MiB
  static constexpr std::size_t MAX_HEADER = 16u << 10;  // 16 KiB
  static constexpr std::size_t MAX_CONTROL = 125;
  static constexpr int CLOSE_NORMAL = 1000;
  static constexpr int CLOSE_PROTOCOL = 1002;
  static constexpr int CLOSE_TOO_BIG = 1009;

  // --- addresses ---
  struct Url {
    bool secure = false;  // wss://
    std::string host;
    int port = 80;        // 80 for ws://, 443 for wss:// unless given
    std::string path = "/";
  };
  // "ws[s]://host[:port][/path]", case-insensitive scheme; nullopt for any
  // other text, an empty host or a port outside 1..65535.
  static std::optional<Url> parse_url(std::string_view text);

  // --- the opening handshake ---
  // A fresh Sec-WebSocket-Key: 16 random bytes in base64 ("" when the
  // generator fails).
  static std::string make_key();
  // The Sec-WebSocket-Accept a server answers to `key`.
  static std::string accept_for(std::string_view key);
  // The client's GET request for `url` with `key` (no extensions, version 13).
  static std::string client_request(const Url& url, std::string_view key);

  struct Head {
    enum Status { Incomplete, Ok, Failed };
    Status status = Incomplete;
    std::size_t length = 0;  // bytes of the header block, with its blank line (Ok only)
    std::string reason;      // Failed only
    std::string key;         // parse_request: the client's key
    std::string path;        // parse_request: the requested path
  };
  // Checks the server's answer at the start of `bytes`: status 101, an
  // Upgrade of "websocket", a Connection header holding the token "Upgrade"
  // (any case), the right Sec-WebSocket-Accept. Bytes after the header block
  // belong to the first frames.
  static Head check_response(std::string_view bytes, std::string_view key);
  // The server side: a GET with Upgrade, Connection, version 13 and a key.
  static Head parse_request(std::string_view bytes);
  static std::string server_response(std::string_view key);
  // A plain refusal for a request that is not a WebSocket opening.
  static std::string server_refusal();

  // --- frames ---
  struct Message {
    Opcode kind = Binary;  // Binary, Text, Ping, Pong or Close
    std::string data;      // the payload (Close: the reason text)
    int close_code = 0;    // Close only; 1005 when the frame carried none
  };

  explicit WebSocketCodec(Role role) : role_(role) {}

  // One whole frame carrying `payload` (a client masks it). Control frames
  // longer than 125 bytes are cut to 125.
  std::string encode(Opcode op, std::string_view payload) const;
  std::string encode_close(int code, std::string_view reason = {}) const;

  // Takes received bytes and appends every completed message (fragments
  // joined) to `out`. False once the stream broke a rule: then failed(),
  // reason() and close_code() (the code to send before closing) tell why,
  // and nothing more is taken.
  bool feed(std::string_view bytes, std::vector<Message>& out);
  bool failed() const { return failed_; }
  const std::string& reason() const { return reason_; }
  int close_code() const { return close_code_; }
  // Bytes taken but not yet part of a completed frame or message.
  std::size_t pending() const { return in_.size() - at_ + partial_.size(); }

 private:
  bool fail(int code, std::string why);

  Role role_;
  std::string in_;         // received bytes; at_ is where the next frame starts
  std::size_t at_ = 0;
  std::string partial_;    // fragments of the message being joined
  bool joining_ = false;
  Opcode joining_kind_ = Binary;
  bool failed_ = false;
  std::string reason_;
  int close_code_ = 0;
};

}  // namespace ewt
