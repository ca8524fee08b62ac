/*
 * Turns the match state and the player's selection into plain panel data, and a pressed button
 * back into a command. build_panel drops dead or missing entities, picks between nothing, the army
 * chip and the full panel, then fills in texts, portrait and buttons, with build_menu_buttons and
 * building_buttons supplying the longer sets. Greyed states go on last through greyed_now, which
 * regrey runs again later without making a new list. selection_key gives the caller a string to
 * compare, so it knows when the list itself has to be rebuilt. The functions keep no state between
 * calls.
 */
#include "ui/hud_selection.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/format.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "world/art.h"

namespace ewt {

namespace {

// The local faction's name for a kind.
std::string local_name(const Match& m, const std::string& kind) {
  return Defs::name_for(kind, m.faction_of(Defs::LOCAL));
}

// Keeps what follows the last space, so a two-word name still fits the peasant button: "Goblin
// Peasant" would give "Peasant". A name without a space comes back whole, and one ending in a
// space gives an empty string.
std::string last_word(const std::string& s) {
  const size_t sp = s.find_last_of(' ');
  return sp == std::string::npos ? s : s.substr(sp + 1);
}

// Null for an owner that is not a clan, so callers test the result before use. The is_clan check
// has to come before the cast, because a negative number turned into size_t becomes a huge index.
const PlayerState* clan(const Match& m, int p) {
  return m.is_clan(p) ? &m.players[static_cast<size_t>(p)] : nullptr;
}

// Is an upgrade being researched at any of clan p's buildings?
bool researching(const Match& m, int p, const std::string& key) {
  // The whole queue of each building is searched, not just its front, so an upgrade still waiting
  // behind other work counts as taken. Dead buildings are passed over, so a queue lost with its
  // building does not block the upgrade.
  for (auto item : m.buildings_by_id) {
    const Building* b = item.value;
    if (b->dead || b->owner_id != p) continue;
    for (const QueueEntry& q : b->queue) {
      if (q.research == key) return true;
    }
  }
  return false;
}

// Buttons carry an id rather than a pointer, and this looks it up afresh, so a building lost since
// the panel was built comes back as null. The is_building test is what makes the static_cast
// valid.
const Building* live_building(const Match& m, EntityId id) {
  const Entity* e = m.get_entity(id);
  if (e == nullptr || e->dead || !e->is_building()) return nullptr;
  return static_cast<const Building*>(e);
}

// Sets only the fields common to the buttons; arg, tooltip, red and pressed keep their defaults
// until the caller fills them in. A target of -1 marks a button that is tied to no building.
PanelButton button(PanelAct act, std::string caption, PanelPicture pic, EntityId target = -1) {
  PanelButton b;
  b.act = act;
  b.caption = std::move(caption);
  b.picture = std::move(pic);
  b.target = target;
  return b;
}

// Avatar numbers of the human kinds (before the clan offset).
int avatar_base(const std::string& kind) {
  // The numbers 1 to 5 form one block per clan, which is why portrait steps by 5 for each owner. 0
  // means the kind has no numbered avatar, and callers must test for it.
  if (kind == "pawn") return 5;
  if (kind == "warrior") return 2;
  if (kind == "archer") return 3;
  if (kind == "monk") return 4;
  if (kind == "lancer") return 1;
  return 0;
}

bool has_goblin_avatar(const std::string& kind) {
  for (const Art::GoblinAvatar& a : Art::GOBLIN_AVATARS) {
    if (a.kind == kind) return true;
  }
  return false;
}

}  // namespace

// ------------------------------------------------------------------ texts

int whole_percent(double share) {
  const double p = share * 100.0;
  // Tested before the clamp, because std::clamp passes NaN through and casting NaN to int is
  // undefined.
  if (!std::isfinite(p)) return 0;
  // The small addition makes up for binary rounding: 0.29 * 100 comes out just under 29 and would
  // otherwise floor to 28. Clamping to a billion either way keeps the cast within int. Shares
  // above 1 are not cut to 100.
  return static_cast<int>(std::clamp(std::floor(p + 1e-9), -1e9, 1e9));
}

// A key without a short form is written out in full straight after its amount, so 5 of "stone"
// would read "5stone". An empty bundle gives an empty string.
std::string cost_text(const ResourceBundle& cost) {
  std::string out;
  for (const ResourceBundle::Entry& e : cost.entries()) {
    std::string unit = e.key;
    if (e.key == "wood") unit = "w";
    else if (e.key == "gold") unit = "g";
    else if (e.key == "food") unit = "f";
    else if (e.key == "water") unit = "wtr";
    if (!out.empty()) out += ' ';
    out += strf("%lld", static_cast<long long>(e.amount)) + unit;
  }
  return out;
}

std::string kind_summary(const std::vector<Entity*>& sel) {
  // A vector searched from the front, rather than a map, keeps the names in order of first
  // appearance: Archer, Warrior, Archer gives "2 Archer, 1 Warrior". Grouping is by display name,
  // so two kinds that share a name are counted together.
  std::vector<std::pair<std::string, int>> counts;
  for (const Entity* e : sel) {
    const std::string name = e->display_name();
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == name; });
    if (it == counts.end()) counts.emplace_back(name, 1);
    else it->second += 1;
  }
  std::string out;
  for (const auto& [name, n] : counts) {
    if (!out.empty()) out += ", ";
    out += strf("%d %s", n, name.c_str());
  }
  return out;
}

