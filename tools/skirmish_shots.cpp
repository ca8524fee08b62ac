// skirmish_shots: sets up the headless skirmish showcase (four clans, the
// bandit camps, an army of every kind per faction in front of clan 0's
// castle), runs the real tick so they fight and work, and writes pictures
// of it at a few moments, plus the eight clans' colours side by side.
//
//   skirmish_shots <out-folder> [close-zoom]
//
// Every shot is written whole (1280 x 720) and as its four quarters enlarged
// by close-zoom (2 by default, 1 for none). "missing art" warnings
// are counted and printed at the end. Exit status 2 when the folder or a
// picture cannot be written.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "ai/computer_hooks.h"
#include "core/console.h"
#include "platform/assets.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "world/builtin_assets.h"
#include "world/skirmish_showcase.h"
#include "world/world_view.h"

namespace {

constexpr int W = 1280, H = 720;

bool save(const ewt::Image& img, const std::filesystem::path& file, int zoom) {
  std::string why;
  if (!img.save_png(file.string(), why)) {
    std::fprintf(stderr, "skirmish_shots: cannot write %s: %s\n", file.string().c_str(), why.c_str());
    return false;
  }
  if (zoom > 1) {
    // The four quarters, enlarged.
    const int cw = W / zoom, ch = H / zoom;
    const char* names[] = {"tl", "tr", "bl", "br"};
    for (int q = 0; q < 4; ++q) {
      const int x = q % 2 == 0 ? 0 : W - cw, y = q < 2 ? 0 : H - ch;
      ewt::Image close = img.cut(x, y, cw, ch).resized(cw * zoom, ch * zoom, false);
      std::filesystem::path cf = file;
      cf.replace_filename(file.stem().string() + "_" + names[q] + ".png");
      if (!close.save_png(cf.string(), why)) {
        std::fprintf(stderr, "skirmish_shots: cannot write %s: %s\n", cf.string().c_str(), why.c_str());
        return false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: skirmish_shots <out-folder> [close-zoom]\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = argv[1];
  int zoom = 2;
  if (argc == 3) {
    const std::string z = argv[2];
    if (z.size() != 1 || z[0] < '1' || z[0] > '4') {
      std::fprintf(stderr, "skirmish_shots: close-zoom must be 1..4\n");
      return 2;
    }
    zoom = z[0] - '0';
  }
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "skirmish_shots: cannot make %s: %s\n", out.string().c_str(), ec.message().c_str());
    return 2;
  }

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (renderer == nullptr) {
    std::fprintf(stderr, "skirmish_shots: no software renderer: %s\n", SDL_GetError());
    if (surface != nullptr) SDL_FreeSurface(surface);
    return 2;
  }
  int missing = 0;
  int status = 0;
  {
    auto canvas = std::make_unique<ewt::Canvas>(renderer);
    ewt::Assets assets;
    ewt::register_builtin_assets(assets);
    auto count = [&missing](const std::string& line) {
      if (line.rfind("missing art ", 0) == 0) {
        ++missing;
        std::fprintf(stderr, "%s\n", line.c_str());
      }
    };
    assets.set_warning_sink(count);
    ewt::Console::set_sink(count);

    ewt::Image img;
    {
      ewt::SkirmishShowcase show(assets, ewt::computer_hooks());
      for (double at : {0.5, 3.0, 6.0, 12.0, 25.0}) {
        show.step(at - show.seconds());
        if (!show.shot(*canvas, img) || !save(img, out / ("battle_" + std::to_string(static_cast<int>(at * 10)) + ".png"), zoom)) {
          status = 2;
          break;
        }
        std::printf("battle at %.1f s: %d entities, %d missiles, %zu effects\n", at, show.view().drawn_entities(),
                    show.view().drawn_missiles(), show.view().effects().running().size());
      }
    }
    if (status == 0) {
      ewt::SkirmishShowcase colours(assets, ewt::computer_hooks(), ewt::SkirmishShowcase::Layout::Colours);
      colours.step(0.3);
      if (!colours.shot(*canvas, img) || !save(img, out / "colours.png", zoom)) status = 2;
    }
    ewt::Console::set_sink(nullptr);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  std::printf("%d missing art warnings; pictures in %s\n", missing, out.string().c_str());
  return status;
}
