// stand_in_world_sheets: writes every generated world picture (buildings,
// nature, props, terrain sheets) as PNG into a folder, keeping the asset
// folders, a contact page per folder (contact_<folder>.png), and scene.png: a small island built from the terrain sheets with
// a castle, houses, trees, gold and sheep on it, to judge the set as a whole.
//
//   stand_in_world_sheets <out-folder>
//
// Exit status 2 for bad arguments, 1 when a file cannot be written.
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "platform/image.h"
#include "world/stand_in/stand_in_world.h"

namespace {

using ewt::Image;

// The island: '.' water, 'g' ground, 'h' highland, 's' stairs (ground under
// the highland's edge). The scene follows the terrain layers' rules.
const std::vector<std::string> kMap = {
    "..............", "...gggggggg...", "..gggggggggg..", ".gghhhhhhgggg.", ".gghhhhhhhggg.",
    ".gghhhhhhhggg.", ".ggggssgggggg.", "..gggggggggg..", "...gggggg.g...", "..............",
};

// Anything outside the map answers false, so callers can ask for the neighbours of border cells
// without a check and the border behaves like water. The width comes from the first row, so every
// row must be as long as that one. 'l' is a query, not a map letter: it matches ground, highland
// and stairs alike.
bool cell(int x, int y, char what) {
  if (y < 0 || y >= static_cast<int>(kMap.size()) || x < 0 || x >= static_cast<int>(kMap[0].size())) return false;
  const char c = kMap[static_cast<size_t>(y)][static_cast<size_t>(x)];
  if (what == 'l') return c != '.';
  if (what == 'h') return c == 'h';
  return c == what;
}

// Picks the tile along one axis from whether the neighbours before and after it belong to the same
// area: 0 starts a run, 1 continues it, 2 ends it, 3 stands alone. Called once for columns and
// once for rows, it gives a sheet position.
int edge_index(bool prev, bool next) {
  if (prev && next) return 1;
  if (next) return 0;
  if (prev) return 2;
  return 3;
}

// sx, sy, w and h are sheet pixels, cx and cy map cells. A 192 px tile on cell 2 starts at 2 * 64
// + 32 - 96 = 64 and so covers cells 1 to 3.
void put(Image& scene, const Image& sheet, int sx, int sy, int w, int h, int cx, int cy) {
  // Tiles larger than a cell are centred on it.
  scene.blit(sheet, sx, sy, w, h, cx * 64 + 32 - w / 2, cy * 64 + 32 - h / 2, true);
}

// Paints strictly from the bottom up, because later blits cover earlier ones: water, foam, ground,
// shadow, highland with its cliffs and stairs, objects, cloud.
Image scene() {
  const int W = static_cast<int>(kMap[0].size()), H = static_cast<int>(kMap.size());
  Image out(W * 64, H * 64, ewt::Color::hex("47aba9"));
  const Image ground = ewt::make_stand_in_world("environment/tilesheets/tilemap_color1.png");
  const Image stairs = ewt::make_stand_in_world("environment/tilesheets/elevation_old.png");
  const Image foam = ewt::make_stand_in_world("environment/tilesheets/water_foam.png");
  const Image shadow = ewt::make_stand_in_world("environment/tilesheets/shadow.png");
  // Foam goes under land with water on at least one of its four sides. It needs a pass of its own
  // before the ground: its tiles spill over the neighbouring cells, and the ground must cover that
  // part again.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (cell(x, y, 'l') && !(cell(x - 1, y, 'l') && cell(x + 1, y, 'l') && cell(x, y - 1, 'l') && cell(x, y + 1, 'l')))
        put(out, foam, 3 * 192, 0, 192, 192, x, y);
  // Ground is laid under highland and stairs too, so the tiles above it have land behind them.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (cell(x, y, 'l')) {
        // The lone cell at column 10, row 8 has water left, right and below: c is 3, r is 2, and
        // the tile is cut at 192, 128.
        const int c = edge_index(cell(x - 1, y, 'l'), cell(x + 1, y, 'l'));
        const int r = edge_index(cell(x, y - 1, 'l'), cell(x, y + 1, 'l'));
        put(out, ground, c * 64, r * 64, 64, 64, x, y);
      }
  // Only the lowest highland cell of a column casts a shadow, one row down. All shadows are drawn
  // before the highland, which then covers what spills upwards.
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (cell(x, y, 'h') && !cell(x, y + 1, 'h')) put(out, shadow, 0, 0, 192, 192, x, y + 1);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (cell(x, y, 'h')) {
        const int c = edge_index(cell(x - 1, y, 'h'), cell(x + 1, y, 'h'));
        const int r = edge_index(cell(x, y - 1, 'h'), cell(x, y + 1, 'h'));
        // The highland pieces are in the same sheet, five columns further right.
        put(out, ground, (c + 5) * 64, r * 64, 64, 64, x, y);
      } else if (cell(x, y, 's')) {
        put(out, stairs, edge_index(cell(x - 1, y, 's'), cell(x + 1, y, 's')) * 64, 7 * 64, 64, 64, x, y);
      } else if (cell(x, y, 'g') && cell(x, y - 1, 'h')) {
        // The cliff face under the highland continues sideways where the next cell is also land
        // below highland. Stairs count as land, so the face gets no end piece beside them. In row
        // 6, column 3 gets sheet column 5, column 4 gets 6 and column 9 gets 7.
        const bool l = cell(x - 1, y - 1, 'h') && cell(x - 1, y, 'l');
        const bool r = cell(x + 1, y - 1, 'h') && cell(x + 1, y, 'l');
        put(out, ground, (5 + edge_index(l, r)) * 64, 4 * 64, 64, 64, x, y);
      }
    }
  // Objects, back to front; pictures stand on their base lines.
  auto stand = [&](const char* path, int fw, int feet, int x, int y) {
    const Image img = ewt::make_stand_in_world(path);
    out.blit(img, 0, 0, fw, img.height(), x - fw / 2, y - feet, true);
  };
  stand("buildings/blue/castle.png", 320, 240, 6 * 64, 5 * 64);
  stand("environment/resources/tree1.png", 192, 216, 11 * 64 + 32, 3 * 64 + 32);
  stand("environment/resources/tree2.png", 192, 216, 12 * 64 + 10, 4 * 64 + 40);
  stand("environment/resources/tree3.png", 192, 156, 10 * 64 + 32, 4 * 64 + 32);
  stand("environment/resources/tree4.png", 192, 156, 2 * 64 + 32, 2 * 64 + 32);
  stand("buildings/red/house1.png", 128, 160, 9 * 64, 7 * 64);
  stand("buildings/red/tower.png", 128, 240, 11 * 64, 7 * 64 + 40);
  stand("environment/resources/gold_stone_4.png", 128, 88, 3 * 64 + 32, 7 * 64 + 32);
  stand("environment/resources/sheep_idle.png", 128, 90, 6 * 64 + 32, 7 * 64 + 32);
  stand("environment/resources/sheep_move.png", 128, 90, 7 * 64 + 20, 7 * 64 + 50);
  stand("environment/props/bushe2.png", 128, 92, 2 * 64 + 32, 6 * 64 + 32);
  stand("environment/props/rock3.png", 64, 46, 12 * 64 + 32, 6 * 64 + 32);
  stand("environment/props/water_rocks_02.png", 64, 32, 13 * 64 + 16, 8 * 64 + 32);
  stand("environment/props/rubber_duck.png", 32, 16, 1 * 64 + 16, 8 * 64 + 16);
  const Image cloud = ewt::make_stand_in_world("environment/props/clouds_03.png");
  Image faded = cloud;
  for (int y = 0; y < faded.height(); ++y)
    for (int x = 0; x < faded.width(); ++x) {
      ewt::Color c = faded.get(x, y);
      // Multiplying before dividing matters in whole numbers: 255 becomes 140, while 55 / 100
      // alone would be 0.
      faded.set(x, y, c.with_alpha(static_cast<uint8_t>(c.a * 55 / 100)));
    }
  out.blit(faded, 0, 0, faded.width(), faded.height(), 8 * 64, 8, true);
  return out;
}

