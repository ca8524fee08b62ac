// art_sheets: writes every picture the sprite factory hands out as PNG contact
// sheets, grouped by kind in sub-folders of the output folder, for review.
//
//   art_sheets <output folder> [--assets <assets folder>]
//
// An animation set becomes one sheet: one row per animation, its frames left
// to right on a grey ground (so transparent margins show). Single pictures of
// a group (buildings of one colour, portraits, icons, drawn pictures) share
// one sheet. index.txt lists every sheet and what it holds, and every picture
// that was missing. Needs no display. Exit status 2 with a message for bad
// arguments, 1 when a sheet cannot be written.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/console.h"
#include "platform/assets.h"
#include "platform/image.h"
#include "sim/defs.h"
#include "world/art.h"
#include "world/stand_in/stand_in_units.h"
#include "world/stand_in/stand_in_world.h"

namespace ewt {
namespace {

namespace fs = std::filesystem;

// Painted under each picture, so the transparent margin of a frame shows as this lighter grey
// against the darker GAP between cells.
constexpr Color GROUND = Color::rgba(58, 62, 70);
constexpr Color GAP = Color::rgba(30, 32, 36);
// Pixels around and between the cells, on the outer border as well, so n cells of width c take PAD
// + n * (c + PAD).
constexpr int PAD = 4;
// Each name is used twice: passed to Art to pick the artwork, and put into sheet or folder names
// such as units_blue.
const char* const COLORS[] = {"blue", "red", "yellow", "purple", "black"};

// Collects the results of a run. set() and pictures() lay out one sheet each and hand it to
// write(), which saves it and adds its index line; absent art goes into missing_ instead. Both
// lists stay in memory until finish(), so that call comes last.
class SheetWriter {
 public:
  explicit SheetWriter(fs::path out) : out_(std::move(out)) {}

  // Draws one sheet for an animation set, a row per animation. An absent or empty set is noted as
  // missing and still returns true, because false is kept for a sheet that could not be saved.
  bool set(const std::string& group, const std::string& name, const SpriteSet& set) {
    if (!set || set->animations().empty()) {
      missing_.push_back(group + "/" + name + " (no animations)");
      return true;
    }
    // One cell size serves the whole sheet: the widest and the tallest frame of any animation.
    // Starting at 1 keeps the sheet's size positive even when the animations hold no frames.
    int cell_w = 1, cell_h = 1, cols = 1;
    for (const SpriteAnimation& a : set->animations()) {
      cols = std::max(cols, static_cast<int>(a.frames.size()));
      for (const SpriteFrame& f : a.frames) {
        cell_w = std::max(cell_w, static_cast<int>(f.rect.w));
        cell_h = std::max(cell_h, static_cast<int>(f.rect.h));
      }
    }
    const int rows = static_cast<int>(set->animations().size());
    // Two animations of 6 and 4 frames, the largest 192x192, give 4 + 6 * 196 = 1180 by 4 + 2 *
    // 196 = 396 pixels. The shorter row ends in plain background.
    Image sheet(PAD + cols * (cell_w + PAD), PAD + rows * (cell_h + PAD), GAP);
    std::string about;
    for (int r = 0; r < rows; ++r) {
      const SpriteAnimation& a = set->animations()[static_cast<size_t>(r)];
      // Gives text like " run(6 @10)", or " die(7 @12 once)" for an animation that does not loop.
      // The cast drops any fraction of the frame rate.
      about += " " + a.name + "(" + std::to_string(a.frames.size()) + " @" + std::to_string(static_cast<int>(a.fps)) +
               (a.loop ? "" : " once") + ")";
      for (size_t i = 0; i < a.frames.size(); ++i) {
        const int x = PAD + static_cast<int>(i) * (cell_w + PAD), y = PAD + r * (cell_h + PAD);
        // The whole cell is filled before the frame goes on top at its upper left corner. A
        // smaller frame leaves ground to its right and below, and a frame without an image leaves
        // an empty cell.
        sheet.fill_rect(x, y, cell_w, cell_h, GROUND);
        const SpriteFrame& f = a.frames[i];
        if (f.image)
          sheet.blit(*f.image, static_cast<int>(f.rect.x), static_cast<int>(f.rect.y), static_cast<int>(f.rect.w),
                     static_cast<int>(f.rect.h), x, y, true);
      }
    }
    return write(group, name, sheet, about);
  }

