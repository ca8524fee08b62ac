// Every picture the panel names resolves to an image from the built-in art,
// for both factions: a wrong kind, path or frame name shows up here.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/assets.h"
#include "sim/bare_match.h"
#include "ui/hud_selection.h"
#include "ui/hud_selection_pictures.h"
#include "ui/powers_column.h"
#include "world/art.h"
#include "world/builtin_assets.h"

namespace ewt {
namespace {

namespace fs = std::filesystem;
using test::BareMatch;

// Builds the panel for a range of buildings, units and resource nodes, under both factions and
// both build tabs, and asks resolve_picture for the portrait and button pictures. The built-in art
// is registered in an Assets object rooted in a temporary directory, and Art must be initialised
// from it before anything is resolved.
TEST(HudPanelPictures, EveryButtonAndPortraitHasAPicture) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const fs::path root = fs::temp_directory_path() / ("ewt_panel_pictures_" + std::to_string(getpid()));
  fs::create_directories(root);
  Assets assets(root.string());
  register_builtin_assets(assets);
  Art::init(assets);
  for (const std::string faction : {"human", "goblin"}) {
    BareMatch t(3);
    t.m.players[0].faction = faction;
    std::vector<std::vector<EntityId>> selections;
    for (const char* kind : {"castle", "house", "stable", "armory", "barracks", "archery", "monastery", "tower",
                             "well", "farm", "storehouse"}) {
      // The number of selections so far serves as the index into a grid, six buildings per row and
      // six cells apart. The monastery, at index 6, starts the second row at {4, 10}.
      selections.push_back({t.building(0, kind, {4 + 6 * static_cast<int>(selections.size() % 6),
                                                 4 + 6 * static_cast<int>(selections.size() / 6)})
                                ->id});
    }
    for (const char* kind : {"pawn", "warrior", "archer", "monk", "lancer", "king", "siege", "raider"}) {
      selections.push_back({t.unit(0, kind, {30, 30})->id});
      // The same kind again for clan 1, so pictures of another clan's units are covered too.
      selections.push_back({t.unit(1, kind, {31, 30})->id});
    }
    selections.push_back({t.node("horse", {35, 35})->id});
    selections.push_back({t.node("gold", {36, 35})->id});
    for (const std::string tab : {"village", "army"}) {
      for (const auto& ids : selections) {
        SelectionView v;
        v.selected = ids;
        v.build_tab = tab;
        const PanelContent c = build_panel(t.m, v);
        SCOPED_TRACE(faction + " " + c.name);
        EXPECT_NE(resolve_picture(c.portrait), nullptr) << static_cast<int>(c.portrait.kind) << " " << c.portrait.path
                                                        << c.portrait.what;
        for (const PanelButton& b : c.buttons) {
          // Kind::None marks a button without a picture, so there is nothing to resolve.
          if (b.picture.kind == PanelPicture::Kind::None) continue;
          EXPECT_NE(resolve_picture(b.picture), nullptr) << b.caption << " " << b.picture.path << b.picture.what;
        }
      }
    }
  }
  EXPECT_NE(resolve_picture(PanelPicture::of(PanelPicture::Kind::HornIcon)), nullptr);
  // A kind no table knows gives no picture, and no crash.
  PanelPicture odd = PanelPicture::of(PanelPicture::Kind::Building);
  odd.what = "dragon_lair";
  EXPECT_EQ(resolve_picture(odd), nullptr);
  std::error_code ec;
  // The error_code overload reports failure without throwing, so a failed cleanup does not fail
  // the test.
  fs::remove_all(root, ec);
}

}  // namespace
}  // namespace ewt