std::string trim_info(const std::string& s) {
  const char* blanks = " \t\r\n";
  const size_t a = s.find_first_not_of(blanks);
  if (a == std::string::npos) return "";
  // Cannot fail here, since the search above already found a character that is not blank.
  const size_t b = s.find_last_not_of(blanks);
  return s.substr(a, b - a + 1);
}

// Cuts just before the nth line break: with n = 2, "a\nb\nc" finds breaks at 1 and 3 and returns
// "a\nb". A text with fewer than n breaks comes back whole, and n of 0 or less skips the loop and
// gives an empty string.
std::string first_lines(const std::string& s, int n) {
  size_t from = 0;
  for (int i = 0; i < n; ++i) {
    const size_t at = s.find('\n', from);
    if (at == std::string::npos) return s;
    if (i == n - 1) return s.substr(0, at);
    from = at + 1;
  }
  return "";
}

// The order of the tests decides which reason is shown when several hold: an order already under
// way, then Auto being off, then population, then cost. Owners that are not clans get no line.
std::string peasant_status(const Match& m, const Building& b) {
  const PlayerState* ps = clan(m, b.owner_id);
  if (ps == nullptr) return "";
  if (b.pawn_orders > 0) return strf("Making a peasant: %d%%", whole_percent(b.train_progress()));
  if (!b.auto_pawns) return "Auto is off";
  if (ps->pop >= ps->pop_cap) {
    // Tells a cap that can still rise from one that has reached the match's limit. With 20 of 20
    // people and a limit of 100 the text is "Stopped: population full (20/20)"; with the cap at
    // 100 as well it is the limit message.
    if (ps->pop_cap >= m.pop_limit) return "Population limit reached";
    return strf("Stopped: population full (%lld/%lld)", static_cast<long long>(ps->pop),
                static_cast<long long>(ps->pop_cap));
  }
  // Names only the first resource that falls short, in the order of the cost bundle, even if
  // others are lacking too.
  for (const ResourceBundle::Entry& e : Defs::PAWN_COST.entries()) {
    const int64_t have = ps->res.get(e.key);
    if (have < e.amount) {
      return strf("Stopped: need %lld %s (have %lld)", static_cast<long long>(e.amount), e.key.c_str(),
                  static_cast<long long>(have));
    }
  }
  return "Waiting its turn";
}

