// Headless pictures of the title screen's background match. The PNGs stay in
// the build folder under artefacts/ for a look by eye.
#include <gtest/gtest.h>

#include "world/builtin_assets.h"

#include <filesystem>
#include <memory>

#include "app/main_scene.h"
#include "app/title_match.h"
#include "platform/app.h"
#include "platform/image.h"
#include "sim/building.h"
#include "sound/builtin_sounds.h"
#include "world/world_view.h"

namespace ewt {
namespace {

struct Census {
  int green = 0;      // grass of the terrain
  int clan_blue = 0;  // clan 0's colour (stand-in figures and blue roofs)
  int total = 0;
};

Census census(const Image& img, Rect r) {
  Census c;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); ++x) {
      Color p = img.get(x, y);
      ++c.total;
      if (p.g > p.r + 20 && p.g > p.b + 10) ++c.green;
      if (p.b > p.g + 25 && p.b > p.r + 80) ++c.clan_blue;
    }
  }
  return c;
}

// Distinct colours in a rectangle: a drawn building has many, flat ground few.
int distinct_colours(const Image& img, Rect r) {
  std::vector<uint32_t> seen;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.bottom()); y += 2) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.right()); x += 2) {
      Color p = img.get(x, y);
      uint32_t k = (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b;
      if (std::find(seen.begin(), seen.end(), k) == seen.end()) seen.push_back(k);
    }
  }
  return static_cast<int>(seen.size());
}

TEST(TitleScreenshots, TerrainVillageAndCastleAfterFiveAndSixtySeconds) {
  Defs::LOCAL = 0;
  AppOptions options;
  options.window.headless = true;
  std::string reason;
  auto app = App::create(options, reason);
  ASSERT_NE(app, nullptr) << reason;
  register_builtin_assets(app->assets());
  register_builtin_sounds(app->assets());
  app->change_scene(std::make_unique<MainScene>());
  app->step_frame(0.0);
  auto* scene = dynamic_cast<MainScene*>(app->scene());
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(scene->background(), nullptr);
  TitleMatch& bg = *scene->background();
  EXPECT_EQ(bg.cam.zoom, TitleMatch::ZOOM);

  std::filesystem::create_directories("artefacts");
  struct Shot {
    double at;
    const char* file;
  };
  double t = 0.0;
  for (Shot shot : {Shot{5.0, "artefacts/title_5s.png"}, Shot{60.0, "artefacts/title_60s.png"}}) {
    while (t < shot.at - 1e-9) {
      app->step_frame(0.1);
      t += 0.1;
    }
    bool saved = false;
    app->request_screenshot(shot.file, std::nullopt, [&](bool ok, std::string why) {
      saved = ok;
      EXPECT_TRUE(ok) << why;
    });
    app->step_frame(1.0 / 60.0);
    ASSERT_TRUE(saved) << shot.file;
    Image img;
    ASSERT_TRUE(Image::load_png(shot.file, img, reason)) << reason;
    ASSERT_EQ(img.width(), 1280);

    Census all = census(img, Rect(0, 0, 1280, 720));
    EXPECT_GT(all.green, all.total / 10) << shot.file << ": terrain";
    EXPECT_GT(bg.view()->drawn_entities(), 10) << shot.file;

    // A building on screen shows a drawn picture: at 5 s the castle, later
    // whatever the drift has reached (fields, camps).
    const Building* shown = nullptr;
    Vec2 at;
    for (const Entity* a : bg.match.actors()) {
      if (!a->is_building()) continue;
      Vec2 s = bg.cam.world_to_screen(a->pos);
      if (s.x > 100 && s.x < 1180 && s.y > 90 && s.y < 700) {
        shown = static_cast<const Building*>(a);
        at = s;
        if (a->kind == "castle") break;
      }
    }
    ASSERT_NE(shown, nullptr) << shot.file << ": no building in view";
    Rect around(at.x - 50, at.y - 80, 100, 70);
    Census there = census(img, around);
    EXPECT_LT(there.green, there.total / 2) << shot.file << ": " << shown->kind << " not drawn over the grass";
    if (shot.at < 10.0) {
      EXPECT_EQ(shown->kind, "castle");
      EXPECT_GT(distinct_colours(img, around), 8) << "stone, roofs and windows";
      // Clan 0's peasants and blue roofs.
      EXPECT_GT(all.clan_blue, 50) << shot.file << ": clan colour";
    }
  }
}

}  // namespace
}  // namespace ewt