  // Pictures side by side in one row; nullptr entries are noted as missing.
  bool pictures(const std::string& group, const std::string& name,
                const std::vector<std::pair<std::string, Picture>>& pics) {
    // First pass: measure the row and build its index text. Each picture keeps its own width, and
    // the tallest one sets the height.
    int w = PAD, h = 1;
    std::string about;
    for (const auto& [label, p] : pics) {
      if (!p) {
        missing_.push_back(group + "/" + name + ": " + label);
        continue;
      }
      w += p->width() + PAD;
      h = std::max(h, p->height());
      about += " " + label + "(" + std::to_string(p->width()) + "x" + std::to_string(p->height()) + ")";
    }
    // The width has not grown, so no picture was present. No sheet is made, and this is not a
    // failure; the absent labels are already noted.
    if (w == PAD) return true;
    // Pictures of 64x64 and 32x48 give a width of 4 + 68 + 36 = 108 and a height of 64 + 8 = 72.
    Image sheet(w, h + 2 * PAD, GAP);
    int x = PAD;
    // This pass has to skip the same entries as the measuring pass, or the pictures would no
    // longer fit the computed width.
    for (const auto& [label, p] : pics) {
      if (!p) continue;
      sheet.fill_rect(x, PAD, p->width(), p->height(), GROUND);
      sheet.blit(*p, 0, 0, p->width(), p->height(), x, PAD, true);
      x += p->width() + PAD;
    }
    return write(group, name, sheet, about);
  }

  // Writes index.txt, replacing an earlier one: the saved sheets first, then the missing art, each
  // in the order it was met. Returns false when the file cannot be opened.
  bool finish() {
    std::FILE* f = std::fopen((out_ / "index.txt").string().c_str(), "w");
    if (!f) return false;
    for (const std::string& line : index_) std::fprintf(f, "%s\n", line.c_str());
    for (const std::string& m : missing_) std::fprintf(f, "missing: %s\n", m.c_str());
    std::fclose(f);
    std::printf("art_sheets: %zu sheets, %zu missing, in %s\n", index_.size(), missing_.size(), out_.string().c_str());
    return true;
  }

 private:
  // Saves a sheet as <group>/<name>.png, making the group folder on first use. If the folder
  // cannot be made, the save fails and its reason is printed.
  bool write(const std::string& group, const std::string& name, const Image& sheet, const std::string& about) {
    std::error_code ec;
    fs::create_directories(out_ / group, ec);
    const fs::path file = out_ / group / (name + ".png");
    std::string why;
    if (!sheet.save_png(file.string(), why)) {
      std::fprintf(stderr, "art_sheets: cannot write %s: %s\n", file.string().c_str(), why.c_str());
      return false;
    }
    // Reached only after a successful save, so the index names no sheet that failed. The text in
    // about brings its own leading space after the colon.
    index_.push_back(group + "/" + name + ".png:" + about);
    return true;
  }

