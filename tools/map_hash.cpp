// map_hash: generates one map and prints its content hash, so two processes
// (or two builds) can be compared.
//
//   map_hash <seed> <layout> [size] [random_starts 0|1] [style] [start_seed]
//
// Prints the hash as 16 hexadecimal digits on one line. Exit status 2 with a
// message on stderr for bad arguments.
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/map/world_map.h"

namespace {

bool parse_int(const char* text, int64_t& out) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0') return false;
  out = static_cast<int64_t>(v);
  return true;
}

int usage(const char* why) {
  std::fprintf(stderr, "map_hash: %s\nusage: map_hash <seed> <layout> [size] [random_starts 0|1] [style] [start_seed]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 7) return usage("wrong number of arguments");
  int64_t seed = 0;
  if (!parse_int(argv[1], seed)) return usage("seed is not a whole number");
  const std::string layout = argv[2];
  const std::string size = argc > 3 ? argv[3] : "medium";
  int64_t random_starts = 0;
  if (argc > 4 && (!parse_int(argv[4], random_starts) || (random_starts != 0 && random_starts != 1))) {
    return usage("random_starts must be 0 or 1");
  }
  const std::string style = argc > 5 ? argv[5] : "";
  int64_t start_seed = 0;
  if (argc > 6 && !parse_int(argv[6], start_seed)) return usage("start_seed is not a whole number");

  ewt::WorldMap map;
  map.generate(seed, layout, size, random_starts == 1, style, start_seed);
  std::printf("%016" PRIx64 "\n", map.content_hash());
  return 0;
}
