// Feeds arbitrary text to the text decoder. Whatever it accepts must write
// back to text that reads as the same value, and that text must be stable.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ewt::Value v;
  std::string reason;
  if (!ewt::TextCodec::decode(text, v, reason)) {
    if (reason.empty()) std::abort();
    return 0;
  }
  for (bool pretty : {false, true}) {
    std::string again = ewt::TextCodec::encode(v, pretty);
    ewt::Value back;
    if (!ewt::TextCodec::decode(again, back, reason)) {
      std::fprintf(stderr, "re-encoded text refused: %s\n", reason.c_str());
      std::abort();
    }
    if (!(back == v) || ewt::TextCodec::encode(back, pretty) != again) {
      std::fprintf(stderr, "round trip changed the value\n");
      std::abort();
    }
  }
  return 0;
}
