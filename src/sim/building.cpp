#include "sim/building.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/format.h"
#include "core/presentation_rng.h"
#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {

namespace {

// What only shows (the "need water" hint) draws from here, never from the match.
PresentationRng& eye_rng() {
  static PresentationRng r;
  return r;
}

struct PictureHeight {
  std::string_view kind;
  double human;   // height x scale of the human-faction picture
  double goblin;  // the goblin faction's, where its art differs
};

// Height x scale of every building picture, per faction. Clans of the goblin
// faction show their own pictures for most kinds (the cave at 1.75, the hut
// at 0.7, the hex tree at 0.62 ...); everything else, bandit camps and
// neutral fields included, shows the human set. The watchtower is cut to
// its first 192 px high frame on both sides.
constexpr PictureHeight PICTURE_HEIGHTS[] = {
    {"castle", 256.0, 160.0 * 1.75},  {"house", 176.0, 192.0 * 0.7}, {"storehouse", 176.0, 144.0},
    {"stable", 200.0, 200.0},         {"armory", 176.0, 176.0},      {"well", 160.0, 160.0},
    {"farm", 200.0, 200.0},           {"big_farm", 200.0, 200.0},    {"barracks", 192.0, 160.0},
    {"archery", 192.0, 224.0},        {"monastery", 224.0, 336.0 * 0.62}, {"tower", 256.0, 192.0},
    {"wall", 96.0, 96.0},             {"goblin_house", 160.0, 160.0}, {"goblin_tower", 192.0, 192.0},
};

}  // namespace

std::string Building::display_name() const {
  std::string faction = game != nullptr ? game->faction_of(owner_id) : "human";
  return Defs::name_for(kind, faction);
}

double Building::picture_height(const std::string& b_kind, const std::string& faction) {
  for (const PictureHeight& row : PICTURE_HEIGHTS) {
    if (row.kind == b_kind) return faction == "goblin" ? row.goblin : row.human;
  }
  return 30.0 - NO_PICTURE_BAR;
}

bool Building::setup(Match* g, EntityId new_id, int owner, const std::string& b_kind, Cell c, bool built) {
  game = g;
  id = new_id;
  owner_id = owner;
  kind = b_kind;
  def = Defs::building_def(kind);
  if (def == nullptr) return false;
  cell = c;
  size = Cell(def->w, def->h);
  max_hp = static_cast<double>(def->hp);
  complete = built;
  hp = built ? max_hp : max_hp * 0.1;
  radius = static_cast<double>(size.x) * 32.0 * 0.8;

  _set_position();

  // The health bar, the badge and the arrows' start sit on the picture's
  // top, taken from the rules' own table.
  bar_offset = 30.0 - picture_height(kind, g != nullptr ? g->faction_of(owner) : "human");

  _place_blockers();

  mat_total = 0.0;
  for (const auto& k : def->cost.keys()) mat_total += static_cast<double>(def->cost.get(k));
  mat_in = built ? mat_total : 0.0;

  auto_pawns = kind == "house" && g != nullptr && g->is_human(owner);
  _update_badge();
  return true;
}

void Building::_set_position() {
  // Bottom centre of the footprint; half an odd width is a real half cell.
  const double tile = Defs::TILE;
  pos = Vec2((static_cast<double>(cell.x) + static_cast<double>(size.x) / 2.0) * tile,
             static_cast<double>(cell.y + size.y) * tile);
  rally = door() + Vec2(0.0, 60.0);
}

void Building::sim(double delta) {
  if (!complete || dead || def == nullptr || game == nullptr) return;
  if (!std::isfinite(delta) || delta < 0.0) return;
  _sim_fire(delta);
  if (dead) return;
  _sim_queue(delta);
  if (def->shoots()) _sim_shoot(delta);
  if (is_field()) _sim_field(delta);
}

Rect Building::footprint() const {
  const double tile = Defs::TILE;
  return Rect(cell.x * tile, cell.y * tile, size.x * tile, size.y * tile);
}

double Building::distance_from(Vec2 p) const {
  Rect r = footprint();
  double dx = std::max({r.left() - p.x, 0.0, p.x - r.right()});
  double dy = std::max({r.top() - p.y, 0.0, p.y - r.bottom()});
  return std::sqrt(dx * dx + dy * dy);
}

void Building::_place_blockers() {
  if (game == nullptr) return;
  bool wall = kind == "wall";
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) game->map.set_blocker(cell + Cell(x, y), id, true, wall, false);
  }
}

void Building::remove_from_map() {
  if (game == nullptr) return;
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) game->map.clear_blocker(cell + Cell(x, y));
  }
}

void Building::relocate(Cell c) {
  remove_from_map();
  cell = c;
  _set_position();
  _place_blockers();
}

// ---------------------------------------------------------------- damage and fire

