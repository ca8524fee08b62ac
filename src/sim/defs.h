#pragma once
// The rules tables: every number that differs between kinds of units and
// buildings, the clan colours and names, and a few pure lookups over them.
//
// Rows are keyed by the kind's lowercase name ("pawn", "castle", ...). Game
// objects keep a pointer to their row (`def`); rows are const, live for the
// whole run, and are never written through. A lookup by an unknown kind,
// level or key returns nullptr (or an empty text) and never throws.
//
// Only LOCAL and the memo behind cheapest() change while the game runs.
//
// The tables are built before main(); code that runs from another file's
// static initialiser must not read them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/resource_bundle.h"

namespace ewt {

// One row of UNITS.
struct UnitDef {
  std::string kind{};
  std::string name{};
  int hp = 0;
  int dmg = 0;
  double range = 0.0;   // px
  double cd = 0.0;      // s between blows
  double speed = 0.0;   // px/s
  double sight = 0.0;   // px
  double radius = 0.0;  // px
  int value = 0;        // worth for honour and target choice
  int armor = 0;
  std::string dtype{};       // damage type; "" = deals "slash"
  std::string aclass{};      // armour class
  std::string projectile{};  // "" = strikes in melee
  int heal = 0;
  bool hybrid = false;  // first training is announced as a discovery
  bool hero = false;
  bool siege = false;
  double charge = 0.0;
  double charge_mounted = 0.0;

  // Melee wherever that matters: a reach below 100 px.
  bool melee() const { return range < 100.0; }
};

// A faction's replacement values for some keys of a unit row.
struct UnitOverride {
  std::string faction{};
  std::string kind{};
  std::optional<int> hp{}, dmg{}, value{}, armor{}, heal{};
  std::optional<double> range{}, cd{}, speed{}, sight{}, radius{};
  std::optional<std::string> dtype{}, aclass{}, projectile{};

  // The row with the present keys replaced.
  UnitDef apply(UnitDef row) const;
};

struct FactionName {
  std::string faction{};
  std::string kind{};
  std::string name{};
};

// One row of BUILDINGS. Keys a row does not have read 0 / false.
struct BuildingDef {
  std::string kind{};
  std::string name{};
  int w = 0;  // footprint in cells
  int h = 0;
  int hp = 0;
  ResourceBundle cost{};
  double time = 0.0;  // s of construction work
  int pop = 0;        // room a complete building adds
  int value = 0;
  std::string sprite{};
  bool no_haul = false;       // the site needs no hauled materials
  bool dropoff = false;       // peasants deliver here
  bool trains_pawns = false;  // makes peasants
  int horses = 0;             // horses a stable can keep
  bool forge = false;         // researches UPGRADES
  bool water = false;         // a well
  bool farm = false;          // a field
  int farmers = 0;
  int crop = 0;  // crop factor of a field (0 when the row has none)
  int garrison = 0;
  int dmg = 0;
  double range = 0.0;
  double cd = 0.0;

  bool shoots() const { return dmg > 0; }
};

// Training: the walker walks into the building and the result comes out.
struct TrainRow {
  std::string building{};
  std::string walker{};
  std::string result{};
  ResourceBundle cost{};
  double seconds = 0.0;
};

struct DamageFactor {
  std::string dtype{};
  std::string aclass{};
  double factor = 1.0;
};

struct GatherDef {
  std::string res{};
  int carry = 0;
  double time = 0.0;       // s per load
  std::string tool{};        // "" = bare hands
  std::string carry_anim{};  // "" = nothing shown
};

struct UpgradeDef {
  std::string key{};
  std::string name{};
  ResourceBundle cost{};
  double time = 0.0;
  std::vector<std::string> kinds{};  // empty for an upgrade of every soldier
  double dmg = 0.0;                // damage share added
  int armor = 0;                   // armour added
  std::string info{};
};

struct PowerDef {
  std::string key{};
  std::string name{};
  int cost = 0;  // honour
  double time = 0.0;
  double bonus = 0.0;
  double heal = 0.0;  // share of full health
};

struct BanditLevel {
  std::string level{};
  std::array<double, 2> every{};  // s between raids, lowest and highest
  int size = 0;
  int max = 0;
};

struct AiLevel {
  std::string level{};
  double gather = 0.0;
  double first_attack = 0.0;
  int army = 0;
  double think = 0.0;
  double raid = 0.0;
  int bonus = 0;  // warriors a new computer clan starts with
  int pawns = 0;
};

struct FactionKinds {
  std::string faction{};
  std::vector<std::string> kinds{};
};

struct OwnerText {
  int owner;
  const char* text;
};

struct ClanRecolor {
  int clan;
  double shift;
  double pale;
};

// What damage_vs needs to know of one side of a blow. Resource nodes and
// other things without a rules row are NoRow; a building's row does not
// matter (buildings shoot "pierce" and are armoured as "building").
struct DamageParty {
  enum class Side { Unit, Building, NoRow };
  Side side = Side::NoRow;
  const UnitDef* row = nullptr;
};

class Defs {
 public:
  // --- owners ---
  static constexpr int NEUTRAL = -1;
  static constexpr int GOBLINS = 9;
  static constexpr int MAX_CLANS = 8;
  // The clan of this machine's player.
  static inline int LOCAL = 0;

