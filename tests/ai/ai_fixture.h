#pragma once
// A flat two-clan field with a computer player for clan 1 that thinks on
// demand; the tests read the commands it queues.
#include <string>
#include <vector>

#include "ai/ai_player.h"
#include "sim/bare_match.h"

namespace ewt::test {

struct AiField {
  BareMatch bm;
  AiPlayer ai;
  static constexpr int ME = 1;
  static constexpr int FOE = 0;

  explicit AiField(const std::string& level = "medium", int clans = 2) : bm(clans, std::vector<std::string>(60, std::string(90, '.'))) {
    ai.setup(bm.m, ME, level);
  }
  Match& m() { return bm.m; }
  PlayerState& me() { return bm.m.players[ME]; }

  // Runs one think now on the current state and returns what it queued.
  std::vector<Value> think() {
    bm.m.command_queue.clear();
    bm.m._build_grid();
    ai.think();
    std::vector<Value> out = bm.m.command_queue;
    bm.m.command_queue.clear();
    return out;
  }
  std::vector<Value> of_type(const std::vector<Value>& cmds, const std::string& type) {
    std::vector<Value> out;
    for (const Value& c : cmds) {
      if (c.get_string("type") == type) out.push_back(c);
    }
    return out;
  }
  static std::vector<EntityId> ids(const Value& c) {
    std::vector<EntityId> out;
    for (const Value& v : c.get_array("ids")) out.push_back(v.as_int());
    return out;
  }
  Unit* pawn(Cell c, S state = S::IDLE, int owner = ME) {
    Unit* u = bm.unit(owner, "pawn", c);
    if (u != nullptr) u->state = state;
    return u;
  }
  std::vector<Unit*> pawns(int n, Cell from, S state = S::IDLE) {
    std::vector<Unit*> out;
    for (int i = 0; i < n; ++i) out.push_back(pawn(Cell(from.x + i % 6, from.y + i / 6), state));
    return out;
  }
  std::vector<Unit*> soldiers(int n, const std::string& kind, Cell from, int owner = ME) {
    std::vector<Unit*> out;
    for (int i = 0; i < n; ++i) out.push_back(bm.unit(owner, kind, Cell(from.x + i % 6, from.y + i / 6)));
    return out;
  }
  // Plenty of everything.
  void rich() { bm.set_res(ME, 5000, 5000, 5000, 5000); }
  void room(int64_t cap, int64_t pop) {
    me().pop_cap = cap;
    me().pop = pop;
  }
};

}  // namespace ewt::test