void Building::take_damage(double amount, Entity* attacker) {
  Entity::take_damage(amount, attacker);
  _update_fires();
}

void Building::heal(double amount) {
  Entity::heal(amount);
  _update_fires();
}

int Building::fire_wanted() const {
  if (dead || !(max_hp > 0.0)) return 0;
  const double share = hp / max_hp;
  if (share > 0.66) return 0;
  if (share > 0.40) return 1;
  if (share > 0.20) return 2;
  return 3;
}

void Building::_update_fires() {
  const size_t want = static_cast<size_t>(fire_wanted());
  const double half = _footprint_width() * 0.35;
  while (fires.size() < want && game != nullptr) {
    const double x = game->rng.randf_range(-half, half);
    const double y = game->rng.randf_range(-80.0, -30.0);
    fires.push_back(Vec2(x, y));
  }
  if (fires.size() > want) fires.resize(want);
}

bool Building::burning() const {
  if (!complete || dead || wet_t > 0.0) return false;
  if (!(hp < max_hp * Defs::BURN_BELOW)) return false;
  if (kind == "wall" || is_field()) return false;
  return owner_id >= 0 && owner_id != Defs::GOBLINS;
}

void Building::_sim_fire(double delta) {
  wet_t = std::max(0.0, wet_t - delta);
  if (!burning()) return;
  hp -= max_hp * Defs::BURN_RATE * delta;
  if (hp <= 0.0) {
    hp = 0.0;
    game->on_killed(*this, nullptr);
  }
}

// ---------------------------------------------------------------- construction and repair

bool Building::needs_materials() const {
  if (complete || !(mat_total > 0.0) || !(mat_in < mat_total)) return false;
  return progress >= mat_in / mat_total - 0.001;
}

void Building::deliver(double amount) {
  if (!(amount > 0.0)) return;
  mat_in = std::min(mat_total, mat_in + amount);
}

void Building::add_build_progress(double delta, Unit* /*worker*/) {
  if (complete || dead || def == nullptr || game == nullptr || needs_materials()) return;
  if (!(delta > 0.0) || !std::isfinite(delta)) return;
  // A row without work time goes up at the first touch.
  double step = def->time > 0.0 ? delta / def->time * game->build_speed : 1.0;
  if (mat_total > 0.0) step = std::min(step, mat_in / mat_total - progress);
  if (!(step > 0.0)) return;
  progress += step;
  // Health raised by building is not damage: the flames stay as they were.
  hp = std::min(max_hp, hp + max_hp * 0.9 * step);
  if (progress >= 1.0) {
    complete = true;
    _update_badge();
    game->on_building_done(*this);
  }
}

void Building::repair(double delta, Unit* /*worker*/) {
  if (!complete || dead || game == nullptr || !(delta > 0.0) || !std::isfinite(delta)) return;
  const bool local = owner_id == Defs::LOCAL;
  if (burning()) {
    ResourceBundle water;
    water.set("water", Defs::DOUSE_WATER);
    if (!game->pay(owner_id, water)) {
      // About once a second while a builder waits for water.
      if (local && eye_rng().randf() < delta) game->presenter().toast("Need water to put out the fire: build a Well");
      return;
    }
    wet_t = WET_SECONDS;
    game->presenter().effect("splash", pos + Vec2(0.0, -40.0));
    game->play_sfx("gather_food", pos);
    if (local) game->presenter().toast(strf("Fire put out! (-%d water)", Defs::DOUSE_WATER));
  }
  if (!(hp < max_hp)) return;
  // Wood is owed only for the hit points this tick really restores.
  const double amount = std::min(max_hp * REPAIR_SHARE * delta, max_hp - hp);
  const double owed = _repair_wood + amount * Defs::REPAIR_WOOD_PER_HP;
  if (owed >= 1.0) {
    const double whole = std::floor(owed);
    ResourceBundle wood;
    wood.set("wood", static_cast<int64_t>(whole));
    if (!game->pay(owner_id, wood)) return;
    _repair_wood = owed - whole;
  } else {
    _repair_wood = owed;
  }
  heal(amount);
}

// ---------------------------------------------------------------- production

bool Building::can_train(const std::string& walker) const {
  return complete && !dead && Defs::train_row(kind, walker) != nullptr;
}

bool Building::can_take(const Unit& u) const {
  if (!can_train(u.kind)) return false;
  return !(def != nullptr && def->horses > 0 && u.mounted);
}

bool Building::trains_pawns() const { return complete && def != nullptr && def->trains_pawns; }

void Building::enter_unit(const std::string& result, double seconds) {
  queue.push_back(QueueEntry{result, "", seconds, seconds});
  _update_badge();
}

void Building::order_pawn() {
  pawn_orders += 1;
  if (pawn_orders == 1 && game != nullptr) {
    const double t = Defs::pawn_time(game->pawn_count(owner_id));
    queue.push_back(QueueEntry{"pawn", "", t, t});
  }
  _update_badge();
}

