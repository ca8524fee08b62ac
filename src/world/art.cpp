/*
 * Answers each request for art by looking up a string key in a process-wide state object and
 * building the entry on a miss. Unit, horse and pig requests run a builder that slices sheets into
 * named animations, while building and icon requests load a stored picture or compose a drawn one.
 * Recoloured sets and opaque rectangles have caches of their own, keyed by source address and by
 * image content. Loading goes through the assets facade that init() binds, so init() has to run
 * before the first request; calling it again empties the caches.
 */
#include "world/art.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "core/console.h"
#include "core/format.h"
#include "platform/assets.h"
#include "platform/recolor.h"
#include "world/drawn_pictures.h"

namespace ewt {

namespace {

// The three values after the frame rate are loop, row and count. For example the goblin_torch run
// takes 6 frames of 192 pixels from row 1 of the torch sheet, while a count of -1 leaves the
// number to the sheet's width. The folder need not match the kind: raider reads from berserker and
// siege from catapult.
constexpr Art::UnitAnim UNIT_ANIMS[] = {
    {"pawn", "pawn", "idle", "pawn_idle", 192, 10, true, 0, -1},
    {"pawn", "pawn", "run", "pawn_run", 192, 12, true, 0, -1},
    {"pawn", "pawn", "run_wood", "pawn_run_wood", 192, 12, true, 0, -1},
    {"pawn", "pawn", "idle_wood", "pawn_idle_wood", 192, 10, true, 0, -1},
    {"pawn", "pawn", "run_gold", "pawn_run_gold", 192, 12, true, 0, -1},
    {"pawn", "pawn", "idle_gold", "pawn_idle_gold", 192, 10, true, 0, -1},
    {"pawn", "pawn", "run_meat", "pawn_run_meat", 192, 12, true, 0, -1},
    {"pawn", "pawn", "idle_meat", "pawn_idle_meat", 192, 10, true, 0, -1},
    {"pawn", "pawn", "work_axe", "pawn_interact_axe", 192, 10, true, 0, -1},
    {"pawn", "pawn", "work_pickaxe", "pawn_interact_pickaxe", 192, 10, true, 0, -1},
    {"pawn", "pawn", "work_knife", "pawn_interact_knife", 192, 10, true, 0, -1},
    {"pawn", "pawn", "work_hammer", "pawn_interact_hammer", 192, 10, true, 0, -1},
    {"pawn", "pawn", "attack", "pawn_interact_knife", 192, 10, true, 0, -1},
    {"raider", "berserker", "idle", "berserker_idle", 192, 10, true, 0, -1},
    {"raider", "berserker", "run", "berserker_run", 192, 12, true, 0, -1},
    {"raider", "berserker", "attack", "berserker_attack", 192, 14, false, 0, -1},
    {"siege", "catapult", "idle", "catapult_idle", 256, 4, true, 0, -1},
    {"siege", "catapult", "run", "catapult_run", 256, 8, true, 0, -1},
    {"siege", "catapult", "attack", "catapult_attack", 256, 12, false, 0, -1},
    {"king", "king", "idle", "king_idle", 192, 10, true, 0, -1},
    {"king", "king", "run", "king_run", 192, 12, true, 0, -1},
    {"king", "king", "attack", "king_attack", 192, 12, false, 0, -1},
    {"warrior", "warrior", "idle", "warrior_idle", 192, 10, true, 0, -1},
    {"warrior", "warrior", "run", "warrior_run", 192, 12, true, 0, -1},
    {"warrior", "warrior", "attack", "warrior_attack1", 192, 10, false, 0, -1},
    {"warrior", "warrior", "attack2", "warrior_attack2", 192, 10, false, 0, -1},
    {"warrior", "warrior", "guard", "warrior_guard", 192, 10, false, 0, -1},
    {"archer", "archer", "idle", "archer_idle", 192, 10, true, 0, -1},
    {"archer", "archer", "run", "archer_run", 192, 10, true, 0, -1},
    {"archer", "archer", "attack", "archer_shoot", 192, 12, false, 0, -1},
    {"monk", "monk", "idle", "idle", 192, 10, true, 0, -1},
    {"monk", "monk", "run", "run", 192, 10, true, 0, -1},
    {"monk", "monk", "attack", "heal", 192, 14, false, 0, -1},
    {"lancer", "lancer", "idle", "lancer_idle", 320, 12, true, 0, -1},
    {"lancer", "lancer", "run", "lancer_run", 320, 12, true, 0, -1},
    {"lancer", "lancer", "attack", "lancer_right_attack", 320, 10, false, 0, -1},
    {"goblin_torch", "", "idle", Art::TORCH_SHEET, 192, 10, true, 0, 7},
    {"goblin_torch", "", "run", Art::TORCH_SHEET, 192, 12, true, 1, 6},
    {"goblin_torch", "", "attack", Art::TORCH_SHEET, 192, 12, false, 2, 6},
    {"goblin_tnt", "", "idle", Art::TNT_SHEET, 192, 10, true, 0, 6},
    {"goblin_tnt", "", "run", Art::TNT_SHEET, 192, 12, true, 1, 6},
    {"goblin_tnt", "", "attack", Art::TNT_SHEET, 192, 12, false, 2, 7},
};

// Suffixes of the pawn's run_ and idle_ animations. They must match the names in the table above,
// so that a goblin pawn answers to the same animation names as a human one.
constexpr std::string_view LOADS[] = {"wood", "gold", "meat"};
// Suffixes of the pawn's work_ animations, matched to the table in the same way.
constexpr std::string_view TOOLS[] = {"axe", "pickaxe", "knife", "hammer"};

using OpaqueKey = std::tuple<uint64_t, int, int, int, int>;

// The maps compare with std::less<>, so string keys can be looked up without making a temporary
// string first.
struct ArtState {
  Assets* assets = nullptr;
  // A set is stored even when none of its sheets were found, so the search for them is not
  // repeated.
  std::map<std::string, SpriteSet, std::less<>> sets;
  // Null results are stored as well: a picture that failed to load stays null until init() clears
  // the map.
  std::map<std::string, Picture, std::less<>> pictures;
  // (source set, clan) -> the source (kept alive so its address stays
  // unique) and its recoloured copy.
  std::map<std::pair<const SpriteFrames*, int>, std::pair<SpriteSet, SpriteSet>> recolored_sets;
  // Keyed by the image's generation number and the frame's x, y, width and height in whole pixels,
  // so frames cut from one sheet have separate entries.
  std::map<OpaqueKey, Rect> opaque;
  // Paths already reported while the current set is built.
  std::set<std::string, std::less<>> warned_in_set;
};

// A function-local static is constructed on the first call, so the caches do not depend on the
// order in which other globals are initialised.
ArtState& state() {
  static ArtState s;
  return s;
}

// Joins two views, which have no operator+ of their own in this form. Longer names are made by
// nesting calls.
std::string cat(std::string_view a, std::string_view b) {
  std::string s(a);
  s += b;
  return s;
}

// The views are copied into strings because %s needs a terminating zero, which a view does not
// promise. Colour "blue" and folder "pawn" give assets/sprites/units/blue/pawn/.
std::string unit_dir(std::string_view color, std::string_view folder) {
  return strf(Art::UNIT_DIR, std::string(color).c_str(), std::string(folder).c_str());
}

// The insert fails for a path already reported in this build. A goblin pawn without its attack
// sheet asks for it five times, once for the attack and once per tool, and logs one line.
void warn_missing(std::string_view path) {
  ArtState& st = state();
  if (!st.warned_in_set.insert(std::string(path)).second) return;
  Console::warn("missing art %s", std::string(path).c_str());
}

bool is_goblin(std::string_view faction) { return faction == "goblin"; }

}  // namespace

// --- binding --------------------------------------------------------------------

void Art::init(Assets& assets) {
  ArtState& st = state();
  // Held by address and not owned: the facade must outlive the requests made through it.
  st.assets = &assets;
  st.sets.clear();
  st.pictures.clear();
  st.recolored_sets.clear();
  st.opaque.clear();
}

Assets* Art::assets() { return state().assets; }

// The opaque rectangles are not counted.
size_t Art::cache_size() {
  const ArtState& st = state();
  return st.sets.size() + st.pictures.size() + st.recolored_sets.size();
}

std::span<const Art::UnitAnim> Art::unit_anims() { return UNIT_ANIMS; }

// Not cached at this level: each call goes to the facade again unless the caller wraps it in
// cached_picture.
Picture Art::load(std::string_view path) {
  Assets* a = state().assets;
  return a ? a->load_image(path) : nullptr;
}

Picture Art::load_optional(std::string_view path) {
  Assets* a = state().assets;
  // Testing for existence first keeps a missing optional file from reaching load_image and its
  // warning.
  if (!a || !a->exists(path)) return nullptr;
  return a->load_image(path);
}

// The builder may itself ask for another cached picture, since the map is not touched while it
// runs. The goblin stable does so: its entry gob_b:stable is built from the entry pig_pen, and
// both keys then hold the same picture.
Picture Art::cached_picture(const std::string& key, const std::function<Picture()>& make) {
  ArtState& st = state();
  if (auto it = st.pictures.find(key); it != st.pictures.end()) return it->second;
  Picture p = make();
  st.pictures.emplace(key, p);
  return p;
}

// The builder runs at once and is not kept, which is why callers may capture their arguments by
// reference. It must not request another cached set: the inner build would clear the list of
// reported paths that the outer one is still using.
SpriteSet Art::cached_set(const std::string& key, const std::function<SpriteFrames()>& make) {
  ArtState& st = state();
  if (auto it = st.sets.find(key); it != st.sets.end()) return it->second;
  st.warned_in_set.clear();
  auto set = std::make_shared<const SpriteFrames>(make());
  st.warned_in_set.clear();
  st.sets.emplace(key, set);
  return set;
}

// --- slicing ----------------------------------------------------------------------

bool Art::_add(SpriteFrames& set, std::string_view name, std::string_view path, int size, double fps, bool loop,
               int row, int count, int height) {
  Picture sheet = load_optional(path);
  // Without a height the frames are square.
  const int h = height > 0 ? height : size;
  // Whole frames only: a sheet 1930 pixels wide at size 192 gives 10, and the last 10 pixels are
  // ignored. The test on size also prevents a division by zero.
  const int n = count < 0 ? (sheet && size > 0 ? sheet->width() / size : 0) : count;
  // A sheet too small for one frame (or the row asked for) counts as missing.
  if (!sheet || n <= 0 || !set.add_strip(name, sheet, size, h, fps, loop, row, n)) {
    warn_missing(path);
    return false;
  }
  return true;
}

SpriteSet Art::strip(std::string_view path, int size, double fps, bool loop, int row, int count, int height) {
  // A call with the default row and count at size 192 ends its key in :192:0:-1.
  const std::string key = strf("strip|%s:%d:%d:%d", std::string(path).c_str(), size, row, count);
  return cached_set(key, [&] {
    SpriteFrames set;
    _add(set, "default", path, size, fps, loop, row, count, height);
    return set;
  });
}

// --- units --------------------------------------------------------------------------

const Art::GoblinUnit* Art::goblin_unit(std::string_view kind) {
  // The pointer returned refers to a constant table, so it stays valid for the whole run and must
  // not be freed.
  for (const GoblinUnit& g : GOBLIN_UNITS)
    if (g.kind == kind) return &g;
  return nullptr;
}

const Art::GoblinBuilding* Art::goblin_building(std::string_view kind) {
  for (const GoblinBuilding& g : GOBLIN_BUILDINGS)
    if (g.kind == kind) return &g;
  return nullptr;
}

double Art::goblin_offset(std::string_view kind) {
  const GoblinUnit* g = goblin_unit(kind);
  return g ? g->offset : 0.0;
}

SpriteSet Art::unit_frames(std::string_view kind, std::string_view color, std::string_view faction) {
  // Goblin units ignore the colour. A kind outside the goblin table, such as goblin_torch, goes on
  // to the general table even for that faction.
  if (is_goblin(faction) && goblin_unit(kind)) return goblin_unit_frames(kind);
  std::string_view k = kind;
  std::string_view c = color;
  if (kind == "aren") {  // the campaign's hero: the warrior's set, always yellow
    k = "warrior";
    c = "yellow";
  }
  // Built after the hero's substitution, so "aren" shares the entry unit|warrior:yellow with
  // yellow warriors.
  const std::string key = cat(cat(cat("unit|", k), ":"), c);
  return cached_set(key, [&] {
    SpriteFrames set;
    for (const UnitAnim& a : UNIT_ANIMS) {
      if (a.kind != k) continue;
      // A row without a folder gives the same sheet for every colour; otherwise a blue pawn's run
      // comes from assets/sprites/units/blue/pawn/pawn_run.png.
      const std::string path = a.folder.empty() ? std::string(a.file) : cat(cat(unit_dir(c, a.folder), a.file), ".png");
      _add(set, a.name, path, a.size, a.fps, a.loop, a.row, a.count);
    }
    return set;
  });
}

// The clan's kinds differ in how their sheets are laid out: one shared sheet for siege, rows of a
// common sheet for the archer, and a file per animation for the rest.
SpriteSet Art::goblin_unit_frames(std::string_view kind) {
  const GoblinUnit* g = goblin_unit(kind);
  return cached_set(cat("goblin_clan:", kind), [&] {
    SpriteFrames set;
    if (!g) return set;
    // One sheet serves the three animations, which differ only in that the attack does not loop.
    if (kind == "siege") {
      const std::string sheet = cat(GOBLIN_DIR, "cannon.png");
      _add(set, "idle", sheet, g->frame, 4, true);
      _add(set, "run", sheet, g->frame, 4, true);
      _add(set, "attack", sheet, g->frame, 4, false);
      return set;
    }
    // Has to come before the file names are formed, because the archer's stem in the table is
    // empty.
    if (kind == "archer") {  // the dynamite goblin's rows
      for (const UnitAnim& a : UNIT_ANIMS)
        if (a.kind == "goblin_tnt") _add(set, a.name, a.file, a.size, a.fps, a.loop, a.row, a.count);
      return set;
    }
    // For the pawn this gives assets/sprites/goblin_clan/scavenger, to which _idle.png, _run.png
    // and _attack.png are added.
    const std::string stem = cat(GOBLIN_DIR, g->stem);
    const std::string idle = stem + "_idle.png", run = stem + "_run.png", attack = stem + "_attack.png";
    _add(set, "idle", idle, g->frame, 10, true);
    _add(set, "run", run, g->frame, 12, true);
    _add(set, "attack", attack, g->frame, 12, false);
    // The frame size 192 is written out here and equals the pawn's entry in GOBLIN_UNITS; the two
    // must change together.
    if (kind == "pawn") {  // goblins show no carried load
      for (std::string_view load : LOADS) {
        _add(set, cat("run_", load), run, 192, 12, true);
        _add(set, cat("idle_", load), idle, 192, 10, true);
      }
      // The tools reuse the attack sheet but loop, at 10 frames a second instead of 12, since work
      // goes on while a blow ends.
      for (std::string_view tool : TOOLS) _add(set, cat("work_", tool), attack, 192, 10, true);
    }
    return set;
  });
}

SpriteSet Art::mounted_lancer_frames(std::string_view color, std::string_view faction) {
  // The faction is part of the key because it selects different sheets and frame sizes: 256 for
  // the pig rider, 320 for the horseman.
  const std::string key = strf("mounted_lancer:%s:%s", std::string(color).c_str(), std::string(faction).c_str());
  return cached_set(key, [&] {
    SpriteFrames set;
    if (is_goblin(faction)) {
      const std::string stem = cat(GOBLIN_DIR, "pigrider_");
      _add(set, "idle", stem + "idle.png", 256, 10, true);
      _add(set, "run", stem + "run.png", 256, 12, true);
      _add(set, "attack", stem + "attack.png", 256, 12, false);
    } else {
      const std::string dir = unit_dir(color, "horseman");
      _add(set, "idle", dir + "horseman_idle.png", 320, 10, true);
      _add(set, "run", dir + "horseman_run.png", 320, 12, true);
      _add(set, "attack", dir + "horseman_attack.png", 320, 12, false);
    }
    return set;
  });
}

SpriteSet Art::pig_frames() {
  return cached_set("pig", [] {
    SpriteFrames set;
    _add(set, "idle", cat(GOBLIN_DIR, "pig_idle.png"), 192, 8, true);
    _add(set, "run", cat(GOBLIN_DIR, "pig_run.png"), 192, 12, true);
    // A pig has no front layer: one transparent frame each.
    auto blank = std::make_shared<const Image>(4, 4);
    // The names match those of a horse set, so code that asks for a front layer finds one here
    // too.
    set.add_animation("idle_front", 8, true);
    set.add_frame("idle_front", blank);
    set.add_animation("run_front", 12, true);
    set.add_frame("run_front", blank);
    return set;
  });
}

namespace {

// Every frame of a saddled horse sheet, and a front-layer copy of each.
void add_horse_sheet(SpriteFrames& set, std::string_view name, const Picture& sheet, double fps) {
  // Integer division drops a partial frame at the right edge: a sheet 1032 pixels wide gives 8
  // frames of 129.
  const int n = sheet->width() / Art::HORSE_FRAME_W;
  set.add_animation(name, fps, true);
  const std::string front = cat(name, "_front");
  set.add_animation(front, fps, true);
  for (int i = 0; i < n; ++i) {
    const Rect r(static_cast<double>(i) * Art::HORSE_FRAME_W, 0, Art::HORSE_FRAME_W, Art::HORSE_FRAME_H);
    // Body frames refer to the shared sheet by rectangle, without copying pixels.
    set.add_frame(name, sheet, r);
    // The front layer needs a copy of its own, because HORSE_GEN_FRONT is given in the coordinates
    // of a single frame. One front frame is added per body frame, so the same index fits both
    // animations.
    Image one = sheet->cut(i * Art::HORSE_FRAME_W, 0, Art::HORSE_FRAME_W, Art::HORSE_FRAME_H);
    set.add_frame(front, std::make_shared<const Image>(DrawnPictures::keep_only(one, Art::HORSE_GEN_FRONT)));
  }
}

}  // namespace

SpriteSet Art::horse_frames(std::string_view color) {
  return cached_set(cat("horse:", color), [&] {
    SpriteFrames set;
    // A colour without a blanket falls back to the blue sheet. The cache key still holds the
    // requested colour, so such a colour has its own entry.
    const std::string_view sheet_color = DrawnPictures::has_blanket(color) ? color : "blue";
    const std::string stem = cat(cat(cat(HORSE_DIR, "horse_"), sheet_color), "_");
    // The idle sheet decides between stored and drawn art. Once it is found, a missing run sheet
    // leaves the run animations out instead of mixing in drawn frames of another size.
    if (Picture idle = load_optional(stem + "idle.png")) {
      add_horse_sheet(set, "idle", idle, 6);
      if (Picture run = load_optional(stem + "run.png")) {
        add_horse_sheet(set, "run", run, 12);
      } else {
        warn_missing(stem + "run.png");
      }
      return set;
    }
    set.add_animation("run", 10, true);
    set.add_animation("run_front", 10, true);
    set.add_animation("idle", 2, true);
    set.add_animation("idle_front", 2, true);
    for (int f = 0; f < DrawnPictures::HORSE_WALK_FRAMES; ++f) {
      auto body = std::make_shared<const Image>(DrawnPictures::horse(f, true, 0, color));
      // Drawn horses use HORSE_FRONT, a different rectangle from the one for the stored sheets.
      auto front = std::make_shared<const Image>(DrawnPictures::keep_only(*body, DrawnPictures::HORSE_FRONT));
      set.add_frame("run", body);
      set.add_frame("run_front", front);
      // The first walking frame doubles as the standing pose; both animations share the same
      // image.
      if (f == 0) {
        set.add_frame("idle", body);
        set.add_frame("idle_front", front);
      }
    }
    return set;
  });
}

SpriteSet Art::wild_horse_frames(int coat) {
  // Brings any coat number, negative ones included, into 0 to 2. For -1 the remainder is -1, plus
  // 3 is 2, which selects "darkbay"; 4 gives 1, "chestnut".
  const int n = ((coat % 3) + 3) % 3;
  const std::string_view name = WILD_COAT_NAMES[static_cast<size_t>(n)];
  const std::string stem = cat(cat(cat(HORSE_DIR, "wild_"), name), "_");
  // The standing sheet alone decides, and the two outcomes use different keys. The drawn set below
  // has "run" and "idle" but no "walk".
  if (state().assets && state().assets->exists(stem + "stand.png")) {
    return cached_set(cat("wild_gen:", name), [&] {
      SpriteFrames set;
      _add(set, "idle", stem + "stand.png", WILD_FRAME_W, 3, true, 0, -1, WILD_FRAME_H);
      _add(set, "walk", stem + "walk.png", WILD_FRAME_W, 8, true, 0, -1, WILD_FRAME_H);
      _add(set, "run", stem + "run.png", WILD_FRAME_W, 12, true, 0, -1, WILD_FRAME_H);
      return set;
    });
  }
  return cached_set(strf("wild_horse_%d", n), [&] {
    SpriteFrames set;
    set.add_animation("run", 10, true);
    set.add_animation("idle", 2, true);
    for (int f = 0; f < DrawnPictures::HORSE_WALK_FRAMES; ++f) {
      auto body = std::make_shared<const Image>(DrawnPictures::horse(f, false, n));
      set.add_frame("run", body);
      if (f == 0) set.add_frame("idle", body);
    }
    return set;
  });
}

int Art::start_frame(const SpriteFrames& set, std::string_view anim, int64_t start) {
  const int64_t n = set.frame_count(anim);
  if (n <= 0) return 0;
  // In C++ the remainder of a negative number is negative or zero, hence the added n: start -1
  // with 10 frames gives 9.
  return static_cast<int>(((start % n) + n) % n);
}

// --- buildings and fields -------------------------------------------------------------

Picture Art::building_texture(std::string_view sprite, std::string_view color) {
  // These four sprites have one picture for all colours, so they are answered before a path with a
  // colour is formed.
  if (sprite == "wall") return wall_texture();
  if (sprite == "well") return well_texture();
  if (sprite == "farm") return field_texture();
  if (sprite == "stable") return stable_texture();
  // Goblin sprites lie directly under the buildings folder, without a colour folder. Taking six
  // characters of a shorter name is allowed and just gives the whole name.
  if (sprite.substr(0, 6) == "goblin") return load(strf("assets/buildings/%s.png", std::string(sprite).c_str()));
  return load(strf("assets/buildings/%s/%s.png", std::string(color).c_str(), std::string(sprite).c_str()));
}

BuildingPicture Art::faction_building(std::string_view kind, std::string_view sprite, std::string_view color,
                                      std::string_view faction) {
  // Stage 4 is the ripe field. Without that picture a farm goes on to the lookups below.
  if (sprite == "farm") {
    if (Picture p = farm_stage(faction, 4)) return {p, 1.0};
  }
  if (is_goblin(faction)) {
    if (const GoblinBuilding* g = goblin_building(kind)) {
      // Capturing the pointer is enough, since it refers to a constant table. The scale is not
      // baked into the picture but returned beside it.
      Picture p = cached_picture(cat("gob_b:", kind), [g] {
        if (g->source == "pig_pen") return pig_pen_texture();
        if (g->source == "goblin_well") return goblin_well_texture();
        Picture src = load(cat("assets/buildings/", g->source));
        // A width of 0 means the picture is used whole; a failed load is passed on as null.
        if (!src || g->frame_w <= 0) return src;
        // Animated sheets are reduced to their first frame: the castle keeps the left 192 pixels
        // at full height.
        return Picture(std::make_shared<const Image>(src->cut(0, 0, g->frame_w, src->height())));
      });
      return {p, g->scale};
    }
  }
  return {building_texture(sprite, color), 1.0};
}

std::string Art::construction_path(std::string_view sprite) {
  std::string_view base = sprite;
  // Removes one trailing 1, so numbered and plain names share a site picture: "house1" gives
  // house_construction.png, while "house3" keeps its digit.
  if (!base.empty() && base.back() == '1') base.remove_suffix(1);
  return strf("assets/buildings/%s_construction.png", std::string(base).c_str());
}

Picture Art::construction_texture(std::string_view sprite) { return load_optional(construction_path(sprite)); }

std::string Art::farm_stage_path(std::string_view faction, int stage) {
  // Stages outside the range go to the nearest end: 0 becomes 1 and 7 becomes 4.
  const int s = std::clamp(stage, 1, 4);
  return strf("assets/buildings/%s/paddy_%d.png", is_goblin(faction) ? "bog" : "paddy", s);
}

Picture Art::farm_stage(std::string_view faction, int stage) { return load_optional(farm_stage_path(faction, stage)); }

int Art::field_stage(bool complete, double growth, bool ripe) {
  // The order of the tests matters: an unfinished field shows stage 1 even if it is marked ripe.
  // The limits are exclusive, so a growth of exactly 0.6 is still stage 2.
  if (!complete) return 1;
  if (ripe) return 4;
  if (growth > 0.6) return 3;
  if (growth > 0.2) return 2;
  return 1;
}

// --- drawn pictures -----------------------------------------------------------------------

namespace {

// Moves the image into shared ownership, which avoids copying its pixels.
Picture share(Image img) { return std::make_shared<const Image>(std::move(img)); }

}  // namespace

Picture Art::wall_texture() {
  return cached_picture("wall", [] {
    Picture sheet = load(TILEMAP);
    return share(DrawnPictures::wall(sheet.get()));
  });
}

Picture Art::well_texture() {
  return cached_picture("well", [] {
    // A stored picture takes precedence over the drawn one. The choice is cached, so a file added
    // later is not noticed until init() runs again.
    if (Picture stored = load_optional(cat(WELL_DIR, "human_well.png"))) return stored;
    return share(DrawnPictures::human_well());
  });
}

Picture Art::goblin_well_texture() {
  return cached_picture("goblin_well", [] {
    if (Picture stored = load_optional(cat(WELL_DIR, "goblin_well.png"))) return stored;
    return share(DrawnPictures::goblin_well());
  });
}

Picture Art::field_texture() {
  return cached_picture("field", [] { return share(DrawnPictures::field()); });
}

Picture Art::stable_texture() {
  return cached_picture("stable", [] {
    // Composed from the blue house and the blue horse for every owner, as the cache key has no
    // colour.
    Picture barn = load("assets/buildings/blue/house3.png");
    Picture horse = load_optional(cat(HORSE_DIR, "horse_blue_idle.png"));
    return share(DrawnPictures::stable(barn.get(), horse.get()));
  });
}

Picture Art::pig_pen_texture() {
  return cached_picture("pig_pen", [] {
    Picture hut = load("assets/buildings/goblin_house.png");
    Picture fence = load("assets/buildings/goblin_clan/fence.png");
    Picture pig = load(cat(GOBLIN_DIR, "pig_idle.png"));
    return share(DrawnPictures::pig_pen(hut.get(), fence.get(), pig.get()));
  });
}

Picture Art::water_icon() {
  return cached_picture("water_icon", [] { return share(DrawnPictures::water_icon()); });
}

Picture Art::horn_icon() {
  return cached_picture("horn_icon", [] { return share(DrawnPictures::horn_icon()); });
}

Picture Art::mend_icon() {
  return cached_picture("mend_icon", [] { return share(DrawnPictures::mend_icon()); });
}

// --- portraits and icons ---------------------------------------------------------------------

Picture Art::avatar(int n) { return load(strf("assets/ui/human_avatars/Avatars_%02d.png", n)); }

Picture Art::small_avatar(int n) {
  // Unlike the full-size portrait, the reduced copy is cached here, so the resize is done once per
  // number.
  return cached_picture(strf("avatar_s%d", n), [n] {
    Picture big = avatar(n);
    return big ? share(big->resized(48, 48, true)) : nullptr;
  });
}

Picture Art::icon(int n) { return load(strf("assets/ui/icons/Icon_%02d.png", n)); }

// An empty string means that the kind has no portrait. For siege the path is that of the unit's
// sprite sheet, not of a finished portrait.
std::string Art::goblin_avatar_path(std::string_view kind) {
  if (kind == "siege") return cat(GOBLIN_DIR, "cannon.png");
  for (const GoblinAvatar& a : GOBLIN_AVATARS)
    if (a.kind == kind) return cat(cat(GOBLIN_DIR, a.name), "_avatar.png");
  return {};
}

Picture Art::goblin_avatar(std::string_view kind) {
  const std::string path = goblin_avatar_path(kind);
  if (path.empty()) return nullptr;
  if (kind == "siege") {
    // The cannon has no portrait of its own: its sheet's first frame stands in.
    return cached_picture("gob_avatar:siege", [path] {
      Picture sheet = load(path);
      if (!sheet) return sheet;
      // The pointer is used without a test because GOBLIN_UNITS has a siege row; removing that row
      // would break this line. The minimum keeps the cut inside a sheet narrower than one frame.
      const int fw = goblin_unit("siege")->frame;
      return share(sheet->cut(0, 0, std::min(fw, sheet->width()), sheet->height()));
    });
  }
  return load(path);
}

// --- recolour ------------------------------------------------------------------------------------

const ClanRecolor* Art::clan_material(int owner) { return Defs::clan_recolor(owner); }

Picture Art::recolored(const Picture& src, int owner) {
  const ClanRecolor* m = clan_material(owner);
  if (!m || !src) return src;
  // The ewt:: prefix is needed: inside the class the plain name finds the member functions, which
  // hide the free function. No entry is made in this class's caches for a single picture.
  return ewt::recolored(src, m->shift, m->pale);
}

SpriteSet Art::recolored(const SpriteSet& src, int owner) {
  const ClanRecolor* m = clan_material(owner);
  if (!m || !src) return src;
  ArtState& st = state();
  // Uses the clan from the material rather than the owner number. The address identifies the
  // source, so equal sets held in two objects are recoloured separately.
  const auto key = std::make_pair(src.get(), m->clan);
  if (auto it = st.recolored_sets.find(key); it != st.recolored_sets.end()) return it->second.second;
  const double shift = m->shift, pale = m->pale;
  auto out = std::make_shared<const SpriteFrames>(
      src->mapped([shift, pale](const Picture& p) { return ewt::recolored(p, shift, pale); }));
  // Storing the source beside the copy keeps it alive; otherwise a new set at the same address
  // could be given the wrong copy.
  st.recolored_sets.emplace(key, std::make_pair(src, out));
  return out;
}

// --- picking -----------------------------------------------------------------------------------------

Rect Art::opaque_rect(const SpriteFrame& frame) {
  if (!frame.image || frame.image->empty()) return {0, 0, frame.rect.w, frame.rect.h};
  const Image& img = *frame.image;
  const int fx = static_cast<int>(frame.rect.x), fy = static_cast<int>(frame.rect.y);
  const int fw = static_cast<int>(frame.rect.w), fh = static_cast<int>(frame.rect.h);
  // The generation stands for the image's content, so the entry does not depend on which picture
  // object holds it.
  const OpaqueKey key{img.generation(), fx, fy, fw, fh};
  ArtState& st = state();
  if (auto it = st.opaque.find(key); it != st.opaque.end()) return it->second;
  // The minimums start past the far edge and the maximums at -1, so the first visible pixel sets
  // all four. An x1 still at -1 afterwards means that no pixel was visible.
  int x0 = fw, y0 = fh, x1 = -1, y1 = -1;
  for (int y = 0; y < fh; ++y)
    for (int x = 0; x < fw; ++x) {
      // Any alpha above zero counts, so faint shadows and soft edges widen the rectangle.
      if (img.get(fx + x, fy + y).a == 0) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  // Both ends are inclusive, hence the added 1: visible columns 10 to 20 give a width of 11.
  const Rect r = x1 < 0 ? Rect{} : Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  st.opaque.emplace(key, r);
  return r;
}

Rect Art::opaque_rect(const Picture& picture) {
  if (!picture) return {};
  return opaque_rect(SpriteFrame{picture, Rect(0, 0, picture->width(), picture->height())});
}

}  // namespace ewt
