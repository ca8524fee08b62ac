// Map generation time per size, and path search times on the largest map.
//
// The path figures are printed before the benchmark table: median and 99th
// percentile over 1,000 random pairs of walkable cells (fixed seeds), on
// large maps with their trees (soft) and gold stones (solid) put down the way
// the match spawns them, and the median time per closed cell.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/rng.h"
#include "sim/map/world_map.h"

namespace {

using ewt::Cell;
using ewt::WorldMap;

void spawn_nodes(WorldMap& m) {
  int64_t id = 2;
  for (const ewt::MapFeature& f : m.features) {
    if (f.type == "tree") m.set_blocker(f.cell, id++, false, false, true);
    if (f.type == "gold") m.set_blocker(f.cell, id++);
  }
}

void BM_Generate(benchmark::State& state) {
  const WorldMap::NamedMap& named = WorldMap::MAPS[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    WorldMap m;
    m.generate(named.seed, "skirmish", named.size, true, named.style, 1);
    benchmark::DoNotOptimize(m.features.data());
  }
  state.SetLabel(std::string(named.size) + " " + std::string(named.name));
}
// One named map of each style per size: indices into WorldMap::MAPS.
BENCHMARK(BM_Generate)->DenseRange(0, 14, 1)->Unit(benchmark::kMillisecond);

void BM_FindPath(benchmark::State& state) {
  WorldMap m;
  m.generate(7301, "skirmish", "large", true, "highlands", 1);
  spawn_nodes(m);
  ewt::Rng rng(12345);
  std::vector<ewt::Vec2> points;
  while (points.size() < 256) {
    const int x = static_cast<int>(rng.randi_range(0, m.W - 1));
    const int y = static_cast<int>(rng.randi_range(0, m.H - 1));
    if (m.walkable({x, y})) points.push_back(WorldMap::cell_center({x, y}));
  }
  size_t i = 0;
  for (auto _ : state) {
    const auto path = m.find_path(points[i % 256], points[(i * 7 + 3) % 256]);
    benchmark::DoNotOptimize(path.data());
    ++i;
  }
}
BENCHMARK(BM_FindPath)->Unit(benchmark::kMicrosecond);

void path_percentiles(const WorldMap::NamedMap& named) {
  WorldMap m;
  m.generate(named.seed, "skirmish", named.size, true, named.style, 1);
  spawn_nodes(m);
  ewt::Rng rng(2024);
  std::vector<Cell> walkable;
  for (int y = 0; y < m.H; ++y) {
    for (int x = 0; x < m.W; ++x) {
      if (m.walkable({x, y})) walkable.push_back({x, y});
    }
  }
  std::vector<double> micros;
  std::vector<int> expanded;
  size_t partial = 0;
  for (int k = 0; k < 1000; ++k) {
    const size_t a = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(walkable.size()) - 1));
    const size_t b = static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(walkable.size()) - 1));
    const ewt::Vec2 from = WorldMap::cell_center(walkable[a]);
    const ewt::Vec2 to = WorldMap::cell_center(walkable[b]);
    const auto t0 = std::chrono::steady_clock::now();
    const auto path = m.find_path(from, to);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(path.data());
    if (path.empty() || !(path.back() == to)) ++partial;
    micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    expanded.push_back(m.astar.last_expanded());
  }
  // Time per closed cell, over the searches that close at least 100 cells.
  std::vector<double> per_cell;
  for (size_t k = 0; k < micros.size(); ++k) {
    if (expanded[k] >= 100) per_cell.push_back(1000.0 * micros[k] / expanded[k]);
  }
  std::sort(per_cell.begin(), per_cell.end());
  const double ns_per_cell = per_cell.empty() ? 0.0 : per_cell[per_cell.size() / 2];
  std::vector<double> sorted = micros;
  std::sort(sorted.begin(), sorted.end());
  std::sort(expanded.begin(), expanded.end());
  const auto at = [&](double q) { return sorted[static_cast<size_t>(q * (sorted.size() - 1) + 0.5)]; };
  std::printf("find_path on %s (%dx%d, %s): median %.1f us, p99 %.1f us, max %.1f us; "
              "median %d cells closed, %.0f ns per closed cell; %zu of 1000 partial\n",
              std::string(named.name).c_str(), m.W, m.H, std::string(named.style).c_str(), at(0.5), at(0.99),
              sorted.back(), expanded[expanded.size() / 2], ns_per_cell, partial);
}

}  // namespace

int main(int argc, char** argv) {
  for (size_t i = 10; i < 15; ++i) path_percentiles(WorldMap::MAPS[i]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
