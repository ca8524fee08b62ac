#pragma once
// Art: the sprite factory. Turns the asset tree into what the game draws:
// animation sets for every unit kind, clan colour and faction; single
// pictures for buildings, construction sites, fields, portraits and icons;
// and the recolour that gives clans 5 to 7 their colours.
//
// Class-level operations over process-wide caches: every result is built on
// first request, kept for the whole run and shared by every object that
// asks for the same thing (hundreds of trees share one set). Nothing is
// evicted. Art holds no match state and draws no randomness; the rules never
// read it. Main thread only.
//
// Bind the assets facade once with init() before the first request (a later
// init() binds another facade and starts the caches afresh; tests use it).
// Before init() every request answers empty.
//
// Missing art:
// - a sheet of a set that is missing logs "missing art <path>" once for the
//   set being built and leaves that animation out; the set stays usable;
// - optional art (construction sites, farm stages, stored wells, horse and
//   wild horse sheets) is tested for existence first and falls back silently
//   to the drawn pictures or to none;
// - a missing single picture gives nullptr (the facade warns once).
//
// Cache keys carry the operation's name, so operations whose plain keys could
// collide (unit_frames("horse", c) and horse_frames(c)) never share an entry.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/geometry.h"
#include "platform/image.h"
#include "platform/sprite_frames.h"
#include "sim/defs.h"

namespace ewt {

class Assets;

using SpriteSet = std::shared_ptr<const SpriteFrames>;
using Picture = std::shared_ptr<const Image>;

// A building's picture and the scale it is drawn at.
struct BuildingPicture {
  Picture picture;
  double scale = 1.0;
};

class Art {
 public:
  // --- tables ---------------------------------------------------------------
  static constexpr const char* UNIT_DIR = "assets/sprites/units/%s/%s/";
  static constexpr std::string_view GOBLIN_DIR = "assets/sprites/goblin_clan/";
  static constexpr std::string_view HORSE_DIR = "assets/sprites/horse/";
  static constexpr std::string_view WELL_DIR = "assets/buildings/well/";
  static constexpr std::string_view TORCH_SHEET = "assets/sprites/goblins/torch.png";
  static constexpr std::string_view TNT_SHEET = "assets/sprites/goblins/tnt.png";
  static constexpr std::string_view TILEMAP = "assets/environment/tilesheets/tilemap_color1.png";

  // One animation of a unit kind. `file` is a stem inside the kind's folder
  // (".png" is added) or, when `folder` is empty, a whole sheet path cut in
  // rows. count -1: as many frames as the sheet is wide.
  struct UnitAnim {
    std::string_view kind;
    std::string_view folder;
    std::string_view name;
    std::string_view file;
    int size;
    double fps;
    bool loop;
    int row;
    int count;
  };
  // Every kind's animations in the order they are added ("aren", the
  // campaign's hero, wears the warrior's set in yellow).
  static std::span<const UnitAnim> unit_anims();

  struct GoblinUnit {
    std::string_view kind;
    std::string_view stem;
    int frame;
    double offset;
  };
  static constexpr std::array<GoblinUnit, 8> GOBLIN_UNITS = {{
      {"pawn", "scavenger", 192, -36.0},
      {"warrior", "torch", 192, -36.0},
      {"archer", "", 192, -36.0},
      {"monk", "shaman", 192, -40.0},
      {"lancer", "spear", 256, -58.0},
      {"king", "troll", 384, -95.0},
      {"siege", "cannon", 128, -40.0},
      {"raider", "gnoll", 192, -38.0},
  }};

  // Sources under "assets/buildings/"; "pig_pen" and "goblin_well" are the
  // drawn (or stored) pictures. frame_w 0: the whole picture.
  struct GoblinBuilding {
    std::string_view kind;
    std::string_view source;
    int frame_w;
    double scale;
  };
  static constexpr std::array<GoblinBuilding, 9> GOBLIN_BUILDINGS = {{
      {"castle", "goblin_clan/cave_anim.png", 192, 1.75},
      {"house", "goblin_clan/goblin_hut_anim.png", 192, 0.7},
      {"barracks", "goblin_house.png", 0, 1.0},
      {"archery", "goblin_clan/mushroom_tower.png", 0, 1.0},
      {"monastery", "goblin_clan/hex_tree.png", 0, 0.62},
      {"tower", "goblin_tower.png", 256, 1.0},
      {"storehouse", "goblin_clan/mushroom_hut.png", 0, 1.0},
      {"stable", "pig_pen", 0, 1.0},
      {"well", "goblin_well", 0, 1.0},
  }};

  struct GoblinAvatar {
    std::string_view kind;
    std::string_view name;
  };
  static constexpr std::array<GoblinAvatar, 6> GOBLIN_AVATARS = {{
      {"pawn", "thief"},
      {"warrior", "torch_goblin"},
      {"monk", "hex_shaman"},
      {"lancer", "spear_goblin"},
      {"king", "troll"},
      {"raider", "gnoll"},
  }};