// Lines are added with a leading line break whether or not the fire warning came first, so the
// result may start with a blank line. info_text trims that away; a caller using this function
// directly has to do the same.
std::string building_info(const Match& m, const Building& b) {
  if (!b.complete) return strf("Building... %d%%", whole_percent(b.progress));
  std::string t;
  if (b.burning()) t = "ON FIRE! Send peasants";
  const BuildingDef* def = b.def;
  if (b.is_field()) {
    if (b.owner_id == Defs::NEUTRAL) return strf("Wild field (%s)", def->farmers > 1 ? "big" : "small");
    if (b.owner_id != Defs::LOCAL) return t + "\nEnemy field";
    if (b.ripe_food > 0) return t + strf("\nRipe! %lld food", static_cast<long long>(b.ripe_food));
    const double water = std::isfinite(b.water_level) ? b.water_level : 0.0;
    // water_level runs to 100 while whole_percent expects a share, hence the division: a level of
    // 50 becomes 0.5 and prints as 50%. The non-finite case was already turned into 0 above, so it
    // also reads as dry.
    return t + strf("\nGrowing %d%%  Water %d%%%s  Farmers %d", whole_percent(b.growth),
                    whole_percent(water / 100.0), water <= 0.0 ? " (dry!)" : "", m.workers_on(b));
  }
  if (def == nullptr) return t;
  // Only the owner sees the peasant line, so an enemy building does not give away its stock or
  // population.
  if (b.trains_pawns() && b.owner_id == Defs::LOCAL) t += "\n" + peasant_status(m, b);
  if (def->garrison > 0) t += strf("\nInside: %d/%d", static_cast<int>(b.garrison.size()), def->garrison);
  // Buildings that hold horses, and below them water buildings, return here with their own count,
  // so the queue text further down is not reached for them.
  if (def->horses > 0) return t + strf("\nHorses: %lld/%d", static_cast<long long>(b.horses), def->horses);
  if (def->water) return t + strf("\nCarriers: %d", m.workers_on(b));
  if (!b.queue.empty()) {
    // Only the front entry is shown, as train_progress is paired with it; entries waiting behind
    // it are not mentioned.
    const QueueEntry& q = b.queue.front();
    const int pct = whole_percent(b.train_progress());
    if (q.is_research()) {
      // A loaded save may carry a key this version does not know: show it as it stands.
      const UpgradeDef* up = Defs::upgrade(q.research);
      t += strf("\nForging %s %d%%", up != nullptr ? up->name.c_str() : q.research.c_str(), pct);
    } else {
      const std::string& nm = Defs::name_for(q.result, m.faction_of(b.owner_id));
      // Falls back to the raw kind when the faction has no name for it, so the line never lacks a
      // subject.
      t += strf("\nTraining %s %d%%", nm.empty() ? q.result.c_str() : nm.c_str(), pct);
    }
  }
  return t;
}

std::string info_text(const Match& m, const Entity& e) {
  std::string t;
  if (e.is_resource()) {
    const auto& r = static_cast<const ResourceNode&>(e);
    // Wild horses are resource nodes too, but an amount left would mean nothing for them, so their
    // text stays empty and the line is hidden.
    if (r.kind != "horse") t = strf("%lld %s left", static_cast<long long>(r.amount), r.res.c_str());
  } else if (e.is_building()) {
    t = building_info(m, static_cast<const Building&>(e));
  }
  return trim_info(t);
}

// --------------------------------------------------------------- pictures

PanelPicture portrait(const Match& m, const Entity& e) {
  // The tests run from special to general and the order matters: a mounted lancer must meet the
  // horseman picture before avatar_base matches "lancer" on foot. A unit that matches nothing gets
  // the idle frame of its own sprite.
  const int o = e.owner_id;
  if (e.is_building()) {
    PanelPicture p = PanelPicture::of(PanelPicture::Kind::Building);
    p.what = e.kind;
    p.color = Defs::clan_color(o);
    p.faction = m.faction_of(o);
    p.owner = o;
    return p;
  }
  if (e.is_resource()) {
    const auto& r = static_cast<const ResourceNode&>(e);
    if (r.kind == "horse") {
      PanelPicture p = PanelPicture::of(PanelPicture::Kind::WildHorse);
      // Brings any variant into 0 to 2, negatives included: in C++ -1 % 3 is -1, then adding 3
      // gives 2 and the last remainder keeps it at 2.
      p.n = static_cast<int>(((r.variant % 3) + 3) % 3);
      return p;
    }
    if (r.res == "gold") return PanelPicture::icon(3);
    if (r.res == "food") return PanelPicture::icon(4);
    return PanelPicture::icon(2);
  }
  if (!e.is_unit()) return PanelPicture{};
  const auto& u = static_cast<const Unit&>(e);
  if (u.faction == "goblin" && has_goblin_avatar(u.kind)) {
    PanelPicture p = PanelPicture::of(PanelPicture::Kind::GoblinAvatar);
    p.what = u.kind;
    return p;
  }
  // The picture files exist under numbers 1 to 5, one above the owner number, so owners outside 0
  // to 4 must not form a path and go on to the later cases.
  const bool clan04 = o >= 0 && o <= 4;
  if (u.faction == "human" && clan04) {
    const char* stem = u.kind == "raider" ? "berserker" : u.kind == "siege" ? "catapult" : u.kind == "king" ? "king" : nullptr;
    if (stem != nullptr) return PanelPicture::file(strf("assets/sprites/units/%s_avatar_%d.png", stem, o + 1));
  }
  if (u.kind == "lancer" && u.mounted && clan04) {
    return PanelPicture::file(strf("assets/sprites/units/horseman_avatar_%d.png", o + 1));
  }
  if (u.kind == "aren") return PanelPicture::avatar(5);
  if (const int base = avatar_base(u.kind); base > 0) {
    // Each clan's block of five follows the last, so an archer of owner 2 is 3 + 10 = 13. Negative
    // owners share the first block and owners above 4 share the last, which keeps the number
    // between 1 and 25.
    const int offset = o < 0 ? 0 : o > 4 ? 20 : o * 5;
    return PanelPicture::avatar(base + offset);
  }
  PanelPicture p = PanelPicture::of(PanelPicture::Kind::UnitIdle);
  p.what = u.kind;
  p.color = Defs::clan_color(o);
  p.faction = u.faction;
  p.owner = o;
  return p;
}

