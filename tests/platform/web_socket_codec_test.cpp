// The WebSocket handshake and framing: a client and a server codec talk to
// each other, and every broken frame or answer of the table fails with its
// close code.
#include "platform/web_socket_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ewt {
namespace {

using Codec = WebSocketCodec;

// Sends one encoded message through the receiving codec in a single feed. The receiver is not
// const because it keeps decoding state between calls. A failed feed is recorded but does not stop
// the test, so callers also check how many messages came back.
std::vector<Codec::Message> pass(const Codec& from, Codec& to, Codec::Opcode op, const std::string& payload) {
  std::vector<Codec::Message> got;
  EXPECT_TRUE(to.feed(from.encode(op, payload), got)) << to.reason();
  return got;
}

// A raw frame as a server would send it (unmasked), or masked with a zero key.
std::string frame(uint8_t first, const std::string& payload, bool masked = false) {
  // The first byte holds the final-fragment bit 0x80 and the opcode in its low four bits: 0x82 is
  // a whole binary message, 0x02 the start of one, 0x00 a middle piece, 0x80 the last piece, 0x89
  // a ping and 0x88 a close.
  std::string f(1, static_cast<char>(first));
  const uint8_t m = masked ? 0x80 : 0;
  if (payload.size() < 126) {
    f.push_back(static_cast<char>(m | payload.size()));
  } else {
    // 126 announces a length in the next two bytes, high byte first: 300 becomes 126, 1, 44.
    // Payloads of 65536 bytes or more do not fit this form, so the tests of larger lengths build
    // their headers otherwise.
    f.push_back(static_cast<char>(m | 126));
    f.push_back(static_cast<char>(payload.size() >> 8));
    f.push_back(static_cast<char>(payload.size() & 0xff));
  }
  if (masked) f.append(4, '\0');
  return f + payload;
}

TEST(WebSocketUrl, SchemesHostsPortsAndPaths) {
  struct Case {
    const char* text;
    bool ok;
    bool secure;
    const char* host;
    int port;
    const char* path;
  };
  // The scheme is matched in any case while the host keeps its own. A missing port becomes 80 or
  // 443 by scheme, and a query without a path gets a slash in front.
  const Case cases[] = {
      {"ws://127.0.0.1:4000/ws", true, false, "127.0.0.1", 4000, "/ws"},
      {"wss://play.example.org", true, true, "play.example.org", 443, "/"},
      {"WS://Host", true, false, "Host", 80, "/"},
      {"ws://host?room=AB", true, false, "host", 80, "/?room=AB"},
      {"wss://h:443/a/b", true, true, "h", 443, "/a/b"},
      {"ws://host:0", false, false, "", 0, ""},
      {"ws://host:70000", false, false, "", 0, ""},
      {"ws://host:12ab", false, false, "", 0, ""},
      {"ws://:80/", false, false, "", 0, ""},
      {"ws://user@host/", false, false, "", 0, ""},
      {"http://host/", false, false, "", 0, ""},
      {"ws://host/a b", false, false, "", 0, ""},
      {"", false, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    const auto url = Codec::parse_url(c.text);
    ASSERT_EQ(url.has_value(), c.ok) << c.text;
    // A refused URL gives an empty optional, which must not be dereferenced below.
    if (!c.ok) continue;
    EXPECT_EQ(url->secure, c.secure) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->path, c.path) << c.text;
  }
}

TEST(WebSocketHandshake, RequestAnswerAndTheirChecks) {
  // The worked example of the protocol's own description.
  EXPECT_EQ(Codec::accept_for("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  const std::string key = Codec::make_key();
  // The protocol asks for 16 random bytes in base64, and 16 bytes take 24 characters with padding.
  ASSERT_EQ(key.size(), 24u);
  EXPECT_NE(key, Codec::make_key());

  const auto url = Codec::parse_url("ws://relay.test:8080/ws");
  const std::string request = Codec::client_request(*url, key);
  EXPECT_NE(request.find("GET /ws HTTP/1.1\r\n"), std::string::npos);
  EXPECT_NE(request.find("Host: relay.test:8080\r\n"), std::string::npos);
  EXPECT_NE(request.find("Sec-WebSocket-Version: 13\r\n"), std::string::npos);
  // The client offers no extension, which is why an answer that names one is refused in the table
  // below.
  EXPECT_EQ(request.find("Extensions"), std::string::npos);
  // The default port of the scheme is left out of the Host header, while 8080 above had to be in
  // it.
  EXPECT_EQ(Codec::client_request(*Codec::parse_url("wss://relay.test/"), key).find("relay.test:443"),
            std::string::npos);

  const Codec::Head req = Codec::parse_request(request);
  ASSERT_EQ(req.status, Codec::Head::Ok) << req.reason;
  EXPECT_EQ(req.key, key);
  EXPECT_EQ(req.path, "/ws");
  // The length covers the header block including its blank line, here the whole request.
  EXPECT_EQ(req.length, request.size());

  // Bytes after the header block stay for the frames.
  const std::string answer = Codec::server_response(key);
  // The three extra bytes are a small binary frame. The second escape ends before the x because x
  // is not a hex digit.
  const Codec::Head ok = Codec::check_response(answer + "\x82\x01x", key);
  ASSERT_EQ(ok.status, Codec::Head::Ok) << ok.reason;
  EXPECT_EQ(ok.length, answer.size());
  // One byte short of the blank line is Incomplete, not Failed: the caller has to keep the bytes
  // and read on.
  EXPECT_EQ(Codec::check_response(answer.substr(0, answer.size() - 1), key).status, Codec::Head::Incomplete);

  const std::string accept = "Sec-WebSocket-Accept: " + Codec::accept_for(key) + "\r\n";
  struct Bad {
    std::string text;
    Codec::Head::Status want;
  };
  // The rows differ from a good answer in one point each: the status, a missing Upgrade, a
  // Connection without upgrade, a wrong accept value, an extension nobody offered. The mixed-case
  // row must pass, since these tokens ignore case and Connection may be a list. The last row has
  // no blank line, yet it fails instead of waiting because it is already over the header limit.
  const Bad answers[] = {
      {"HTTP/1.1 200 OK\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + accept + "\r\n", Codec::Head::Failed},
      {"HTTP/1.1 101 Switching\r\nConnection: Upgrade\r\n" + accept + "\r\n", Codec::Head::Failed},
      {"HTTP/1.1 101 Switching\r\nUpgrade: websocket\r\nConnection: close\r\n" + accept + "\r\n", Codec::Head::Failed},
      {"HTTP/1.1 101 Switching\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: nope\r\n\r\n",
       Codec::Head::Failed},
      {"HTTP/1.1 101 Switching\r\nUpgrade: WebSocket\r\nConnection: keep-alive, UPGRADE\r\n" + accept + "\r\n",
       Codec::Head::Ok},
      {"HTTP/1.1 101 S\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + accept +
           "Sec-WebSocket-Extensions: permessage-deflate\r\n\r\n",
       Codec::Head::Failed},
      {"HTTP/1.1 101 S\r\n" + std::string(Codec::MAX_HEADER, 'x'), Codec::Head::Failed},
  };
  for (const Bad& b : answers) {
    EXPECT_EQ(Codec::check_response(b.text, key).status, b.want) << b.text.substr(0, 90);
  }
  EXPECT_EQ(Codec::parse_request("POST / HTTP/1.1\r\n\r\n").status, Codec::Head::Failed);
  // Everything but the version is in order here, so the refusal can only come from the 8 in place
  // of 13.
  EXPECT_EQ(Codec::parse_request("GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Version: 8\r\nSec-WebSocket-Key: " + key + "\r\n\r\n")
                .status,
            Codec::Head::Failed);
}

TEST(WebSocketFrames, MessagesBothWaysWhateverTheirSizeOrSplit) {
  Codec client(Codec::Role::Client);
  Codec server(Codec::Role::Server);
  // The sizes sit on both sides of each change of length form: 125 is the last to fit the first
  // length byte, 126 to 65535 use two more bytes, and 65536 is the first to need eight.
  for (std::size_t size : {0u, 1u, 125u, 126u, 65535u, 65536u, 300000u}) {
    std::string payload(size, '\0');
    // 7 is odd, so the pattern runs through all 256 byte values before it repeats, and a shifted
    // or wrongly unmasked payload would not compare equal.
    for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<char>(i * 7);
    auto up = pass(client, server, Codec::Binary, payload);
    ASSERT_EQ(up.size(), 1u) << size;
    EXPECT_EQ(up[0].kind, Codec::Binary);
    EXPECT_EQ(up[0].data, payload) << size;
    auto down = pass(server, client, Codec::Binary, payload);
    ASSERT_EQ(down.size(), 1u) << size;
    EXPECT_EQ(down[0].data, payload) << size;
  }
  // A client's frame is masked on the wire; a byte at a time still joins.
  const std::string wire = client.encode(Codec::Binary, "HELLO LAN ewt1 Blue 1.0");
  EXPECT_EQ(wire.find("HELLO"), std::string::npos);
  std::vector<Codec::Message> got;
  // The view points at the loop variable and is valid only during the call, so the codec must keep
  // its own copy of an unfinished frame.
  for (char c : wire) ASSERT_TRUE(server.feed(std::string_view(&c, 1), got));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, "HELLO LAN ewt1 Blue 1.0");
  // Fragments join, with a ping between them; several frames in one read.
  got.clear();
  // The close code is sent high byte first: 3 x 256 + 232 = 1000. Its two bytes stand in a literal
  // of their own, because a b directly after the escape would be read as another hex digit.
  ASSERT_TRUE(client.feed(frame(0x02, "ab") + frame(0x89, "p") + frame(0x00, "cd") + frame(0x80, "ef") +
                              frame(0x88, std::string("\x03\xe8", 2) + "bye"),
                          got));
  ASSERT_EQ(got.size(), 3u);
  // The ping comes out first although it was sent after the opening fragment: control frames are
  // handed up at once, while the message waits for its last piece.
  EXPECT_EQ(got[0].kind, Codec::Ping);
  EXPECT_EQ(got[1].kind, Codec::Binary);
  EXPECT_EQ(got[1].data, "abcdef");
  EXPECT_EQ(got[2].kind, Codec::Close);
  EXPECT_EQ(got[2].close_code, 1000);
  EXPECT_EQ(got[2].data, "bye");
  EXPECT_EQ(client.pending(), 0u);
}

TEST(WebSocketFrames, ExactlyEightMebibytesPassOneMoreFailsBeforeBuffering) {
  Codec server(Codec::Role::Server);
  Codec client(Codec::Role::Client);
  const std::string big(Codec::MAX_MESSAGE, 'x');
  ASSERT_EQ(pass(client, server, Codec::Binary, big).size(), 1u);

  Codec fresh(Codec::Role::Client);
  std::vector<Codec::Message> got;
  // Only the header of a frame of 8 MiB + 1 arrives: it fails at once.
  std::string head = "\x82\x7f";
  const uint64_t n = Codec::MAX_MESSAGE + 1;
  // After 127 the length takes eight bytes, high byte first. 8388609 is 0x800001, so the last
  // three bytes are 80, 00 and 01.
  for (int i = 7; i >= 0; --i) head.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
  EXPECT_FALSE(fresh.feed(head, got));
  EXPECT_EQ(fresh.close_code(), Codec::CLOSE_TOO_BIG);
  // Fragments that add up past the cap fail the same way.
  Codec joined(Codec::Role::Client);
  const Codec sender(Codec::Role::Server);
  std::string half = sender.encode(Codec::Binary, std::string(Codec::MAX_MESSAGE / 2 + 1, 'y'));
  // The encoder marked this as a whole message, 0x82. Without the final bit it becomes a first
  // fragment, and 0x80 below turns the second frame into the closing one. The sizes add up to
  // 4194305 + 4194304 = 8388609, one byte over.
  half[0] = 0x02;  // not the last fragment
  std::string rest = sender.encode(Codec::Binary, std::string(Codec::MAX_MESSAGE / 2, 'y'));
  rest[0] = static_cast<char>(0x80);
  ASSERT_TRUE(joined.feed(half, got));
  // Ten bytes are just the header of an unmasked frame this long, 2 plus 8, so the sum must be
  // checked before any payload of the second fragment arrives.
  EXPECT_FALSE(joined.feed(rest.substr(0, 10), got));
  EXPECT_EQ(joined.close_code(), Codec::CLOSE_TOO_BIG);
  EXPECT_TRUE(got.empty());
}

TEST(WebSocketFrames, BrokenFramesFailTheConnection) {
  struct Case {
    const char* what;
    Codec::Role role;
    std::string bytes;
    int code;
  };
  std::string top_bit = "\x82\x7f";
  // The standard requires the highest bit of an eight-byte length to be zero. The expected code is
  // the protocol one, not the size one, although such a length is also far over the cap.
  top_bit.push_back(static_cast<char>(0x80));
  top_bit.append(7, '\0');
  // Frames to a client must be unmasked and frames to a server masked. Control frames may not be
  // split or exceed 125 bytes, and a close body is either empty or starts with a two-byte code.
  // 0xC2 is 0x82 with a reserved bit set, and opcode 3 is not assigned.
  const Case cases[] = {
      {"reserved bit", Codec::Role::Client, frame(0xC2, "x"), Codec::CLOSE_PROTOCOL},
      {"unknown opcode", Codec::Role::Client, frame(0x83, "x"), Codec::CLOSE_PROTOCOL},
      {"masked to a client", Codec::Role::Client, frame(0x82, "x", true), Codec::CLOSE_PROTOCOL},
      {"unmasked to a server", Codec::Role::Server, frame(0x82, "x"), Codec::CLOSE_PROTOCOL},
      {"long ping", Codec::Role::Client, frame(0x89, std::string(126, 'p')), Codec::CLOSE_PROTOCOL},
      {"fragmented ping", Codec::Role::Client, frame(0x09, "p"), Codec::CLOSE_PROTOCOL},
      {"lone continuation", Codec::Role::Client, frame(0x80, "x"), Codec::CLOSE_PROTOCOL},
      {"message inside a message", Codec::Role::Client, frame(0x02, "a") + frame(0x82, "b"), Codec::CLOSE_PROTOCOL},
      {"top length bit", Codec::Role::Client, top_bit, Codec::CLOSE_PROTOCOL},
      {"one-byte close", Codec::Role::Client, frame(0x88, "x"), Codec::CLOSE_PROTOCOL},
  };
  for (const Case& c : cases) {
    // A new codec for each row, because a failure is permanent: even a good frame is refused
    // afterwards.
    Codec codec(c.role);
    std::vector<Codec::Message> got;
    EXPECT_FALSE(codec.feed(c.bytes, got)) << c.what;
    EXPECT_TRUE(codec.failed()) << c.what;
    EXPECT_EQ(codec.close_code(), c.code) << c.what;
    EXPECT_FALSE(codec.reason().empty()) << c.what;
    EXPECT_FALSE(codec.feed(frame(0x82, "ok"), got)) << c.what;  // nothing more is taken
    EXPECT_TRUE(got.empty()) << c.what;
  }
  // A text message is handed up as text: the client drops it as malformed.
  Codec client(Codec::Role::Client);
  std::vector<Codec::Message> got;
  ASSERT_TRUE(client.feed(frame(0x81, "hi"), got));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, Codec::Text);
}

}  // namespace
}  // namespace ewt
