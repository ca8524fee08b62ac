// stand_in_sheets: writes every generated unit, effect, portrait and icon
// picture as PNG into a folder, one sub-folder per kind, for review.
//
//   stand_in_sheets <out-folder> [path-filter] [zoom]
//
// Only paths containing the filter text are written when one is given; a
// zoom of 2..8 writes each picture enlarged (nearest pixel) for a close look.
// Exit status 2 with a message on stderr when the folder cannot be written.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/image.h"
#include "world/stand_in/stand_in_units.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: stand_in_sheets <out-folder> [path-filter] [zoom]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = argv[1];
  const std::string filter = argc >= 3 ? argv[2] : "";
  int zoom = 1;
  if (argc == 4) {
    const std::string z = argv[3];
    if (z.size() != 1 || z[0] < '1' || z[0] > '8') {
      std::fprintf(stderr, "stand_in_sheets: zoom must be 1..8\n");
      return 2;
    }
    zoom = z[0] - '0';
  }
  int written = 0;
  for (const ewt::StandInPicture& p : ewt::stand_in_unit_pictures()) {
    if (!filter.empty() && p.path.find(filter) == std::string::npos) continue;
    const fs::path dir = out / p.group;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      std::fprintf(stderr, "stand_in_sheets: cannot make %s: %s\n", dir.string().c_str(), ec.message().c_str());
      return 2;
    }
    std::string name = p.path;
    for (char& c : name)
      if (c == '/') c = '_';
    ewt::Image img = ewt::make_stand_in_unit_picture(p.path);
    if (zoom > 1) img = img.resized(img.width() * zoom, img.height() * zoom, false);
    std::string why;
    if (!img.save_png((dir / name).string(), why)) {
      std::fprintf(stderr, "stand_in_sheets: cannot write %s: %s\n", name.c_str(), why.c_str());
      return 2;
    }
    ++written;
  }
  std::printf("%d pictures written to %s\n", written, out.string().c_str());
  return 0;
}
