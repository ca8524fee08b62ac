// Match services: population. The count of every clan's people and room,
// the houses' own peasant orders, and trainees going in at a training door
// (with the note a waiting trainee's clan gets).
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/format.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"

namespace ewt {

// ---------------------------------------------------------------- count

void Match::recount_pop() {
  // Both counts are rebuilt from zero instead of adjusted, so a caller may run this after any
  // change and nothing drifts.
  for (auto& ps : players) {
    ps.pop = 0;
    ps.pop_cap = 0;
  }
  for (Entity* a : actors()) {
    // The clan test must come before the index below: neutral and other non-clan owners have no
    // entry in players.
    if (a->dead || !is_clan(a->owner_id)) continue;
    PlayerState& ps = players[static_cast<size_t>(a->owner_id)];
    if (a->is_unit()) {
      ps.pop += 1;
      continue;
    }
    auto* b = static_cast<Building*>(a);
    // A queue entry takes up room before its unit exists, except at a castle, whose queue is left
    // out. The garrison counts at every building. A house with 2 queued and 1 inside adds 3.
    if (b->kind != "castle") ps.pop += static_cast<int64_t>(b->queue.size());
    ps.pop += static_cast<int64_t>(b->garrison.size());
    // An unfinished building gives no room, yet its queue and garrison were already counted above.
    if (b->complete && b->def != nullptr) ps.pop_cap += b->def->pop;
  }
  // The limit is applied after the bonus, so a bonus cannot lift a clan above pop_limit: with a
  // limit of 100, room 95 and bonus 10 give 100.
  for (auto& ps : players) ps.pop_cap = std::min<int64_t>(ps.pop_cap + ps.pop_bonus.value_or(0), pop_limit);
}

// ---------------------------------------------------------------- houses

void Match::_houses_take_turns() {
  for (size_t pi = 0; pi < players.size(); ++pi) {
    const int p = static_cast<int>(pi);
    std::vector<Building*> candidates;
    for (auto item : buildings_by_id) {
      Building* b = item.value;
      if (b->dead || b->owner_id != p || !b->trains_pawns()) continue;
      // An order starts only once the queue is empty, so this step never puts a second peasant
      // behind one in training. The time is fixed here from the clan's present peasant count.
      if (b->pawn_orders > 0 && b->queue.empty()) {
        const double t = Defs::pawn_time(pawn_count(p));
        b->queue.push_back(QueueEntry{"pawn", "", t, t});
      }
      // Only a building with no order left may ask for an automatic one, so these do not pile up.
      if (b->auto_pawns && b->pawn_orders == 0) candidates.push_back(b);
    }
    if (candidates.empty()) continue;
    const PlayerState& ps = players[pi];
    // The tests below run from population to wood and only the first shortage is named. The clock
    // is set only when a hint is shown, so a look that finds no shortage does not use up the gap.
    if (p == Defs::LOCAL && hud && time - _house_hint_t >= HOUSE_HINT_GAP) {
      const char* hint = nullptr;
      if (ps.pop >= ps.pop_cap) {
        hint = "Population full: build more (every building adds room, a House +5)";
      } else if (ps.res.get("water") < 10) {
        hint = "Peasants need water: click the lake with peasants, or build a Well";
      } else if (ps.res.get("food") < 40) {
        hint = "Peasants need food: farms or sheep";
      } else if (ps.res.get("wood") < 15) {
        hint = "Peasants need wood";
      }
      if (hint != nullptr) {
        presenter_->toast(hint);
        _house_hint_t = time;
      }
    }
    // The building that has waited longest since its last automatic order goes first. Last times
    // 40, 10, 10 with ids 3, 8, 5 give the order 5, 8, 3.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Building* a, const Building* b) {
      if (a->last_auto_t != b->last_auto_t) return a->last_auto_t < b->last_auto_t;
      return a->id < b->id;
    });
    for (Building* b : candidates) {
      const int64_t before = b->pawn_orders;
      Value cmd;
      cmd.set("type", Value("pawn"));
      cmd.set("player", Value(p));
      cmd.set("target", Value(b->id));
      cmd.set("auto", Value(true));
      _apply(cmd);
      // Whether the command was accepted shows only in pawn_orders having grown. After a refusal
      // the rest are not tried, and the refused building keeps its old last_auto_t, so it stays
      // near the front next time.
      if (b->pawn_orders <= before) break;
      b->last_auto_t = time;
    }
  }
}

// ---------------------------------------------------------------- training doors

bool Match::enter_building(Unit& u, Building& b) {
  const TrainRow* row = Defs::train_row(b.kind, u.kind);
  if (row == nullptr || b.def == nullptr || !b.complete) return false;
  const bool stable = b.def->horses > 0;
  if (stable) {
    if (u.mounted) {
      u.order_stop();
      return false;
    }
    if (b.horses <= 0) {
      _waiting_note(b, "a horse");
      return false;
    }
  }
  // A non-empty train_paid means the cost was taken earlier, so both the check and the payment are
  // skipped.
  const bool prepaid = !u.train_paid.empty();
  if (!prepaid && !can_afford(u.owner_id, row->cost)) {
    std::string keys;
    for (const std::string& k : row->cost.keys()) keys += (keys.empty() ? "" : ", ") + k;
    _waiting_note(b, strf("resources (%s)", keys.c_str()));
    return false;
  }
  // Every refusal lies above this line, so a unit that is turned away costs neither resources nor
  // a horse.
  if (!prepaid) pay(u.owner_id, row->cost);
  if (stable) {
    b.horses -= 1;
    b._update_badge();
  }
  u.train_paid = ResourceBundle{};
  // The building takes the trainee in before the unit leaves the match. u must not be used after
  // _remove, and the recount waits until both changes are done.
  b.enter_unit(row->result, row->seconds);
  _remove(u);
  play_sfx("enter", b.pos);
  recount_pop();
  return true;
}

// The gap is kept per building id, so two doors can each give a note in the same moment, while one
// door stays quiet until WAITING_NOTE_GAP has passed.
void Match::_waiting_note(const Building& b, const std::string& missing) {
  if (b.owner_id != Defs::LOCAL || !hud) return;
  auto it = _waiting_note_t.find(b.id);
  if (it != _waiting_note_t.end() && time - it->second < WAITING_NOTE_GAP) return;
  _waiting_note_t[b.id] = time;
  presenter_->toast(strf("Units are waiting at the %s for %s", b.display_name().c_str(), missing.c_str()));
}

}  // namespace ewt
