/*
 * Builds one catalogue of sheet makers on first use and draws a picture from it each time a path
 * is asked for. Each maker pairs a picture's description with the function that draws it, and the
 * catalogue keeps those descriptions in a parallel list plus an index from path to position. The
 * unit sheets go through make_sheet, which calls back once per frame to paint a small figure and
 * then enlarges it into its cell. The pose helpers supply the shared idle and run movement, which
 * each unit then adjusts.
 */
#include "world/stand_in/stand_in_units.h"

#include <map>

#include "platform/assets.h"
#include "world/stand_in/stand_in_units_parts.h"

namespace ewt {

namespace stand_in {

TeamShades skin_shades() { return {SKIN, mix(SKIN, WHITE, 90), SKIN_LO}; }
TeamShades goblin_skin_shades() { return {GOBLIN_SKIN, mix(GOBLIN_SKIN, GOLD_HI, 90), GOBLIN_SKIN_LO}; }
TeamShades leather_shades() { return {WOOD_LO, WOOD, mix(WOOD_LO, OUTLINE, 110)}; }
TeamShades boot_shades() { return {mix(WOOD_LO, OUTLINE, 120), WOOD_LO, OUTLINE}; }
TeamShades hair_shades() { return {WOOD_LO, WOOD, mix(WOOD_LO, OUTLINE, 128)}; }
TeamShades steel_shades() { return {STEEL, mix(STEEL, WHITE, 128), STEEL_LO}; }
TeamShades wood_shades() { return {WOOD, WOOD_HI, WOOD_LO}; }
TeamShades cloth_red_shades() { return {ROOF, ROOF_HI, ROOF_LO}; }

StandInPicture sheet_pic(const std::string& path, int fw, int fh, std::vector<int> rows, int feet,
                         const std::string& group, bool fixed) {
  StandInPicture p;
  p.path = path;
  p.frame_w = fw;
  p.frame_h = fh;
  p.rows = std::move(rows);
  p.feet = feet;
  p.group = group;
  p.fixed_counts = fixed;
  p.unit = feet >= 0;
  return p;
}

Pose holding(Pose p, int arm, int item_deg) {
  p.arm = arm;
  p.item_deg = item_deg;
  return p;
}

// The second half of the cycle is the breath: with six frames, 0 to 2 give arm 18 and back_arm
// -14, while 3 to 5 give 22 and -18.
Pose idle_pose(int i, int n) {
  Pose p;
  const int breath = (i >= (n + 1) / 2) ? 1 : 0;
  p.bob = breath;
  p.arm = 18 + breath * 4;
  p.back_arm = -14 - breath * 4;
  p.cape_sway = breath;
  p.flame = i;
  return p;
}

// One stride spans the whole row. The arms swing against each other and against the step: a
// quarter of the way through, step is 4, arm -10 and back_arm 25.
Pose run_pose(int i, int n) {
  Pose p;
  const int ph = 360 * i / std::max(1, n);
  const int s = isin(ph), c = icos(ph);
  p.step = scaled(4, s, 1024);
  p.lift_front = c > 300 ? 2 : 0;
  p.lift_back = c < -300 ? 2 : 0;
  p.bob = (s > 600 || s < -600) ? 0 : -1;
  p.lean = 1;
  p.arm = 25 - scaled(35, s, 1024);
  p.back_arm = -10 + scaled(35, s, 1024);
  p.cape_sway = 2 + (p.bob == 0 ? 1 : 0);
  p.flame = i;
  return p;
}

Image make_sheet(const StandInPicture& pic, const SheetStyle& st, const FrameFn& fn) {
  int cols = 0;
  for (int c : pic.rows) cols = std::max(cols, c);
  const int fw = pic.frame_w, fh = pic.frame_h;
  Image sheet(fw * cols, fh * static_cast<int>(pic.rows.size()));
  const int k = std::max(1, st.k);
  const int feet = pic.feet >= 0 ? pic.feet : fh / 2;
  const int fy = feet / k;
  // Shifts the enlarged layer so that the last pixel row of small row fy lands exactly on feet.
  // With k 2 and feet 132, fy is 66 and dy is -1, so row 66 covers rows 131 and 132.
  const int dy = feet - fy * k - (k - 1);
  const int lw = (fw + k - 1) / k, lh = (fh - dy + k - 1) / k;
  const int dx = (fw - lw * k) / 2;
  const int ox = lw / 2;
  for (int r = 0; r < static_cast<int>(pic.rows.size()); ++r) {
    const int n = pic.rows[static_cast<size_t>(r)];
    for (int i = 0; i < n; ++i) {
      Image fig(lw, lh), over(lw, lh), layer(lw, lh);
      fn(fig, over, ox, fy + 1, r, i, n);
      // Outlining comes before the layers are joined, so neither the shadow nor the effects in
      // over gain an outline.
      if (st.outlined) outline(fig);
      if (st.shadow_rx > 0) ground_shadow(layer, ox + 1, fy, st.shadow_rx, st.shadow_ry);
      layer.blit(fig, 0, 0, lw, lh, 0, 0, true);
      layer.blit(over, 0, 0, lw, lh, 0, 0, true);
      Image frame(fw, fh);
      blit_scaled(frame, layer, dx, dy, k);
      sheet.blit(frame, 0, 0, fw, fh, i * fw, r * fh, false);
    }
  }
  return sheet;
}

}  // namespace stand_in

namespace {

struct Catalogue {
  std::vector<stand_in::SheetMaker> makers;
  std::vector<StandInPicture> pictures;
  std::map<std::string, size_t, std::less<>> index;
};

const Catalogue& catalogue() {
  static const Catalogue cat = [] {
    Catalogue c;
    stand_in::add_human_units(c.makers);
    stand_in::add_goblin_units(c.makers);
    stand_in::add_effects(c.makers);
    stand_in::add_portraits(c.makers);
    for (size_t i = 0; i < c.makers.size(); ++i) {
      c.pictures.push_back(c.makers[i].pic);
      // emplace keeps the first maker for a repeated path, though pictures would still list both.
      c.index.emplace(c.makers[i].pic.path, i);
    }
    return c;
  }();
  return cat;
}

}  // namespace

const std::vector<StandInPicture>& stand_in_unit_pictures() { return catalogue().pictures; }

Image make_stand_in_unit_picture(std::string_view path) {
  const Catalogue& c = catalogue();
  const auto it = c.index.find(Assets::normal(path));
  if (it == c.index.end()) return Image();
  const stand_in::SheetMaker& m = c.makers[it->second];
  return m.make(m.pic);
}

void register_stand_in_units(Assets& assets) {
  for (const StandInPicture& p : stand_in_unit_pictures()) {
    const std::string path = p.path;
    // The lambda holds its own copy of the path because it runs later, when the picture is
    // requested.
    assets.register_image_generator(path, [path] { return make_stand_in_unit_picture(path); });
  }
}

}  // namespace ewt