  // --- scalars ---
  static constexpr int TILE = 64;
  static constexpr int MAP_W = 160;
  static constexpr int MAP_H = 100;
  static constexpr int START_PAWNS = 5;
  static constexpr int POP_MAX = 1000;
  static const ResourceBundle START_RES;
  static const ResourceBundle PAWN_COST;
  static constexpr double PAWN_TIME = 10.0;
  static constexpr double PAWN_TIME_MAX = 120.0;
  static constexpr int PAWN_FAST = 10;
  static constexpr double PAWN_SLOWDOWN = 2.5;
  static const ResourceBundle HERO_COST;
  static constexpr double HERO_TIME = 40.0;
  static constexpr double FARM_GROW_TIME = 45.0;
  static constexpr double FARM_DRY_SLOW = 3.0;
  static constexpr int FARM_CROP = 80;
  static constexpr int WILD_FIELDS = 14;
  static constexpr double BIG_FIELD_CHANCE = 0.35;
  static constexpr int WILD_HERDS = 6;
  static constexpr double REPAIR_WOOD_PER_HP = 0.05;
  static constexpr double BURN_BELOW = 0.35;
  static constexpr double BURN_RATE = 0.006;
  static constexpr int DOUSE_WATER = 10;
  static constexpr int HAUL_LOAD = 60;
  static constexpr double HAUL_RANGE = 900.0;
  static constexpr int TREE_WOOD = 120;
  static constexpr int GOLD_STONE = 400;
  static constexpr int SHEEP_FOOD = 150;
  static constexpr double TREE_REGROW = 120.0;
  static constexpr double SHEEP_RESPAWN = 30.0;
  static constexpr double WILD_HORSE_RESPAWN = 150.0;
  static constexpr double LEAD_SPEED = 120.0;
  static constexpr double MOUNT_SPEED = 1.6;
  static constexpr int MOUNT_HP = 120;
  static constexpr std::array<int, 4> RANK_XP = {0, 10, 25, 50};
  static constexpr double RANK_DMG = 0.12;
  static constexpr double RANK_HP = 0.12;
  static constexpr double RANK_SPEED = 0.06;
  static constexpr int RANK_ARMOR = 2;
  static constexpr double RANK3_REGEN = 2.0;
  static constexpr double SIDE_BY_SIDE_RANGE = 150.0;
  static constexpr double SIDE_BY_SIDE_BONUS = 0.1;
  static constexpr double HERO_AURA_RANGE = 240.0;
  static constexpr double HERO_AURA = 0.1;
  static constexpr double FLANK_BONUS = 0.25;
  static constexpr int CHARGE_TRAMPLE = 1;
  static constexpr double TRAMPLE_DMG = 0.5;
  static constexpr int HONOUR_PER_VALUE = 2;
  static constexpr double BANDIT_FIRST_RAID = 300.0;
  static constexpr std::array<double, 4> POWER_COOLDOWNS = {30.0, 45.0, 55.0, 60.0};
  static constexpr std::array<int, 8> CLAN_POP_CAP = {150, 150, 120, 100, 70, 70, 50, 50};