// Needs only a kind, since the unit on a training button does not exist yet. Outside the goblin
// faction the pictures are those of the first clan whatever the local colours, and a kind without
// an avatar borrows number 5, the pawn's.
PanelPicture portrait_for(const Match& m, const std::string& kind) {
  if (m.faction_of(Defs::LOCAL) == "goblin") {
    PanelPicture p = PanelPicture::of(has_goblin_avatar(kind) ? PanelPicture::Kind::GoblinAvatar : PanelPicture::Kind::GoblinIdle);
    p.what = kind;
    return p;
  }
  if (kind == "king") return PanelPicture::file("assets/sprites/units/king_avatar_1.png");
  if (kind == "siege") return PanelPicture::file("assets/sprites/units/catapult_avatar_1.png");
  if (kind == "raider") return PanelPicture::file("assets/sprites/units/berserker_avatar_1.png");
  const int base = avatar_base(kind);
  return PanelPicture::avatar(base > 0 ? base : 5);
}

// ------------------------------------------------------------------ panel

std::vector<Entity*> live_selection(const Match& m, const SelectionView& v) {
  // Selection order is kept, which matters because build_panel takes the name, portrait and
  // ownership from the first entry left. Ids that no longer resolve are skipped here, so later
  // code need not test for null.
  std::vector<Entity*> out;
  for (EntityId id : v.selected) {
    Entity* e = m.get_entity(id);
    if (e != nullptr && !e->dead) out.push_back(e);
  }
  return out;
}

std::vector<Unit*> own_units(const std::vector<Entity*>& sel) {
  std::vector<Unit*> out;
  for (Entity* e : sel) {
    if (e->is_unit() && e->owner_id == Defs::LOCAL) out.push_back(static_cast<Unit*>(e));
  }
  return out;
}

// The tests run left to right, so a null pointer stops at once and the cast is reached only for a
// unit.
bool is_own_soldier(const Entity* e) {
  return e != nullptr && e->is_unit() && e->owner_id == Defs::LOCAL && !static_cast<const Unit*>(e)->is_pawn();
}

// Joins values that decide which buttons appear or what their captions say. The upgrade count is
// in it because an owned upgrade shows a tick instead of its price, and the garrison because
// Release shows how many are inside.
std::string selection_key(const Match& m, const SelectionView& v, const std::vector<Entity*>& sel) {
  if (sel.empty()) return "";
  const Entity* first = sel.front();
  const PlayerState* ps = clan(m, Defs::LOCAL);
  const int upgrades = ps != nullptr ? static_cast<int>(ps->upgrades.size()) : 0;
  const Building* b = first->is_building() ? static_cast<const Building*>(first) : nullptr;
  const int garrison = b != nullptr ? static_cast<int>(b->garrison.size()) : 0;
  // A finished building 12 selected alone, with the village tab, no upgrades, nobody inside, two
  // entries queued and Auto on, ends up as "12:1::village:0:0:true:2:1". The empty place between
  // the colons is place_kind.
  std::string key = strf("%lld:%d:%s:%s:%d:%d", static_cast<long long>(first->id), static_cast<int>(sel.size()),
                         v.place_kind.c_str(), v.build_tab.c_str(), upgrades, garrison);
  if (b != nullptr) {
    key += strf(":%s:%d", b->complete ? "true" : "false", static_cast<int>(b->queue.size()));
    // The Auto caption follows the flag when the command lands, however late
    // (a network turn can bring it well after the next refresh).
    if (b->trains_pawns()) key += strf(":%d", b->auto_pawns ? 1 : 0);
  }
  return key;
}

