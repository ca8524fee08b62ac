// Feeds arbitrary bytes to the binary decoder. Every accepted body has one
// encoding, so writing the value back must give the very same bytes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/binary_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ewt::Value v;
  std::string reason;
  if (!ewt::BinaryCodec::decode(data, size, v, reason)) {
    if (reason.empty()) std::abort();
    return 0;
  }
  std::vector<uint8_t> again = ewt::BinaryCodec::encode(v);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
    std::fprintf(stderr, "re-encoding gave other bytes\n");
    std::abort();
  }
  ewt::Value back;
  if (!ewt::BinaryCodec::decode(again, back, reason) || !(back == v)) {
    std::fprintf(stderr, "round trip changed the value: %s\n", reason.c_str());
    std::abort();
  }
  return 0;
}
