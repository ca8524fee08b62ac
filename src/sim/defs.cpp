/*
 * Fills the constant rules tables and answers questions about them by linear search, where a
 * single-row lookup takes the first match. Row lookups hand out pointers into the const tables
 * themselves. Units with a faction override are the exception: their merged rows are built once,
 * and unit_def chooses between those and the plain rows. Damage lookups reduce each side of a blow
 * to a damage type and an armour class before reading the factor table. Of these lookups
 * cheapest() alone takes a lock, since its memo grows during a run.
 */
#include "sim/defs.h"

#include <algorithm>
#include <mutex>

namespace ewt {

// --- tables (initialised in this order, top to bottom) ---

const ResourceBundle Defs::START_RES{{"wood", 200}, {"gold", 100}, {"food", 200}, {"water", 60}};
const ResourceBundle Defs::PAWN_COST{{"food", 40}, {"wood", 15}, {"water", 10}};
const ResourceBundle Defs::HERO_COST{{"food", 200}, {"gold", 150}, {"water", 60}};

// Designated initialisers must follow the field order of UnitDef, and a field left out keeps its
// default. The range decides melee(): the lancer at 64 counts as melee, the monk at 220 does not.
// The monk's empty dtype is read as "slash" by damage_vs.
const std::vector<UnitDef> Defs::UNITS = {
    {.kind = "pawn", .name = "Peasant", .hp = 60, .dmg = 5, .range = 46.0, .cd = 1.1, .speed = 105.0,
     .sight = 260.0, .radius = 14.0, .value = 2, .armor = 0, .dtype = "slash", .aclass = "none"},
    {.kind = "warrior", .name = "Warrior", .hp = 170, .dmg = 14, .range = 54.0, .cd = 1.0, .speed = 96.0,
     .sight = 300.0, .radius = 16.0, .value = 6, .armor = 2, .dtype = "slash", .aclass = "heavy"},
    {.kind = "archer", .name = "Archer", .hp = 100, .dmg = 15, .range = 300.0, .cd = 1.2, .speed = 100.0,
     .sight = 340.0, .radius = 14.0, .value = 6, .armor = 0, .dtype = "pierce", .aclass = "light",
     .projectile = "arrow"},
    {.kind = "monk", .name = "Monk", .hp = 85, .dmg = 7, .range = 220.0, .cd = 1.6, .speed = 95.0,
     .sight = 300.0, .radius = 14.0, .value = 7, .armor = 0, .dtype = "", .aclass = "none",
     .projectile = "spark", .heal = 20},
    {.kind = "lancer", .name = "Lancer", .hp = 255, .dmg = 22, .range = 64.0, .cd = 1.1, .speed = 132.0,
     .sight = 340.0, .radius = 18.0, .value = 12, .armor = 3, .dtype = "charge", .aclass = "heavy",
     .hybrid = true, .charge = 1.9, .charge_mounted = 2.4},
    {.kind = "king", .name = "King", .hp = 620, .dmg = 30, .range = 62.0, .cd = 1.1, .speed = 104.0,
     .sight = 360.0, .radius = 18.0, .value = 30, .armor = 4, .dtype = "slash", .aclass = "heavy",
     .hero = true},
    {.kind = "raider", .name = "Berserker", .hp = 140, .dmg = 18, .range = 54.0, .cd = 0.7, .speed = 136.0,
     .sight = 320.0, .radius = 15.0, .value = 9, .armor = 0, .dtype = "slash", .aclass = "light",
     .hybrid = true},
    {.kind = "siege", .name = "Catapult", .hp = 300, .dmg = 50, .range = 440.0, .cd = 4.5, .speed = 56.0,
     .sight = 460.0, .radius = 26.0, .value = 14, .armor = 2, .dtype = "siege", .aclass = "heavy",
     .projectile = "stone", .siege = true},
    {.kind = "aren", .name = "Aren", .hp = 420, .dmg = 24, .range = 58.0, .cd = 0.9, .speed = 112.0,
     .sight = 340.0, .radius = 17.0, .value = 20, .armor = 4, .dtype = "slash", .aclass = "heavy",
     .hero = true},
    {.kind = "goblin_torch", .name = "Goblin Torch", .hp = 100, .dmg = 12, .range = 52.0, .cd = 1.1,
     .speed = 108.0, .sight = 300.0, .radius = 15.0, .value = 5, .armor = 0, .dtype = "fire",
     .aclass = "light"},
    {.kind = "goblin_tnt", .name = "Goblin Bomber", .hp = 70, .dmg = 26, .range = 260.0, .cd = 2.6,
     .speed = 100.0, .sight = 320.0, .radius = 14.0, .value = 6, .armor = 0, .dtype = "blast",
     .aclass = "none", .projectile = "dynamite"},
};

// The goblins' raider is a ranged bone thrower.
const std::vector<UnitOverride> Defs::FACTION_STATS = {
    {.faction = "goblin", .kind = "raider", .hp = 150, .dmg = 15, .range = 210.0, .cd = 0.75,
     .dtype = "pierce", .projectile = "bone"},
};

const std::vector<FactionName> Defs::FACTION_NAMES = {
    {"goblin", "pawn", "Goblin Scavenger"},   {"goblin", "warrior", "Torch Goblin"},
    {"goblin", "archer", "Goblin Bomber"},    {"goblin", "monk", "Hex Shaman"},
    {"goblin", "lancer", "Spear Goblin"},     {"goblin", "king", "Troll Chief"},
    {"goblin", "siege", "Goblin Cannon"},     {"goblin", "raider", "Gnoll"},
    {"goblin", "armory", "Goblin Forge"},     {"goblin", "castle", "Goblin Cave"},
    {"goblin", "house", "Goblin Hut"},        {"goblin", "well", "Mushroom Well"},
    {"goblin", "barracks", "War Hut"},        {"goblin", "archery", "Bomb Tower"},
    {"goblin", "monastery", "Hex Tree"},      {"goblin", "tower", "Goblin Watchtower"},
    {"goblin", "storehouse", "Mushroom Store"}, {"goblin", "stable", "Pig Pen"},
};

const std::vector<BuildingDef> Defs::BUILDINGS = {
    {.kind = "castle", .name = "Castle", .w = 5, .h = 3, .hp = 1600,
     .cost = {{"wood", 400}, {"gold", 100}, {"food", 100}}, .time = 60.0, .pop = 10, .value = 40,
     .sprite = "castle", .no_haul = true, .dropoff = true, .dmg = 10, .range = 330.0, .cd = 1.6},
    {.kind = "house", .name = "House", .w = 2, .h = 2, .hp = 400, .cost = {{"wood", 60}}, .time = 14.0,
     .pop = 5, .value = 6, .sprite = "house1", .dropoff = true, .trains_pawns = true},
    {.kind = "storehouse", .name = "Storehouse", .w = 2, .h = 2, .hp = 420, .cost = {{"wood", 60}},
     .time = 12.0, .pop = 3, .value = 4, .sprite = "house3", .dropoff = true},
    {.kind = "stable", .name = "Stable", .w = 3, .h = 2, .hp = 650, .cost = {{"wood", 120}, {"gold", 60}},
     .time = 22.0, .pop = 3, .value = 10, .sprite = "stable", .horses = 5},
    {.kind = "armory", .name = "Armory", .w = 2, .h = 2, .hp = 500, .cost = {{"wood", 100}, {"gold", 60}},
     .time = 20.0, .pop = 2, .value = 8, .sprite = "house2", .forge = true},
    {.kind = "well", .name = "Well", .w = 2, .h = 2, .hp = 300, .cost = {{"wood", 50}, {"gold", 10}},
     .time = 12.0, .pop = 2, .value = 4, .sprite = "well", .water = true},
    {.kind = "farm", .name = "Field", .w = 3, .h = 3, .hp = 220, .cost = {}, .time = 10.0, .pop = 2,
     .value = 4, .sprite = "farm", .farm = true, .farmers = 1},
    {.kind = "big_farm", .name = "Big Field", .w = 5, .h = 5, .hp = 400, .cost = {}, .time = 10.0,
     .pop = 4, .value = 6, .sprite = "farm", .farm = true, .farmers = 2, .crop = 2},
    {.kind = "barracks", .name = "Barracks", .w = 3, .h = 2, .hp = 800,
     .cost = {{"wood", 120}, {"gold", 20}}, .time = 24.0, .pop = 4, .value = 12, .sprite = "barracks"},
    {.kind = "archery", .name = "Archery", .w = 3, .h = 2, .hp = 700, .cost = {{"wood", 100}, {"gold", 40}},
     .time = 24.0, .pop = 4, .value = 12, .sprite = "archery"},
    {.kind = "monastery", .name = "Monastery", .w = 3, .h = 2, .hp = 700,
     .cost = {{"wood", 120}, {"gold", 80}, {"water", 20}}, .time = 30.0, .pop = 3, .value = 14,
     .sprite = "monastery"},
    {.kind = "tower", .name = "Tower", .w = 2, .h = 2, .hp = 600, .cost = {{"wood", 100}, {"gold", 50}},
     .time = 22.0, .pop = 2, .value = 10, .sprite = "tower", .garrison = 3, .dmg = 12, .range = 340.0,
     .cd = 1.5},
    {.kind = "wall", .name = "Stone Wall", .w = 1, .h = 1, .hp = 320, .cost = {{"wood", 8}}, .time = 4.0,
     .pop = 0, .value = 1, .sprite = "wall"},
    {.kind = "goblin_house", .name = "Goblin Hut", .w = 2, .h = 2, .hp = 350, .cost = {}, .time = 1.0,
     .pop = 0, .value = 8, .sprite = "goblin_house"},
    {.kind = "goblin_tower", .name = "Goblin Watchtower", .w = 3, .h = 2, .hp = 500, .cost = {},
     .time = 1.0, .pop = 0, .value = 12, .sprite = "goblin_tower", .dmg = 10, .range = 300.0, .cd = 1.8},
};

// One row per faction: can_turn decides on the first row whose faction matches, so a second row
// for the same faction would never be read.
const std::vector<FactionKinds> Defs::TURNABLE = {
    {"human", {"well", "archery", "stable", "armory"}},
    {"goblin", {"castle", "house", "well", "barracks", "archery", "monastery", "stable", "armory"}},
};

// Columns are building, walker, result, cost and seconds. Building and walker together form the
// key: a second row for the same pair would show up in trains_at but not in train_row.
const std::vector<TrainRow> Defs::TRAIN = {
    {"barracks", "pawn", "warrior", {{"food", 30}, {"wood", 10}, {"water", 10}}, 10.0},
    {"barracks", "archer", "lancer", {{"food", 40}, {"wood", 20}, {"water", 15}}, 14.0},
    {"archery", "pawn", "archer", {{"wood", 35}, {"food", 20}, {"water", 10}}, 10.0},
    {"archery", "warrior", "lancer", {{"food", 40}, {"wood", 20}, {"water", 15}}, 14.0},
    {"monastery", "pawn", "monk", {{"food", 40}, {"wood", 10}, {"water", 25}}, 14.0},
    {"monastery", "warrior", "raider", {{"food", 30}, {"gold", 20}, {"water", 15}}, 12.0},
    {"armory", "pawn", "siege", {{"wood", 160}, {"gold", 60}}, 25.0},
    {"stable", "warrior", "warrior", {}, 6.0},
    {"stable", "archer", "archer", {}, 6.0},
    {"stable", "lancer", "lancer", {}, 6.0},
    {"stable", "monk", "monk", {}, 6.0},
};

// The factor multiplies the blow before armour is taken off in Entity::take_damage: a catapult's
// 50 against a building becomes 125, an archer's 15 becomes 6.
const std::vector<DamageFactor> Defs::DAMAGE_VS = {
    {"slash", "none", 1.0},   {"slash", "light", 1.1},  {"slash", "heavy", 0.9},  {"slash", "building", 0.8},
    {"pierce", "none", 1.1},  {"pierce", "light", 1.0}, {"pierce", "heavy", 0.9}, {"pierce", "building", 0.4},
    {"charge", "none", 1.2},  {"charge", "light", 1.4}, {"charge", "heavy", 0.9}, {"charge", "building", 0.8},
    {"fire", "none", 1.0},    {"fire", "light", 1.0},   {"fire", "heavy", 0.9},   {"fire", "building", 1.3},
    {"blast", "none", 1.0},   {"blast", "light", 1.0},  {"blast", "heavy", 1.0},  {"blast", "building", 1.4},
    {"siege", "none", 0.5},   {"siege", "light", 0.5},  {"siege", "heavy", 0.6},  {"siege", "building", 2.5},
};

const std::vector<GatherDef> Defs::GATHER = {
    {"wood", 10, 2.6, "axe", "wood"},
    {"gold", 8, 3.0, "pickaxe", "gold"},
    {"food", 10, 2.2, "knife", "meat"},
    {"water", 10, 2.4, "", ""},
};

// The dmg here is a share, not points: 0.25 on a warrior's 14 adds 3.5. "bows" lists building
// kinds beside the archer.
const std::vector<UpgradeDef> Defs::UPGRADES = {
    {.key = "blades", .name = "Iron Blades", .cost = {{"gold", 100}, {"wood", 60}}, .time = 30.0,
     .kinds = {"warrior", "aren", "pawn"}, .dmg = 0.25, .info = "Swordsmen +25% damage"},
    {.key = "bows", .name = "War Bows", .cost = {{"gold", 120}, {"wood", 80}}, .time = 30.0,
     .kinds = {"archer", "tower", "castle"}, .dmg = 0.25, .info = "Archers and towers +25% damage"},
    {.key = "lances", .name = "Lance Tips", .cost = {{"gold", 100}, {"water", 20}}, .time = 30.0,
     .kinds = {"lancer"}, .dmg = 0.3, .info = "Lancers +30% damage"},
    {.key = "armor", .name = "Steel Armor", .cost = {{"gold", 150}, {"water", 40}}, .time = 40.0,
     .kinds = {}, .armor = 2, .info = "All soldiers +2 armor"},
};

const std::vector<PowerDef> Defs::POWERS = {
    {.key = "horn", .name = "War Horn", .cost = 60, .time = 12.0, .bonus = 0.35},
    {.key = "mend", .name = "Mend", .cost = 45, .heal = 0.5},
};

const std::vector<BanditLevel> Defs::BANDITS = {
    {"easy", {240.0, 300.0}, 3, 6},
    {"medium", {150.0, 210.0}, 4, 10},
    {"hard", {100.0, 150.0}, 5, 14},
};

// Positional rows, so a field added to AiLevel anywhere but at the end shifts the values after it.
const std::vector<AiLevel> Defs::AI_LEVELS = {
    {"easy", 0.8, 420.0, 6, 2.0, 99999.0, 0, 12},
    {"medium", 1.15, 260.0, 8, 1.0, 150.0, 0, 18},
    {"hard", 1.5, 180.0, 9, 0.6, 95.0, 3, 22},
};

// --- helpers ---

namespace {

// Returns a pointer into the vector, good only while the vector is not changed, which the const
// tables guarantee. Rows further down with the same key are not reached.
template <class Row, class Key>
const Row* find_row(const std::vector<Row>& rows, Key key_of, std::string_view key) {
  for (const Row& r : rows) {
    if (key_of(r) == key) return &r;
  }
  return nullptr;
}

// The array size is a template parameter because the owner tables differ in length: 8, 9 or 10
// entries.
template <size_t N>
const char* owner_text(const std::array<OwnerText, N>& rows, int owner, const char* fallback) {
  for (const OwnerText& r : rows) {
    if (r.owner == owner) return r.text;
  }
  return fallback;
}

const UnitDef* unit_row(std::string_view kind) {
  return find_row(Defs::UNITS, [](const UnitDef& u) -> const std::string& { return u.kind; }, kind);
}

// UNITS rows with each FACTION_STATS override applied, in FACTION_STATS
// order. Built on first use; never changed afterwards.
const std::vector<UnitDef>& merged_rows() {
  // Initialising a function-local static is thread-safe, so several first callers may arrive
  // together and still share one finished vector.
  static const std::vector<UnitDef> rows = [] {
    std::vector<UnitDef> out;
    out.reserve(Defs::FACTION_STATS.size());
    for (const UnitOverride& o : Defs::FACTION_STATS) {
      const UnitDef* base = unit_row(o.kind);
      // A row is pushed even when the kind is unknown, because unit_def uses the index in
      // FACTION_STATS to find its merged row; skipping one would shift the rows behind it.
      out.push_back(o.apply(base ? *base : UnitDef{.kind = o.kind}));
    }
    return out;
  }();
  return rows;
}

// Scans the peasant cost and each TRAIN cost. For "wood" it starts at 15 from the peasant, drops
// to 10 at the warrior row and stays there; for "gold" the raider's 20 beats the catapult's 60.
int64_t compute_cheapest(std::string_view res) {
  int64_t best = 0;
  auto consider = [&](const ResourceBundle& cost) {
    int64_t a = cost.get(res);
    // Zero in best means nothing found yet, so the first positive amount is taken whatever its
    // size. Amounts of 0 are skipped, otherwise the free stable rows would make the result 0.
    if (a > 0 && (best == 0 || a < best)) best = a;
  };
  consider(Defs::PAWN_COST);
  for (const TrainRow& t : Defs::TRAIN) consider(t.cost);
  return best;
}

}  // namespace

// Takes the row by value, so the one in UNITS stays untouched. Presence decides, not the value: an
// override of 0 still replaces. For the goblin raider range goes from 54 to 210, which turns
// melee() false, while speed stays 136.
UnitDef UnitOverride::apply(UnitDef row) const {
  if (hp) row.hp = *hp;
  if (dmg) row.dmg = *dmg;
  if (value) row.value = *value;
  if (armor) row.armor = *armor;
  if (heal) row.heal = *heal;
  if (range) row.range = *range;
  if (cd) row.cd = *cd;
  if (speed) row.speed = *speed;
  if (sight) row.sight = *sight;
  if (radius) row.radius = *radius;
  if (dtype) row.dtype = *dtype;
  if (aclass) row.aclass = *aclass;
  if (projectile) row.projectile = *projectile;
  return row;
}

// --- clans ---

const char* Defs::clan_name(int owner) { return owner_text(CLAN_NAMES, owner, "A clan"); }
const char* Defs::clan_color(int owner) { return owner_text(CLAN_COLORS, owner, "red"); }
const char* Defs::clan_team_color(int owner) { return owner_text(CLAN_TEAM_COLORS, owner, ""); }
const char* Defs::clan_tint(int owner) { return owner_text(CLAN_TINT, owner, ""); }

const ClanRecolor* Defs::clan_recolor(int owner) {
  for (const ClanRecolor& r : CLAN_RECOLOR) {
    if (r.clan == owner) return &r;
  }
  return nullptr;
}

// --- lookups ---

const UnitDef* Defs::unit_def(std::string_view kind, std::string_view faction) {
  // Counts by index because merged_rows() keeps the same order as FACTION_STATS. For a goblin
  // "raider" the bone thrower's row comes back; for a goblin "archer" the loop finds nothing and
  // the plain row is used.
  for (size_t i = 0; i < FACTION_STATS.size(); ++i) {
    if (FACTION_STATS[i].faction == faction && FACTION_STATS[i].kind == kind) {
      // An override of a kind without a row names nothing.
      return unit_row(kind) ? &merged_rows()[i] : nullptr;
    }
  }
  return unit_row(kind);
}

const std::string& Defs::name_for(std::string_view kind, std::string_view faction) {
  // The method returns a reference, so the empty text for an unknown kind must be a static that
  // outlives the call.
  static const std::string none;
  for (const FactionName& n : FACTION_NAMES) {
    if (n.faction == faction && n.kind == kind) return n.name;
  }
  if (const UnitDef* u = unit_row(kind)) return u->name;
  if (const BuildingDef* b = building_def(kind)) return b->name;
  return none;
}

int64_t Defs::cheapest(std::string_view res) {
  static std::mutex mutex;
  static std::vector<std::pair<std::string, int64_t>> memo;
  // The lock covers search, computation and insert together, so two threads asking for the same
  // resource cannot both add it. The tables are const, so a remembered amount never goes stale,
  // and an unknown resource is remembered as 0.
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& [key, amount] : memo) {
    if (key == res) return amount;
  }
  int64_t amount = compute_cheapest(res);
  memo.emplace_back(std::string(res), amount);
  return amount;
}