std::vector<PanelButton> build_menu_buttons(const Match& m, const std::string& build_tab) {
  std::vector<PanelButton> out;
  // Any tab name other than "army" opens the village list, so an unknown or empty value still
  // gives a usable menu.
  const bool army = build_tab == "army";
  PanelButton village = button(PanelAct::Tab, "Village", PanelPicture{});
  village.arg = "village";
  village.pressed = !army;
  PanelButton military = button(PanelAct::Tab, "Army", PanelPicture{});
  military.arg = "army";
  military.pressed = army;
  out.push_back(village);
  out.push_back(military);
  const std::string faction = m.faction_of(Defs::LOCAL);
  auto add = [&](const char* kind) {
    const BuildingDef* def = Defs::building_def(kind);
    // Kinds without a definition are left out, since there would be no cost to print.
    if (def == nullptr) return;
    PanelPicture pic = PanelPicture::of(PanelPicture::Kind::Building);
    pic.what = kind;
    pic.color = "blue";
    pic.faction = faction;  // the plain blue set, whatever the clan's colours
    PanelButton b = button(PanelAct::Place, Defs::name_for(kind, faction) + "\n" + cost_text(def->cost), pic);
    b.arg = kind;
    out.push_back(b);
  };
  if (army) {
    for (const char* k : Defs::BUILD_MILITARY) add(k);
  } else {
    for (const char* k : Defs::BUILD_ECONOMY) add(k);
  }
  // Done here as well as in build_panel because this menu can be requested by itself.
  for (PanelButton& b : out) b.greyed = greyed_now(m, b);
  return out;
}

namespace {

// Appends to out in the order the buttons are shown. Its caller passes only finished buildings
// selected alone, and it has already checked that the local clan owns them.
void building_buttons(const Match& m, const Building& b, std::vector<PanelButton>& out) {
  const std::string faction = m.faction_of(Defs::LOCAL);
  const BuildingDef* def = b.def;
  if (def == nullptr) return;
  const EntityId id = b.id;
  if (b.kind == "castle") {
    PanelButton k = button(PanelAct::Hero, local_name(m, "king") + "\n" + cost_text(Defs::HERO_COST),
                           portrait_for(m, "king"), id);
    k.tooltip = "Your hero (one at a time): tough, heals between fights, and soldiers near him deal +10% damage";
    out.push_back(k);
  }
  if (b.trains_pawns()) {
    out.push_back(button(PanelAct::Pawn, last_word(local_name(m, "pawn")) + "\n" + cost_text(Defs::PAWN_COST),
                         portrait_for(m, "pawn"), id));
    out.push_back(button(PanelAct::Auto, std::string("Auto: ") + (b.auto_pawns ? "ON" : "off"), PanelPicture::icon(7), id));
  }
  if (def->forge) {
    const PlayerState* ps = clan(m, Defs::LOCAL);
    for (const UpgradeDef& up : Defs::UPGRADES) {
      // An owned upgrade keeps its button, with a tick in place of the price, and greyed_now then
      // greys it.
      const bool owned = ps != nullptr && ps->has_upgrade(up.key);
      PanelButton r = button(PanelAct::Research, up.name + "\n" + (owned ? std::string("✔") : cost_text(up.cost)),
                             PanelPicture::icon(5), id);
      r.arg = up.key;
      r.tooltip = up.info;
      out.push_back(r);
    }
  }
  if (def->horses > 0) {
    PanelButton mount = button(PanelAct::Mount,
                               strf("Mount\n%lld horse%s", static_cast<long long>(b.horses), b.horses == 1 ? "" : "s"),
                               portrait_for(m, "warrior"), id);
    mount.tooltip = "Sends your nearest soldier without a horse in (Warrior, Archer, Lancer or Monk)";
    out.push_back(mount);
    PanelPicture horse = PanelPicture::of(PanelPicture::Kind::WildHorse);
    PanelButton c = button(PanelAct::Catch, "Catch\nhorse", horse, id);
    c.tooltip = "Your nearest peasant catches wild horses for this Stable until it is full";
    out.push_back(c);
  }
  const std::vector<const TrainRow*> rows = Defs::trains_at(b.kind);
  // Where horses are kept, the Mount button stands in for the training rows, since it sends "any"
  // walker. The rows are still fetched, as they also decide on the Rally button below.
  if (def->horses <= 0) {
    for (const TrainRow* row : rows) {
      PanelButton t = button(PanelAct::Recruit, local_name(m, row->result) + "\n" + cost_text(row->cost),
                             portrait_for(m, row->result), id);
      t.arg = row->walker;
      t.tooltip = strf("Sends your nearest %s in", local_name(m, row->walker).c_str());
      out.push_back(t);
    }
  }
  if (b.trains_pawns() || !rows.empty()) {
    out.push_back(button(PanelAct::Rally, "Rally", PanelPicture::file("assets/ui/cursors/Cursor_03.png"), id));
  }
  if (def->garrison > 0 && !b.garrison.empty()) {
    out.push_back(button(PanelAct::Release, strf("Release\n%d inside", static_cast<int>(b.garrison.size())),
                         PanelPicture::icon(8), id));
  }
  // Farms stop here, so they get neither Move nor Turn.
  if (def->farm) return;
  out.push_back(button(PanelAct::Move, "Move", PanelPicture::icon(8), id));
  if (Defs::can_turn(b.kind, faction)) out.push_back(button(PanelAct::Turn, "Turn", PanelPicture::icon(7), id));
}

}  // namespace

