#include "ui/powers_column.h"

#include <cmath>

#include "core/format.h"
#include "sim/command.h"
#include "sim/defs.h"
#include "sim/match.h"

namespace ewt {

namespace {

const char* short_name(const std::string& key) { return key == "horn" ? "War Horn" : "Heal All"; }

const char* effect_text(const std::string& key) {
  return key == "horn" ? "Soldiers +35% damage and speed for 12s" : "Heal all your units by half";
}

}  // namespace

const std::vector<std::string>& power_keys() {
  static const std::vector<std::string> keys{"horn", "mend"};
  return keys;
}

int power_cost(const std::string& key) {
  const PowerDef* row = Defs::power(key);
  return row != nullptr ? row->cost : 0;
}

std::string power_label(const std::string& key) { return strf("%s\n%d hon", short_name(key), power_cost(key)); }

std::string power_tooltip(const std::string& key) {
  const PowerDef* row = Defs::power(key);
  const std::string name = row != nullptr ? row->name : key;
  return strf("%s (%d Honour): %s. Each use makes the next wait longer: 30, 45, 55, then 60 s", name.c_str(),
              power_cost(key), effect_text(key));
}

std::string wheel_power_tooltip(const std::string& key) {
  const char* text = key == "horn" ? "War Horn: soldiers +35% damage and speed for 12 s" : "Heal All: every unit heals by half";
  return strf("%s (%d Honour). Each use makes the next wait longer: 30, 45, 55, then 60 s", text, power_cost(key));
}

PowerButtonState power_state(const Match& m, const std::string& key, bool touch) {
  PowerButtonState s;
  double cd = 0.0;
  int64_t honour = 0;
  if (m.is_clan(Defs::LOCAL)) {
    const PlayerState& ps = m.players[static_cast<size_t>(Defs::LOCAL)];
    if (auto it = ps.cooldowns.find(key); it != ps.cooldowns.end() && std::isfinite(it->second)) cd = it->second;
    honour = ps.honour;
  }
  const int cost = power_cost(key);
  s.greyed = cd > 0.0 || honour < cost;
  if (cd > 0.0) {
    s.caption = strf("%ds", static_cast<int>(std::ceil(std::min(cd, 1e6))));
  } else {
    s.caption = touch ? strf("%d", cost) : power_label(key);
  }
  return s;
}

Value power_command(const std::string& key) {
  Value v = Command::make("power", Defs::LOCAL);
  v.set("name", Value(key));
  return v;
}

}  // namespace ewt