int Defs::pop_limit(int clans) {
  // Clamping comes before the subtraction, so the index stays within the table: 3 clans give 120,
  // 0 clans count as 1 and give 150, 20 count as 8 and give 50.
  int n = std::clamp(clans, 1, static_cast<int>(CLAN_POP_CAP.size()));
  return CLAN_POP_CAP[static_cast<size_t>(n - 1)];
}

// Up to 10 peasants the time stays at 10 s, then each further one adds 2.5 s. With 14 peasants it
// is 10 + 4 * 2.5 = 20 s, and from 54 on the cap of 120 s holds.
double Defs::pawn_time(int pawns) {
  int extra = std::max(0, pawns - PAWN_FAST);
  return std::min(PAWN_TIME_MAX, PAWN_TIME + static_cast<double>(extra) * PAWN_SLOWDOWN);
}

bool Defs::can_turn(std::string_view kind, std::string_view faction) {
  for (const FactionKinds& f : TURNABLE) {
    if (f.faction != faction) continue;
    return std::find(f.kinds.begin(), f.kinds.end(), kind) != f.kinds.end();
  }
  return false;
}

double Defs::damage_factor(std::string_view dtype, std::string_view aclass) {
  for (const DamageFactor& d : DAMAGE_VS) {
    if (d.dtype == dtype && d.aclass == aclass) return d.factor;
  }
  return 1.0;
}