std::optional<std::string> army_chip_text(const Match& m, const SelectionView& v) {
  if (!v.touch || !v.enabled) return std::nullopt;
  const std::vector<Entity*> sel = live_selection(m, v);
  // One peasant, building or foreign entity in the selection is enough to refuse the chip, and
  // build_panel then shows the full panel. The empty test is needed because all_of is true for an
  // empty range.
  if (sel.empty() || !std::all_of(sel.begin(), sel.end(), [](const Entity* e) { return is_own_soldier(e); })) {
    return std::nullopt;
  }
  return strf("%d selected: %s", static_cast<int>(sel.size()), kind_summary(sel).c_str());
}

PanelContent build_panel(const Match& m, const SelectionView& v) {
  PanelContent c;
  const std::vector<Entity*> sel = live_selection(m, v);
  // The default content is Hidden, so an empty selection or disabled input needs nothing more.
  if (sel.empty() || !v.enabled) return c;
  if (auto chip = army_chip_text(m, v)) {
    c.show = PanelContent::Show::ArmyChip;
    c.chip_text = *chip;
    return c;
  }
  c.show = PanelContent::Show::Panel;
  const Entity* first = sel.front();
  c.first = first->id;
  c.key = selection_key(m, v, sel);
  c.portrait = portrait(m, *first);
  if (sel.size() > 1) {
    c.name = strf("%d selected", static_cast<int>(sel.size()));
    std::set<std::string> names;
    for (const Entity* e : sel) names.insert(e->display_name());
    // When all share one name the count in the name line is enough and the information line stays
    // empty; only a mixed selection is broken down by name.
    if (names.size() > 1) c.info = kind_summary(sel);
  } else {
    c.name = first->display_name();
    c.info = info_text(m, *first);
  }

  std::vector<PanelButton>& out = c.buttons;
  const std::string faction = m.faction_of(Defs::LOCAL);
  // While a building is being placed, the placement buttons replace all others and the function
  // returns early. Skipping the greying loop does no harm, because greyed_now is false for these
  // three actions.
  if (!v.place_kind.empty()) {
    if (v.place_kind != "wall" && v.touch) out.push_back(button(PanelAct::BuildHere, "Build here", PanelPicture::icon(1)));
    if (Defs::can_turn(v.place_kind, faction)) {
      out.push_back(button(PanelAct::TurnGhost, v.touch ? "Turn" : "Turn (R)", PanelPicture::icon(7)));
    }
    PanelButton cancel = button(PanelAct::CancelPlace, "Cancel", PanelPicture::icon(9));
    cancel.red = true;
    out.push_back(cancel);
    return c;
  }
  // Entities of others show portrait and texts but no buttons. Only the first entry's owner is
  // tested; own_units then filters the rest.
  if (first->owner_id != Defs::LOCAL) return c;
  const std::vector<Unit*> mine = own_units(sel);
  const bool any_pawn = std::any_of(mine.begin(), mine.end(), [](const Unit* u) { return u->is_pawn(); });
  const bool any_soldier = std::any_of(mine.begin(), mine.end(), [](const Unit* u) { return !u->is_pawn(); });
  if (any_pawn) {
    for (PanelButton& b : build_menu_buttons(m, v.build_tab)) out.push_back(std::move(b));
  }
  // On the touch layout Stop is left out as soon as a soldier is among the units. command_for
  // refuses such a selection too, so the two conditions belong together.
  if (!mine.empty() && (!v.touch || !any_soldier)) {
    PanelButton stop = button(PanelAct::Stop, "Stop", PanelPicture::icon(9));
    stop.red = true;
    out.push_back(stop);
  }
  if (!v.touch && any_soldier) out.push_back(button(PanelAct::Retreat, "Retreat", PanelPicture::icon(8)));
  if (sel.size() == 1 && first->is_building()) {
    const auto& b = static_cast<const Building&>(*first);
    if (b.complete) building_buttons(m, b, out);
  }
  // Runs after the whole list is in place so that each button gets its state from the one rule
  // regrey also uses.
  for (PanelButton& b : out) b.greyed = greyed_now(m, b);
  return c;
}

