// Feeds arbitrary bytes to the WebSocket frame reader of both sides, split
// at a point the input chooses, and to the handshake checks. Nothing may
// crash; a failed reader must say why and take nothing more; whatever it
// accepted must stay within the message cap.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web_socket_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using ewt::WebSocketCodec;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = size > 0 ? data[0] % (size + 1) : 0;
  for (WebSocketCodec::Role role : {WebSocketCodec::Role::Client, WebSocketCodec::Role::Server}) {
    WebSocketCodec codec(role);
    std::vector<WebSocketCodec::Message> got;
    const bool first = codec.feed(bytes.substr(0, cut), got);
    const bool second = first && codec.feed(bytes.substr(cut), got);
    if (!second) {
      if (!codec.failed() || codec.reason().empty() || codec.close_code() == 0) std::abort();
      if (codec.feed("\x82\x00", got)) std::abort();
    }
    for (const auto& m : got) {
      if (m.data.size() > WebSocketCodec::MAX_MESSAGE) std::abort();
    }
  }
  (void)WebSocketCodec::check_response(bytes, "dGhlIHNhbXBsZSBub25jZQ==");
  (void)WebSocketCodec::parse_request(bytes);
  (void)WebSocketCodec::parse_url(bytes);
  return 0;
}