// Turns each side into a table key: a monk hitting a warrior reads as slash against heavy, 0.9,
// and a tower hitting an archer as pierce against light, 1.0.
double Defs::damage_vs(const DamageParty* attacker, const DamageParty& target) {
  using Side = DamageParty::Side;
  // A unit needs a row because it is dereferenced below; a building passes without one.
  auto has_row = [](const DamageParty& p) {
    return p.side == Side::Building || (p.side == Side::Unit && p.row != nullptr);
  };
  // The null check must come first, since the next test dereferences attacker.
  if (!attacker || !has_row(*attacker) || !has_row(target)) return 1.0;
  std::string_view type;
  if (attacker->side == Side::Building) {
    type = "pierce";
  } else {
    // Both branches must be views: mixing the literal with the std::string would make a temporary
    // string, and type would point into it after it is gone.
    type = attacker->row->dtype.empty() ? std::string_view("slash") : std::string_view(attacker->row->dtype);
  }
  std::string_view cls;
  if (target.side == Side::Building) {
    cls = "building";
  } else {
    cls = target.row->aclass.empty() ? std::string_view("none") : std::string_view(target.row->aclass);
  }
  return damage_factor(type, cls);
}

const BuildingDef* Defs::building_def(std::string_view kind) {
  return find_row(BUILDINGS, [](const BuildingDef& b) -> const std::string& { return b.kind; }, kind);
}