  // --- clans (colours are six-digit hex RGB) ---
  static constexpr std::array<OwnerText, 9> CLAN_NAMES = {{
      {0, "Azure Order"}, {1, "Crimson Pact"}, {2, "Amber Clan"}, {3, "Violet Clan"},
      {4, "Obsidian Clan"}, {5, "Jade Clan"}, {6, "Ivory Clan"}, {7, "Rose Clan"},
      {GOBLINS, "Ember Horde"},
  }};
  // The art set of a clan's units and buildings.
  static constexpr std::array<OwnerText, 8> CLAN_COLORS = {{
      {0, "blue"}, {1, "red"}, {2, "yellow"}, {3, "purple"},
      {4, "black"}, {5, "blue"}, {6, "blue"}, {7, "blue"},
  }};
  // Clans 5-7 reuse the blue set, recoloured with these two parameters.
  static constexpr std::array<ClanRecolor, 3> CLAN_RECOLOR = {{
      {5, -0.28, 0.0}, {6, 0.0, 1.0}, {7, 0.31, 0.0},
  }};
  // The small flag on goblin-faction units and buildings.
  static constexpr std::array<OwnerText, 8> CLAN_TEAM_COLORS = {{
      {0, "4a8fe0"}, {1, "e0574f"}, {2, "f1c84a"}, {3, "a463d8"},
      {4, "3b3f4a"}, {5, "4cb05a"}, {6, "eeeae0"}, {7, "e06aa8"},
  }};
  // Minimap colours.
  static constexpr std::array<OwnerText, 10> CLAN_TINT = {{
      {0, "4fa3e0"}, {1, "e0574f"}, {2, "f1d04a"}, {3, "b77ae0"}, {4, "5a5f6e"},
      {5, "4cb05a"}, {6, "f2efe6"}, {7, "e06aa8"}, {GOBLINS, "f08a2c"}, {NEUTRAL, "ffffff"},
  }};

  // "A clan" for an owner without a name.
  static const char* clan_name(int owner);
  // "red" for an owner without an entry.
  static const char* clan_color(int owner);
  // nullptr for a clan that keeps its set's own colours.
  static const ClanRecolor* clan_recolor(int owner);
  // "" for an owner without a team colour (no flag is drawn).
  static const char* clan_team_color(int owner);
  // "" for an unknown owner.
  static const char* clan_tint(int owner);

  // --- units and buildings ---
  static const std::vector<UnitDef> UNITS;
  static const std::vector<UnitOverride> FACTION_STATS;
  static const std::vector<FactionName> FACTION_NAMES;
  static const std::vector<BuildingDef> BUILDINGS;
  static constexpr std::array<const char*, 5> BUILD_ECONOMY = {"castle", "house", "well", "storehouse", "wall"};
  static constexpr std::array<const char*, 6> BUILD_MILITARY = {"barracks", "archery", "monastery",
                                                                "stable",   "armory",  "tower"};
  static const std::vector<FactionKinds> TURNABLE;
  static const std::vector<TrainRow> TRAIN;
  static const std::vector<DamageFactor> DAMAGE_VS;
  static const std::vector<GatherDef> GATHER;
  static const std::vector<UpgradeDef> UPGRADES;
  static const std::vector<PowerDef> POWERS;
  static const std::vector<BanditLevel> BANDITS;
  static const std::vector<AiLevel> AI_LEVELS;

  // --- lookups (pure, safe from any thread) ---

  // The UNITS row, or for a faction with an override a copy of the row with
  // the override applied (built once, UNITS itself stays as written).
  static const UnitDef* unit_def(std::string_view kind, std::string_view faction = "");
  // The faction's own name for a kind, else the unit row's name, else the
  // building row's; "" for an unknown kind.
  static const std::string& name_for(std::string_view kind, std::string_view faction = "");
  // The smallest positive amount of a resource over PAWN_COST and the TRAIN
  // costs; 0 when no cost uses it. Remembered per resource.
  static int64_t cheapest(std::string_view res);
  // CLAN_POP_CAP for clans clamped to 1..8.
  static int pop_limit(int clans);
  // Peasant training time for a clan that has `pawns` peasants.
  static double pawn_time(int pawns);
  // Whether the faction may place the kind mirrored.
  static bool can_turn(std::string_view kind, std::string_view faction);
  // Damage factor of a blow; no attacker, or a side without a rules row,
  // gives 1.0.
  static double damage_vs(const DamageParty* attacker, const DamageParty& target);
  // DAMAGE_VS[dtype][aclass], 1.0 for a pair not in the table.
  static double damage_factor(std::string_view dtype, std::string_view aclass);

  static const BuildingDef* building_def(std::string_view kind);
  static const TrainRow* train_row(std::string_view building, std::string_view walker);
  // The TRAIN rows of one building, in table order.
  static std::vector<const TrainRow*> trains_at(std::string_view building);
  static const UpgradeDef* upgrade(std::string_view key);
  static const PowerDef* power(std::string_view key);
  static const BanditLevel* bandits(std::string_view level);
  static const AiLevel* ai_level(std::string_view level);
  static const GatherDef* gather(std::string_view res);
};

}  // namespace ewt
