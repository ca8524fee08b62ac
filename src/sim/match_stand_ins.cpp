// The smallest forms of the command-set operations that the match services
// need (the purse, the refusal line, sending a unit to train, the peasant
// order of a house, a power). The command set replaces this file.
#include "core/format.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {

void Match::_say(int p, const std::string& text) {
  // Refusals for other players, or in a match without a HUD, are dropped silently.
  if (p != Defs::LOCAL || !hud) return;
  presenter_->toast(text);
  presenter_->play("error", std::nullopt);
  if (faction_of(p) != "goblin") presenter_->voice("voice_cant", std::nullopt, 2500);
}

bool Match::can_afford(int p, const ResourceBundle& cost) const {
  // The clan test guards the index. An owner outside the clans can afford nothing, whatever the
  // cost.
  return is_clan(p) && players[static_cast<size_t>(p)].res.covers(cost);
}

bool Match::pay(int p, const ResourceBundle& cost) {
  return is_clan(p) && players[static_cast<size_t>(p)].res.pay(cost);
}

void Match::_auto_train(Unit& u, Building& b) {
  const TrainRow* row = Defs::train_row(b.kind, u.kind);
  const ResourceBundle cost = row != nullptr ? row->cost : ResourceBundle{};
  u.order_train(b);
  // If the clan cannot pay now, the unit still walks there with an empty train_paid, and
  // enter_building() asks for the price at the door.
  if (!cost.empty() && pay(u.owner_id, cost)) u.train_paid = cost;
}

int Match::pawn_count(int p) const {
  int n = 0;
  for (auto item : units_by_id) {
    if (!item.value->dead && item.value->owner_id == p && item.value->is_pawn()) ++n;
  }
  return n;
}

int64_t Match::_queued_pop(int p) const {
  int64_t n = 0;
  for (auto item : buildings_by_id) {
    if (!item.value->dead && item.value->owner_id == p) n += item.value->pawn_orders;
  }
  return n;
}

void Match::_apply(const Value& cmd) {
  const std::string type = cmd.get_string("type", "");
  const int64_t p64 = cmd.get_int("player", -1);
  // The range is tested in 64 bits before narrowing; cut to an int first, 4294967296 could pass as
  // player 0.
  if (p64 < 0 || p64 >= static_cast<int64_t>(players.size())) return;
  const int p = static_cast<int>(p64);
  if (type == "power") {
    _use_power(p, cmd.get_string("name", ""));
    return;
  }
  if (type != "pawn") return;
  Entity* e = get_entity(cmd.get_int("target", -1));
  // A clan can give orders only to its own buildings.
  if (e == nullptr || !e->is_building() || e->owner_id != p) return;
  auto* b = static_cast<Building*>(e);
  if (!b->trains_pawns()) return;
  const bool quiet = cmd.get_bool("auto", false);
  const PlayerState& ps = players[static_cast<size_t>(p)];
  // Open orders count as people already: with 18 living, 2 ordered and a cap of 20, the next order
  // is refused.
  const int64_t n = ps.pop + _queued_pop(p);
  if (n >= ps.pop_cap) {
    if (!quiet) {
      _say(p, ps.pop_cap >= pop_limit ? strf("Population limit reached (%d)", pop_limit) : "Build more Houses");
    }
    return;
  }
  // The price is taken last, so an order refused for lack of room costs nothing.
  if (!pay(p, Defs::PAWN_COST)) {
    if (!quiet) _say(p, "A peasant needs 40 food, 15 wood and 10 water");
    return;
  }
  b->order_pawn();
}

}  // namespace ewt
