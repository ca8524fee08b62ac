/*
 * Turns the static tables in Defs into plain text, colours and picture descriptions for one
 * faction. build() is the entry point: it fills the peasant card, then one road per reachable kind
 * in ROAD_KINDS, then the hybrid cards, and returns the model by value. The static helpers each
 * format one piece and keep no state, so they can be called in any order. Pictures are only
 * described here; no image is loaded.
 */
#include "ui/unit_tree_model.h"

#include <cstdio>

#include "sim/defs.h"
#include "world/art.h"

namespace ewt {
namespace {

bool goblin(std::string_view faction) { return faction == "goblin"; }
std::string mount_word(std::string_view faction) { return goblin(faction) ? "pig" : "horse"; }

// A kind can mount when the stable has a training row for it as the walker, so adding or removing
// such a row changes both the roads and the hybrid cards.
bool stable_holds(std::string_view kind) { return Defs::train_row("stable", kind) != nullptr; }

// The building kinds of the training table in table order (first seen).
std::vector<std::string> schools() {
  std::vector<std::string> out;
  for (const TrainRow& r : Defs::TRAIN) {
    bool seen = false;
    // A linear search keeps the table order, which later decides which hall wins a road and the
    // order of the hybrids.
    for (const std::string& b : out) seen = seen || b == r.building;
    if (!seen) out.push_back(r.building);
  }
  return out;
}

TreeChip chip(const std::string& building, std::string_view faction, std::string cost, double width) {
  TreeChip c;
  c.building = building;
  c.picture = UnitTreeModel::building_picture(building, faction);
  c.name = Defs::name_for(building, faction);
  c.cost = std::move(cost);
  c.width = width;
  return c;
}

}  // namespace

std::string UnitTreeModel::cost_text(const ResourceBundle& cost, std::string_view sep) {
  std::string out;
  // The separator goes in only once something has been written, so there is none at either end: 50
  // gold and 20 wood with sep ", " give "50 gold, 20 wood". An empty bundle gives an empty string.
  for (const ResourceBundle::Entry& e : cost.entries()) {
    if (!out.empty()) out += sep;
    out += std::to_string(e.amount) + " " + e.key;
  }
  return out;
}

std::string UnitTreeModel::stats(std::string_view kind, std::string_view faction) {
  // The lookup takes the faction too, so the numbers shown may differ between clans. A kind
  // without a definition gives an empty text.
  const UnitDef* d = Defs::unit_def(kind, faction);
  if (d == nullptr) return {};
  // Cut to a whole number for display only. The melee test below uses the uncut value, so a range
  // of 100.5 reads "ranged 100".
  const int range = static_cast<int>(d->range);
  char buf[160];
  // Monk and siege are tested before the range, so they keep their own wording however short or
  // long their range is.
  if (kind == "monk") {
    std::snprintf(buf, sizeof buf, "HP %d  heals %d\nrange %d", d->hp, d->heal, range);
  } else if (kind == "siege") {
    std::snprintf(buf, sizeof buf, "HP %d  dmg %d\nrange %d, wrecks buildings", d->hp, d->dmg, range);
  } else if (d->range > 100.0) {
    std::snprintf(buf, sizeof buf, "HP %d  dmg %d\nranged %d", d->hp, d->dmg, range);
  } else {
    // Exactly 100 px still reads as melee here.
    std::snprintf(buf, sizeof buf, "HP %d  dmg %d\nmelee", d->hp, d->dmg);
  }
  return buf;
}

std::string UnitTreeModel::mounted_name(std::string_view kind, std::string_view faction) {
  return (goblin(faction) ? "Pig " : "Mounted ") + Defs::name_for(kind, faction);
}

TreePicture UnitTreeModel::face(std::string_view kind, std::string_view faction) {
  TreePicture p;
  p.faction = std::string(faction);
  if (goblin(faction)) {
    p.name = std::string(kind);
    // The drawing kind depends on whether a goblin avatar path exists for this unit; without one
    // the card falls back to the idle frame. The name is the unit kind either way.
    p.kind = Art::goblin_avatar_path(kind).empty() ? TreePicture::Kind::GoblinIdle : TreePicture::Kind::GoblinAvatar;
    return p;
  }
  // These two use a picture file of their own, so they must return before the numbered avatars,
  // where they would get 5.
  if (kind == "raider" || kind == "siege") {
    p.kind = TreePicture::Kind::File;
    p.name = kind == "raider" ? "assets/sprites/units/berserker_avatar_1.png"
                              : "assets/sprites/units/catapult_avatar_1.png";
    return p;
  }
  p.kind = TreePicture::Kind::HumanAvatar;
  // Every kind not listed here, the pawn included, gets avatar 5.
  p.number = kind == "warrior" ? 2 : kind == "archer" ? 3 : kind == "monk" ? 4 : kind == "lancer" ? 1 : 5;
  return p;
}

TreePicture UnitTreeModel::building_picture(std::string_view kind, std::string_view faction) {
  TreePicture p;
  p.kind = TreePicture::Kind::Building;
  p.name = std::string(kind);
  p.faction = std::string(faction);
  return p;
}

UnitTreeModel UnitTreeModel::build(std::string_view faction) {
  UnitTreeModel m;
  // Any faction but "goblin" becomes "human", so everything below sees one of two values. The
  // reference f points into m and stays valid until the return.
  m.faction = goblin(faction) ? "goblin" : "human";
  const std::string& f = m.faction;

  m.peasant.face = face("pawn", f);
  m.peasant.name = Defs::name_for("pawn", f);
  m.peasant.from = "from a " + Defs::name_for("house", f);
  m.peasant.cost = cost_text(Defs::PAWN_COST, "\n");

  const std::vector<std::string> halls = schools();
  for (std::string_view kind : ROAD_KINDS) {
    const TrainRow* pawn_row = nullptr;
    for (const std::string& b : halls) {
      // Halls are tried in table order and the first that turns a pawn into this kind wins; a
      // later hall with the same result is not shown on the road. The null check covers halls that
      // take no pawn.
      const TrainRow* r = Defs::train_row(b, "pawn");
      if (r != nullptr && r->result == kind) {
        pawn_row = r;
        break;
      }
    }
    if (pawn_row == nullptr) continue;  // a kind no hall makes has no road
    TreeRoad road;
    road.kind = std::string(kind);
    road.hall = chip(pawn_row->building, f, cost_text(pawn_row->cost, "  "), 146.0);
    road.soldier = {face(kind, f), Defs::name_for(kind, f), stats(kind, f), WOOD, false, 200.0};
    road.mounts = stable_holds(kind);
    // A road fills either stable and rider or no_mount, and leaves the rest at their defaults, so
    // readers should check mounts first.
    if (road.mounts) {
      road.stable = chip("stable", f, "1 " + mount_word(f), 96.0);
      char info[96];
      std::snprintf(info, sizeof info, "x%.1f speed\n%s %d HP", Defs::MOUNT_SPEED, mount_word(f).c_str(),
                    Defs::MOUNT_HP);
      road.rider = {face(kind, f), mounted_name(kind, f), info, RIDER, true, 176.0};
    } else {
      road.no_mount = "no " + mount_word(f);
    }
    m.roads.push_back(std::move(road));
  }

  // Hybrids: every way a trained soldier becomes something else, grouped by
  // what comes out, in the order first met.
  struct Way {
    // Points at the table's row rather than copying it. The pointers are used after the loop over
    // trains_at() has ended, so the rows must stay where they are.
    const TrainRow* row;
  };
  std::vector<std::pair<std::string, std::vector<Way>>> groups;
  for (const std::string& b : halls) {
    // Riders are already covered by the roads and by the last line of the hybrid card, so stable
    // rows must not form hybrids of their own.
    if (b == "stable") continue;
    for (const TrainRow* r : Defs::trains_at(b)) {
      if (r->walker == "pawn") continue;
      auto it = groups.begin();
      while (it != groups.end() && it->first != r->result) ++it;
      if (it == groups.end()) {
        groups.push_back({r->result, {}});
        // push_back may move the vector's storage, which makes the old iterator invalid, so it is
        // taken afresh.
        it = groups.end() - 1;
      }
      it->second.push_back({r});
    }
  }
  for (const auto& [result, ways] : groups) {
    TreeHybrid h;
    h.result = result;
    for (const Way& w : ways) {
      h.recipes.push_back({w.row->walker, face(w.row->walker, f), Defs::name_for(w.row->walker, f), w.row->building,
                           building_picture(w.row->building, f), Defs::name_for(w.row->building, f)});
    }
    std::string info = stats(result, f);
    // Flattens the statistics to one line, "HP 40  dmg 8\nmelee" becoming "HP 40  dmg 8  melee".
    // This has to come before the cost and stable lines are added, as their line breaks must
    // remain.
    for (size_t i = info.find('\n'); i != std::string::npos; i = info.find('\n', i)) info.replace(i, 1, "  ");
    // The cost is that of the first way in table order. front() is valid because a group gets its
    // first way as soon as it is made.
    info += "\n" + cost_text(ways.front().row->cost, "  ");
    if (stable_holds(result)) info += "\n" + Defs::name_for("stable", f) + ": " + mounted_name(result, f);
    h.card = {face(result, f), Defs::name_for(result, f), info, HYBRID, true, 196.0};
    m.hybrids.push_back(std::move(h));
  }
  return m;
}

}  // namespace ewt
