#pragma once
// One clan's record: stock, honour, population, powers, upgrades, counters
// and faction. Saved whole; to_value/from_value use the save's keys.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/value.h"
#include "sim/resource_bundle.h"

namespace ewt {

struct PlayerState {
  ResourceBundle res;                    // "res": wood, gold, food, water
  int64_t honour = 0;
  int64_t pop = 0;                       // only recount_pop writes pop and pop_cap
  int64_t pop_cap = 0;
  double horn_t = 0.0;                   // seconds of war horn left
  std::map<std::string, double> cooldowns{{"horn", 0.0}, {"mend", 0.0}};
  std::set<std::string> discovered;      // unit kinds announced as discoveries
  int64_t gathered = 0;
  int64_t kills = 0;
  int64_t losses = 0;
  bool defeated = false;
  double remnant_t = -1.0;
  std::set<std::string> upgrades;        // researched upgrade keys
  std::string faction = "human";
  std::optional<bool> surrendered;       // absent until the clan surrenders
  std::optional<std::map<std::string, int64_t>> power_uses;  // created at the first power use
  std::optional<int64_t> pop_bonus;      // extra room granted by a story or a test

  // A new clan: a copy of the starting stock and the given faction.
  static PlayerState fresh(const std::string& faction);

  bool has_upgrade(const std::string& key) const { return upgrades.count(key) != 0; }

  Value to_value() const;
  // Missing or mistyped keys take the defaults of a new record, except that a
  // resource missing from "res" counts 0.
  static PlayerState from_value(const Value& v);
};

}  // namespace ewt