double Building::train_progress() const {
  if (queue.empty() || !(queue.front().total > 0.0)) return 0.0;
  return std::clamp(1.0 - queue.front().time / queue.front().total, 0.0, 1.0);
}

void Building::_sim_queue(double delta) {
  if (queue.empty()) return;
  QueueEntry& first = queue.front();
  first.time -= delta * game->build_speed;
  if (first.time > 0.0) return;
  const QueueEntry done = first;
  queue.erase(queue.begin());
  if (done.is_research()) {
    game->on_research_done(*this, done.research);
  } else {
    game->unit_trained(*this, done.result);
  }
  if (def->trains_pawns && done.result == "pawn") {
    pawn_orders = std::max<int64_t>(0, pawn_orders - 1);
    if (pawn_orders > 0) {
      // The next one takes the time for the clan's peasants now.
      const double t = Defs::pawn_time(game->pawn_count(owner_id));
      queue.push_back(QueueEntry{"pawn", "", t, t});
      game->recount_pop();
    }
  }
  _update_badge();
}

void Building::_update_badge() {
  const int64_t n = def != nullptr && def->trains_pawns ? pawn_orders : static_cast<int64_t>(queue.size());
  if (def != nullptr && def->horses > 0) {
    badge = strf("%lld horse%s", static_cast<long long>(horses), horses == 1 ? "" : "s");
    if (n > 0) badge += strf("  x%lld", static_cast<long long>(n));
    return;
  }
  badge = n > 0 ? strf("x%lld", static_cast<long long>(n)) : std::string();
}

// ---------------------------------------------------------------- defence

void Building::_sim_shoot(double delta) {
  tower_cd -= delta;
  if (tower_cd > 0.0) return;
  const double range = def->range;
  // The target is kept only while it lives, is still an enemy (a trampled
  // field turns wild and stops being one) and stands within range.
  Entity* t = game->get_entity(tower_target);
  const bool keep = t != nullptr && !t->is_resource() && t->is_enemy_of(owner_id) &&
                    t->pos.distance_to(pos) <= range;
  if (!keep) {
    t = game->nearest_enemy(*this, range);
    tower_target = t != nullptr ? t->id : -1;
  }
  if (t == nullptr) {
    tower_cd = RETRY_SHOT;
    return;
  }
  tower_cd = def->cd;
  const Vec2 start(0.0, 0.6 * bar_offset);
  const EntityId main_id = t->id;
  game->spawn_projectile(*this, *t, "arrow", def->dmg * game->upgrade_damage(owner_id, "tower"), start);
  if (garrison.empty()) return;

  const std::vector<Entity*> near = game->enemies_near(*this, range, static_cast<int>(garrison.size()));
  for (size_t i = 0; i < garrison.size(); ++i) {
    const std::string kind_i = garrison[i].kind;
    // The plain UNITS row: an occupant shoots as the table says, whatever
    // its clan's faction makes of the kind outside.
    const UnitDef* row = Defs::unit_def(kind_i);
    if (row == nullptr) continue;
    // Bowmen shoot their own arrows; anyone else throws what they can.
    double dmg = row->range > 100.0 ? static_cast<double>(row->dmg) : std::max(4.0, row->dmg * 0.5);
    dmg *= game->upgrade_damage(owner_id, kind_i);
    Entity* aim = near.empty() ? game->get_entity(main_id) : near[i % near.size()];
    if (aim == nullptr) continue;
    const Vec2 offset = start + Vec2(-GARRISON_SPREAD + GARRISON_SPREAD * static_cast<double>(i), 0.0);
    game->spawn_projectile(*this, *aim, "arrow", dmg, offset);
  }
}

int Building::garrison_room() const {
  if (!complete || def == nullptr) return 0;
  return std::max(0, def->garrison - static_cast<int>(garrison.size()));
}

bool Building::add_to_garrison(const Unit& u) {
  if (garrison_room() <= 0) return false;
  garrison.push_back(GarrisonEntry{u.kind, u.hp, u.mounted});
  return true;
}

void Building::release_garrison() {
  if (game == nullptr) return;
  const std::vector<GarrisonEntry> inside = std::move(garrison);
  garrison.clear();
  for (size_t i = 0; i < inside.size(); ++i) {
    const GarrisonEntry& g = inside[i];
    Unit* u = game->spawn_unit(owner_id, g.kind, door() + Vec2(-30.0 + 30.0 * static_cast<double>(i), 36.0));
    if (u == nullptr) continue;
    if (g.mounted) u->mount();
    if (std::isfinite(g.hp) && g.hp > 0.0) u->hp = std::min(g.hp, u->max_hp);
  }
  game->recount_pop();
}

}  // namespace ewt