// One page per folder: its pictures side by side on a grass-coloured
// background, wrapped at 1536 px, for looking at a whole group at once.
Image contact(const std::vector<std::string>& paths) {
  int x = 0, y = 0, row_h = 0, width = 0;
  struct Placed {
    Image img;
    int x, y;
  };
  // Positions are collected first, since the page size is known only after the last picture.
  std::vector<Placed> placed;
  for (const std::string& path : paths) {
    Image img = ewt::make_stand_in_world(path);
    // With x at 0 there is no wrap, so a picture wider than the limit gets a row to itself without
    // an empty one before it. After widths 800 and 700, x is 1516, and a third of 100 starts a new
    // row.
    if (x > 0 && x + img.width() > 1536) {
      x = 0;
      y += row_h + 8;
      row_h = 0;
    }
    placed.push_back({img, x, y});
    x += img.width() + 8;
    width = std::max(width, x);
    row_h = std::max(row_h, img.height());
  }
  Image page(width, y + row_h, ewt::Color::hex("6ab048"));
  for (const Placed& p : placed) page.blit(p.img, 0, 0, p.img.width(), p.img.height(), p.x, p.y, true);
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stand_in_world_sheets <out-folder>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  int written = 0;
  for (const std::string& path : ewt::stand_in_world_paths()) {
    const std::filesystem::path file = root / path;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string reason;
    // A folder error skips making the picture, and the message then takes its text from ec instead
    // of reason.
    if (ec || !ewt::make_stand_in_world(path).save_png(file.string(), reason)) {
      std::fprintf(stderr, "stand_in_world_sheets: cannot write %s: %s\n", file.string().c_str(),
                   ec ? ec.message().c_str() : reason.c_str());
      return 1;
    }
    ++written;
  }
  std::map<std::string, std::vector<std::string>> groups;
  // Grouping by parent folder leaves no group empty, so contact always has a picture to size its
  // page by.
  for (const std::string& path : ewt::stand_in_world_paths())
    groups[std::filesystem::path(path).parent_path().string()].push_back(path);
  for (const auto& [folder, paths] : groups) {
    // Slashes become underscores to keep every page directly in the root: buildings/blue gives
    // contact_buildings_blue.png.
    std::string name = folder;
    for (char& ch : name)
      if (ch == '/') ch = '_';
    std::string why;
    if (!contact(paths).save_png((root / ("contact_" + name + ".png")).string(), why)) {
      std::fprintf(stderr, "stand_in_world_sheets: cannot write the %s page: %s\n", folder.c_str(), why.c_str());
      return 1;
    }
  }
  std::string reason;
  if (!scene().save_png((root / "scene.png").string(), reason)) {
    std::fprintf(stderr, "stand_in_world_sheets: cannot write scene.png: %s\n", reason.c_str());
    return 1;
  }
  std::printf("wrote %d pictures and scene.png to %s\n", written, root.string().c_str());
  return 0;
}
