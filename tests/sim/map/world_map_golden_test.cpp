// Frozen map hashes. Saves keep only a map's inputs, so a map must come out
// bit for bit the same from them on every machine, compiler and optimisation
// level, and in every later version. These hashes were taken once; a change
// here means every saved game and every network peer on the old code would
// see a different battlefield.
#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "sim/map/world_map.h"

namespace ewt {
namespace {

struct Golden {
  int64_t seed;
  const char* layout;
  const char* size;
  bool random_starts;
  const char* style;
  int64_t start_seed;
  uint64_t hash;
};

constexpr Golden GOLDENS[] = {
    {3102, "skirmish", "small", true, "river", 1, 0xcf73fd9fb2d199baull},        // Fordwater
    {5201, "skirmish", "medium", true, "highlands", 2, 0xac250bb1e6d5d152ull},   // Stonecrown Heights
    {7303, "skirmish", "large", true, "forest", 3, 0x1eccdeeac7bec389ull},       // Deepwood
    {20240, "mission1", "medium", false, "", 0, 0x39b34368dbea3b87ull},          // the campaign mission
    {777, "skirmish", "medium", false, "", 0, 0x01c0eedf3b045bcdull},            // fixed corner starts
    {4242, "skirmish", "large", true, "", 0, 0x46a8723a9e555665ull},             // style drawn from the seed
};

TEST(WorldMapGolden, FrozenHashes) {
  for (const Golden& g : GOLDENS) {
    WorldMap m;
    m.generate(g.seed, g.layout, g.size, g.random_starts, g.style, g.start_seed);
    EXPECT_EQ(m.content_hash(), g.hash) << g.seed << " " << g.layout << " " << g.size;
  }
}

// The map_hash tool sits in the build folder, next to this test program.
std::string tool_path() {
  char self[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return "";
  std::string path(self, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1) + "map_hash";
}

std::string run_tool(const std::string& tool, const Golden& g) {
  const std::string cmd = "'" + tool + "' " + std::to_string(g.seed) + " " + g.layout + " " + g.size + " " +
                          (g.random_starts ? "1" : "0") + " '" + g.style + "' " + std::to_string(g.start_seed);
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string out;
  std::array<char, 128> buf{};
  while (fgets(buf.data(), static_cast<int>(buf.size()), pipe) != nullptr) out += buf.data();
  pclose(pipe);
  return out;
}

TEST(WorldMapGolden, TwoProcessesAgree) {
  const std::string tool = tool_path();
  ASSERT_EQ(access(tool.c_str(), X_OK), 0) << "map_hash not built next to the tests: " << tool;
  for (const Golden& g : {GOLDENS[0], GOLDENS[3]}) {
    char want[32];
    std::snprintf(want, sizeof(want), "%016" PRIx64 "\n", g.hash);
    EXPECT_EQ(run_tool(tool, g), want);
    EXPECT_EQ(run_tool(tool, g), want);
  }
}

}  // namespace
}  // namespace ewt