// Only four actions can be greyed. A hero is refused while one exists, but his price is not looked
// at here, so the button stays live for a clan that cannot pay.
bool greyed_now(const Match& m, const PanelButton& b) {
  switch (b.act) {
    case PanelAct::Place: {
      const BuildingDef* def = Defs::building_def(b.arg);
      return def == nullptr || !m.can_afford(Defs::LOCAL, def->cost);
    }
    case PanelAct::Hero:
      return m.has_hero(Defs::LOCAL);
    case PanelAct::Research: {
      const UpgradeDef* up = Defs::upgrade(b.arg);
      const PlayerState* ps = clan(m, Defs::LOCAL);
      // Unknown key, no clan or already owned all grey the button before up->cost is read, so the
      // pointer is valid on the next line.
      if (up == nullptr || ps == nullptr || ps->has_upgrade(b.arg)) return true;
      return !m.can_afford(Defs::LOCAL, up->cost) || researching(m, Defs::LOCAL, b.arg);
    }
    case PanelAct::Catch: {
      const Building* st = live_building(m, b.target);
      // Greyed once the stable is full or gone: with room for 4 horses it stays live at 3 and
      // greys at 4.
      return st == nullptr || st->def == nullptr || st->horses >= st->def->horses;
    }
    default:
      return false;
  }
}

bool regrey(const Match& m, std::vector<PanelButton>& buttons) {
  bool changed = false;
  for (PanelButton& b : buttons) {
    // The state is worked out for every button even after a change was found; stopping early would
    // leave later buttons with old greys.
    const bool g = greyed_now(m, b);
    changed = changed || g != b.greyed;
    b.greyed = g;
  }
  return changed;
}

std::optional<Value> command_for(const Match& m, const PanelButton& b, const std::vector<Entity*>& selected) {
  const int p = Defs::LOCAL;
  // Checks the building again at the moment of the press, because it may have fallen since the
  // panel was drawn. Returns an empty optional then, so callers adding further fields must test it
  // first.
  auto on_building = [&](const char* type) -> std::optional<Value> {
    if (live_building(m, b.target) == nullptr) return std::nullopt;
    Value v = Command::make(type, p);
    v.set("target", Value(b.target));
    return v;
  };
  switch (b.act) {
    case PanelAct::Stop: {
      std::vector<EntityId> ids;
      for (const Unit* u : own_units(selected)) {
        // One soldier among the units cancels the whole command rather than stopping just the
        // peasants.
        if (!u->is_pawn()) return std::nullopt;  // soldiers hold through Controls
        ids.push_back(u->id);
      }
      if (ids.empty()) return std::nullopt;
      return Command::with_ids("stop", p, ids);
    }
    case PanelAct::Hero: return on_building("hero");
    case PanelAct::Pawn: return on_building("pawn");
    case PanelAct::Auto: return on_building("auto");
    case PanelAct::Catch: return on_building("horses");
    case PanelAct::Release: return on_building("release");
    case PanelAct::Turn: return on_building("turn");
    case PanelAct::Research: {
      auto v = on_building("research");
      if (v) v->set("key", Value(b.arg));
      return v;
    }
    case PanelAct::Mount:
    case PanelAct::Recruit: {
      auto v = on_building("recruit");
      // Mount shares the recruit command and differs only in the walker: "any" leaves the choice
      // open, while Recruit passes the kind held in arg.
      if (v) v->set("walker", Value(b.act == PanelAct::Mount ? std::string("any") : b.arg));
      return v;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace ewt
