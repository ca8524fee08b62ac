#include "runner/scenarios_shots.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/format.h"
#include "core/text_codec.h"
#include "core/value.h"
#include "platform/app.h"
#include "platform/image.h"
#include "runner/run.h"
#include "runner/tester.h"
#include "sim/map/world_map.h"
#include "world/minimap_picture.h"

namespace ewt {

bool land_path_reaches(WorldMap& map, Cell from, Cell to) {
  const Cell a = map.nearest_walkable(from);
  if (!map.walkable(a)) return false;
  Cell b = to;
  b.x = std::clamp(b.x, 0, std::max(0, map.W - 1));
  b.y = std::clamp(b.y, 0, std::max(0, map.H - 1));
  if (!map.walkable(b)) b = map.nearest_walkable(b, a);
  if (!map.walkable(b)) return false;
  const std::vector<Vec2> path = map.find_path(WorldMap::cell_center(from), WorldMap::cell_center(to));
  return !path.empty() && WorldMap::cell_of(path.back()) == b;
}

bool starts_connected(WorldMap& map) {
  if (map.base_cells.size() < 4) return false;
  const Cell door{2, 4};
  for (size_t i = 1; i <= 3; ++i) {
    if (!land_path_reaches(map, map.base_cells[0] + door, map.base_cells[i] + door)) return false;
  }
  return true;
}

std::string map_line(bool ok, const std::string& size, const std::string& name, const std::vector<Cell>& starts) {
  Value list{Array()};
  for (Cell c : starts) list.push(Value(c));
  return strf("%s %-6s %-18s starts %s", ok ? "ok  " : "FAIL", size.c_str(), name.c_str(),
              TextCodec::encode(list).c_str());
}

bool parse_hud_scale(const char* text, double* out, std::string* warning) {
  if (text == nullptr) return false;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  const bool number = *text != '\0' && end != text && *end == '\0' && std::isfinite(v);
  if (!number || !(v == 0.0 || (v >= 0.5 && v <= 3.0))) {
    if (warning != nullptr) *warning = strf("HUD_SCALE \"%s\" is neither 0 (automatic) nor 0.5 to 3: unchanged", text);
    return false;
  }
  *out = v;
  return true;
}

namespace {

// ---------------------------------------------------------------- map pictures

Routine map_shots(Run& run, std::string folder) {
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
  }
  int failed = 0;
  for (const WorldMap::NamedMap& entry : WorldMap::MAPS) {
    for (int start_seed = 1; start_seed <= 3; ++start_seed) {
      auto map = std::make_unique<WorldMap>();
      map->generate(entry.seed, "skirmish", entry.size, true, entry.style, start_seed);
      if (start_seed == 1 && !folder.empty()) {
        Image picture = MinimapPicture::build(*map);
        for (size_t i = 0; i < map->base_cells.size(); ++i) {
          const Cell c = map->base_cells[i];
          picture.fill_rect(c.x, c.y, 5, 3, i == 0 ? Color{255, 255, 255, 255} : Color{230, 40, 40, 255});
        }
        const Image big = picture.resized(picture.width() * 3, picture.height() * 3, false);
        const std::string path = strf("%s/map_%.*s_%.*s.png", folder.c_str(), static_cast<int>(entry.size.size()),
                                      entry.size.data(), static_cast<int>(entry.style.size()), entry.style.data());
        std::string reason;
        if (!big.save_png(path, reason)) Console::warn("picture %s not saved: %s", path.c_str(), reason.c_str());
      }
      const bool ok = starts_connected(*map);
      if (!ok) ++failed;
      Tester::line("%s", map_line(ok, std::string(entry.size), std::string(entry.name), map->base_cells).c_str());
    }
  }
  if (failed == 0) {
    Tester::line("MAP SHOTS OK");
  } else {
    Tester::line("MAP SHOTS FAILED: %d", failed);
  }
  run.end(0);
  co_return;
}

Tester::Scenario with_folder(const std::string& sw, Routine (*fn)(Run&, std::string)) {
  return [sw, fn](Run& run) { return fn(run, Tester::value_after(run.args(), sw)); };
}

}  // namespace

void add_shots_scenarios() {
  Tester::add_scenario("--map-shots", with_folder("--map-shots", map_shots));
}

}  // namespace ewt