  // Saddled horse sheets: frame size, the y of the ground shadow in a frame,
  // and the rectangle that forms the front layer.
  static constexpr int HORSE_FRAME_W = 129, HORSE_FRAME_H = 136;
  static constexpr int HORSE_SHADOW_Y = 117;
  static constexpr Rect HORSE_GEN_FRONT{28, 48, 60, 34};
  // A horse sprite sits this far above its rider's feet (half the frame
  // height less the shadow line), -49.
  static constexpr double HORSE_SPRITE_Y = HORSE_FRAME_H / 2.0 - HORSE_SHADOW_Y;
  // Rider lift on a horse and on a pig; a mounted lancer's sprite offset.
  static constexpr double RIDER_Y = -58.0;
  static constexpr double PIG_RIDER_Y = -30.0;
  static constexpr double MOUNTED_LANCER_Y_HUMAN = -96.0;
  static constexpr double MOUNTED_LANCER_Y_GOBLIN = -26.0;
  static double mounted_lancer_y(std::string_view faction) {
    return faction == "goblin" ? MOUNTED_LANCER_Y_GOBLIN : MOUNTED_LANCER_Y_HUMAN;
  }
  // Wild horse sheets.
  static constexpr int WILD_FRAME_W = 136, WILD_FRAME_H = 126;
  static constexpr int WILD_SHADOW_Y = 112;
  static constexpr std::array<std::string_view, 3> WILD_COAT_NAMES = {"bay", "chestnut", "darkbay"};

  // --- binding ----------------------------------------------------------------
  static void init(Assets& assets);
  static Assets* assets();
  // Entries in the caches (sets, pictures and recoloured copies).
  static size_t cache_size();

  // --- slicing ----------------------------------------------------------------
  // A set with one animation "default". Key: path, size, row and count (frame
  // rate, loop and height are not part of it).
  static SpriteSet strip(std::string_view path, int size, double fps, bool loop = true, int row = 0, int count = -1,
                         int height = -1);

  // --- units --------------------------------------------------------------------
  // An empty set (never null) for a kind without art.
  static SpriteSet unit_frames(std::string_view kind, std::string_view color, std::string_view faction = "human");
  static SpriteSet mounted_lancer_frames(std::string_view color, std::string_view faction);
  static SpriteSet pig_frames();
  static SpriteSet horse_frames(std::string_view color = "");
  static SpriteSet wild_horse_frames(int coat);
  // The goblin kind's vertical sprite offset; 0 for a kind outside the table.
  static double goblin_offset(std::string_view kind);
  static const GoblinUnit* goblin_unit(std::string_view kind);
  static const GoblinBuilding* goblin_building(std::string_view kind);

  // The frame to start an animation on: `start` taken modulo the frame count
  // (never negative); 0 for an animation without frames.
  static int start_frame(const SpriteFrames& set, std::string_view anim, int64_t start);

  // --- buildings and fields -----------------------------------------------------
  static Picture building_texture(std::string_view sprite, std::string_view color);
  static BuildingPicture faction_building(std::string_view kind, std::string_view sprite, std::string_view color,
                                          std::string_view faction);
  static Picture construction_texture(std::string_view sprite);
  // The path construction_texture looks for.
  static std::string construction_path(std::string_view sprite);
  static Picture farm_stage(std::string_view faction, int stage);
  static std::string farm_stage_path(std::string_view faction, int stage);
  // The stage a field shows: 1 unfinished or young, 2 above 20 % growth, 3
  // above 60 %, 4 when ripe.
  static int field_stage(bool complete, double growth, bool ripe);

  // --- drawn pictures -------------------------------------------------------------
  static Picture wall_texture();
  static Picture well_texture();
  static Picture goblin_well_texture();
  static Picture field_texture();
  static Picture stable_texture();
  static Picture pig_pen_texture();
  static Picture water_icon();
  static Picture horn_icon();
  static Picture mend_icon();

  // --- portraits and icons ----------------------------------------------------------
  static Picture avatar(int n);
  static Picture small_avatar(int n);  // 48 x 48, smooth
  static Picture icon(int n);
  // nullptr for a kind without a portrait (the goblin archer among them).
  static Picture goblin_avatar(std::string_view kind);
  static std::string goblin_avatar_path(std::string_view kind);

  // --- recolour -------------------------------------------------------------------
  // The recolour parameters of a clan that wears recoloured blue art; null
  // for every other owner.
  static const ClanRecolor* clan_material(int owner);
  // The picture or set in the owner's colours, made once per (source, clan)
  // on the CPU; the source itself for an owner without a material.
  static Picture recolored(const Picture& src, int owner);
  static SpriteSet recolored(const SpriteSet& src, int owner);

  // --- picking --------------------------------------------------------------------
  // The rectangle of a frame's non-transparent pixels, relative to the
  // frame's corner; computed once per frame (picture content and rectangle)
  // for the run. A frame with no readable picture counts whole; a fully
  // transparent one gives a 0 x 0 rectangle.
  static Rect opaque_rect(const SpriteFrame& frame);
  static Rect opaque_rect(const Picture& picture);

 private:
  static bool _add(SpriteFrames& set, std::string_view name, std::string_view path, int size, double fps,
                   bool loop = true, int row = 0, int count = -1, int height = -1);
  static SpriteSet goblin_unit_frames(std::string_view kind);
  static Picture cached_picture(const std::string& key, const std::function<Picture()>& make);
  static SpriteSet cached_set(const std::string& key, const std::function<SpriteFrames()>& make);
  static Picture load(std::string_view path);
  static Picture load_optional(std::string_view path);
};

}  // namespace ewt
