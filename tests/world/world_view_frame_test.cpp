// The software renderer draws a busy battle through its prepared copies
// (cut, pre-scaled sprites and tiles) and must show the frame it shows
// when every picture goes straight through SDL, pixel for pixel. The frames are kept under artefacts/view_frames/ for a look by eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ai/computer_hooks.h"
#include "platform/assets.h"
#include "platform/draw_target.h"
#include "world/builtin_assets.h"
#include "world/skirmish_showcase.h"
#include "world/world_view.h"

namespace ewt {
namespace {

TEST(WorldViewFrames, PreparedCopiesDrawTheSameBattleAtEveryZoom) {
  Assets assets;
  register_builtin_assets(assets);
  std::filesystem::create_directories("artefacts/view_frames");
  SkirmishShowcase show(assets, computer_hooks());
  show.step(SkirmishShowcase::TICK * 90);  // missiles and effects in flight
  test::DrawTarget target(1280, 720);
  ASSERT_TRUE(target.ok());
  Canvas& canvas = target.canvas();
  ASSERT_TRUE(canvas.software_copies());

  for (const double zoom : {0.45, 1.0, 1.4}) {
    SCOPED_TRACE(zoom);
    show.cam.zoom = zoom;
    Image straight, copied;
    canvas.set_software_copies(false);
    ASSERT_TRUE(show.shot(canvas, straight));
    canvas.set_software_copies(true);
    // Copies are made for draws seen in an earlier frame.
    for (int frame = 0; frame < 3; ++frame) ASSERT_TRUE(show.shot(canvas, copied));
    if (zoom != 1.0) {
      EXPECT_GT(canvas.software_copies_held(), 100u);
    }

    const std::string name = "artefacts/view_frames/zoom_" + std::to_string(static_cast<int>(zoom * 100));
    int max_diff = 0, differ = 0;
    for (int y = 0; y < straight.height(); ++y) {
      for (int x = 0; x < straight.width(); ++x) {
        const Color p = straight.get(x, y), q = copied.get(x, y);
        const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        max_diff = std::max(max_diff, d);
        differ += d > 0 ? 1 : 0;
      }
    }
    EXPECT_EQ(max_diff, 0) << differ << " pixels differ";
    if (differ > 0) {
      // Where they differ, in magenta over the darkened frame.
      Image mask(straight.width(), straight.height());
      for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
          const Color p = straight.get(x, y), q = copied.get(x, y);
          const bool same = p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
          mask.set(x, y, same ? Color::rgba(p.r / 4, p.g / 4, p.b / 4) : Color::rgba(255, 0, 255));
        }
      }
      std::string why;
      EXPECT_TRUE(mask.save_png(name + "_differ.png", why)) << why;
    }
    std::string why;
    EXPECT_TRUE(straight.save_png(name + "_straight.png", why)) << why;
    EXPECT_TRUE(copied.save_png(name + "_copied.png", why)) << why;
  }
}

}  // namespace
}  // namespace ewt