// A walker the building does not take gives nullptr: an archer at the barracks finds the lancer
// row, a monk there finds nothing.
const TrainRow* Defs::train_row(std::string_view building, std::string_view walker) {
  for (const TrainRow& t : TRAIN) {
    if (t.building == building && t.walker == walker) return &t;
  }
  return nullptr;
}

std::vector<const TrainRow*> Defs::trains_at(std::string_view building) {
  std::vector<const TrainRow*> out;
  for (const TrainRow& t : TRAIN) {
    if (t.building == building) out.push_back(&t);
  }
  return out;
}

const UpgradeDef* Defs::upgrade(std::string_view key) {
  return find_row(UPGRADES, [](const UpgradeDef& u) -> const std::string& { return u.key; }, key);
}

const PowerDef* Defs::power(std::string_view key) {
  return find_row(POWERS, [](const PowerDef& p) -> const std::string& { return p.key; }, key);
}

const BanditLevel* Defs::bandits(std::string_view level) {
  return find_row(BANDITS, [](const BanditLevel& b) -> const std::string& { return b.level; }, level);
}

const AiLevel* Defs::ai_level(std::string_view level) {
  return find_row(AI_LEVELS, [](const AiLevel& a) -> const std::string& { return a.level; }, level);
}

// Expects the resource name, not the animation: "food" finds a row, "meat" does not.
const GatherDef* Defs::gather(std::string_view res) {
  return find_row(GATHER, [](const GatherDef& g) -> const std::string& { return g.res; }, res);
}

}  // namespace ewt
