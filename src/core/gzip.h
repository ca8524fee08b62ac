#pragma once
// Gzip: whole-buffer gzip compression through zlib (the gzip wrapper, so the
// output opens with any gzip tool). Decompression refuses corrupt or
// truncated input, bytes after the end of the compressed stream, and output
// larger than max_out (a small file that would inflate to gigabytes), each
// with a reason. On failure `out` is left empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ewt {

class Gzip {
 public:
  static std::vector<uint8_t> compress(const std::vector<uint8_t>& in);
  static bool decompress(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, std::string& reason,
                         size_t max_out = size_t{64} << 20);
};

}  // namespace ewt