  fs::path out_;
  std::vector<std::string> index_;
  std::vector<std::string> missing_;
};

// Returns the exit status, so main can print the message and leave in one statement.
int usage(const char* why) {
  std::fprintf(stderr, "art_sheets: %s\nusage: art_sheets <output folder> [--assets <assets folder>]\n", why);
  return 2;
}

// Asks Art for each group in turn. The &= always runs its right side, so one failed sheet does not
// stop the later ones; ok && w.set(...) would skip them.
bool write_all(SheetWriter& w) {
  bool ok = true;
  std::vector<std::string> kinds;
  // Takes each kind that has a folder. Only the last kind added is compared, so the rows of one
  // kind must stand together in the table to give a single entry.
  for (const Art::UnitAnim& a : Art::unit_anims())
    if (a.folder.size() && (kinds.empty() || kinds.back() != a.kind)) kinds.emplace_back(a.kind);
  for (const char* c : COLORS) {
    for (const std::string& k : kinds) ok &= w.set(std::string("units_") + c, k, Art::unit_frames(k, c));
    ok &= w.set(std::string("units_") + c, "mounted_lancer", Art::mounted_lancer_frames(c, "human"));
    ok &= w.set("horses", std::string("horse_") + c, Art::horse_frames(c));
  }
  ok &= w.set("horses", "horse_default", Art::horse_frames(""));
  for (int coat = 0; coat < 3; ++coat)
    ok &= w.set("horses", "wild_" + std::string(Art::WILD_COAT_NAMES[static_cast<size_t>(coat)]),
                Art::wild_horse_frames(coat));
  // Clan sheets are recoloured from the blue frames, one folder per clan number.
  for (const ClanRecolor& m : Defs::CLAN_RECOLOR)
    for (const std::string& k : kinds)
      ok &= w.set("units_clan" + std::to_string(m.clan), k, Art::recolored(Art::unit_frames(k, "blue"), m.clan));
  ok &= w.set("goblins", "aren", Art::unit_frames("aren", ""));
  ok &= w.set("goblins", "goblin_torch", Art::unit_frames("goblin_torch", ""));
  ok &= w.set("goblins", "goblin_tnt", Art::unit_frames("goblin_tnt", ""));
  for (const Art::GoblinUnit& g : Art::GOBLIN_UNITS)
    ok &= w.set("goblins", "goblin_" + std::string(g.kind), Art::unit_frames(g.kind, "red", "goblin"));
  ok &= w.set("goblins", "pig_rider", Art::mounted_lancer_frames("red", "goblin"));
  ok &= w.set("goblins", "pig", Art::pig_frames());

  for (const char* c : COLORS) {
    std::vector<std::pair<std::string, Picture>> pics;
    for (const BuildingDef& b : Defs::BUILDINGS) {
      // An absent building is still added, so pictures() reports it. A construction site is added
      // only when it exists, so a building without one is not listed as missing.
      pics.emplace_back(b.kind, Art::faction_building(b.kind, b.sprite, c, "human").picture);
      if (Picture site = Art::construction_texture(b.sprite)) pics.emplace_back(b.kind + "_site", site);
    }
    ok &= w.pictures("buildings", c, pics);
  }
  std::vector<std::pair<std::string, Picture>> goblin;
  for (const Art::GoblinBuilding& g : Art::GOBLIN_BUILDINGS)
    goblin.emplace_back(std::string(g.kind), Art::faction_building(g.kind, g.kind, "red", "goblin").picture);
  ok &= w.pictures("buildings", "goblin", goblin);
  std::vector<std::pair<std::string, Picture>> fields;
  for (const char* f : {"human", "goblin"})
    for (int s = 1; s <= 4; ++s) fields.emplace_back(std::string(f) + std::to_string(s), Art::farm_stage(f, s));
  ok &= w.pictures("buildings", "farm_stages", fields);

  ok &= w.pictures("drawn", "pictures",
                   {{"wall", Art::wall_texture()},
                    {"well", Art::well_texture()},
                    {"goblin_well", Art::goblin_well_texture()},
                    {"field", Art::field_texture()},
                    {"stable", Art::stable_texture()},
                    {"pig_pen", Art::pig_pen_texture()}});
  ok &= w.pictures("drawn", "icons",
                   {{"water", Art::water_icon()}, {"horn", Art::horn_icon()}, {"mend", Art::mend_icon()}});

  std::vector<std::pair<std::string, Picture>> avatars, small, icons, goblin_faces;
  for (int n = 1; n <= 25; ++n) {
    avatars.emplace_back(std::to_string(n), Art::avatar(n));
    small.emplace_back(std::to_string(n), Art::small_avatar(n));
  }
  for (int n = 1; n <= 11; ++n) icons.emplace_back(std::to_string(n), Art::icon(n));
  // Kinds with no portrait path are left out here; a kind that has a path but yields no picture is
  // reported as missing.
  for (const Art::GoblinUnit& g : Art::GOBLIN_UNITS)
    if (!Art::goblin_avatar_path(g.kind).empty()) goblin_faces.emplace_back(std::string(g.kind), Art::goblin_avatar(g.kind));
  ok &= w.pictures("portraits", "avatars", avatars);
  ok &= w.pictures("portraits", "small_avatars", small);
  ok &= w.pictures("portraits", "goblin_avatars", goblin_faces);
  ok &= w.pictures("icons", "icons", icons);
  return ok;
}

}  // namespace
}  // namespace ewt

int main(int argc, char** argv) {
  using namespace ewt;
  // The folder alone, or the folder followed by --assets and its value; the option cannot come
  // first.
  if (argc != 2 && argc != 4) return usage("wrong number of arguments");
  std::string assets_dir = EWT_ASSETS_DIR;
  if (argc == 4) {
    if (std::string_view(argv[2]) != "--assets") return usage("unknown option");
    assets_dir = argv[3];
  }
  const fs::path out = argv[1];
  if (out.empty()) return usage("the output folder is empty");
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec || !fs::is_directory(out, ec)) return usage("cannot make the output folder");

  Assets assets(assets_dir);
  register_stand_in_units(assets);
  register_stand_in_world(assets);
  // Warnings are counted and summed up, not printed one by one.
  int warnings = 0;
  // Both sinks add to one counter and are set before Art::init, so warnings raised while it runs
  // are counted too.
  assets.set_warning_sink([&](const std::string&) { ++warnings; });
  Console::set_sink([&](const std::string&) { ++warnings; });
  Art::init(assets);
  SheetWriter writer(out);
  const bool ok = write_all(writer);
  // The console's sink refers to the local counter, so it is removed before main ends.
  Console::set_sink(nullptr);
  if (warnings > 0) std::printf("art_sheets: %d warnings about missing or bad art (see index.txt)\n", warnings);
  // The index is written even when some sheets failed, so it still lists those that were saved.
  if (!writer.finish()) {
    std::fprintf(stderr, "art_sheets: cannot write the index\n");
    return 1;
  }
  // Missing art alone leaves the status at 0.
  return ok ? 0 : 1;
}
