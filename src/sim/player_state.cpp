/*
 * Builds a clan's starting record and carries records to and from a keyed Value. Both directions
 * spell out the keys by hand, so a new field must be added to each or it is lost on loading. Sets
 * of names travel as dictionaries of true flags, and optional fields are written only when they
 * hold a value.
 */
#include "sim/player_state.h"

#include <vector>

#include "sim/defs.h"

namespace ewt {

PlayerState PlayerState::fresh(const std::string& faction) {
  PlayerState s;
  s.res = Defs::START_RES;
  s.faction = faction;
  return s;
}

namespace {

// The explicit Dict makes an empty set or map save as a dictionary, which the is_dict tests on
// loading rely on.
Value empty_dict() { return Value(Dict()); }

// Keys of a dictionary value, in their order.
std::vector<std::string> dict_keys(const Value& v) {
  std::vector<std::string> out;
  // Callers check is_dict before coming here.
  const Dict& d = v.dict();
  for (size_t i = 0; i < d.size(); ++i) out.push_back(d.key_at(i));
  return out;
}

Value flag_set_to_value(const std::set<std::string>& keys) {
  Value out = empty_dict();
  for (const auto& k : keys) out.set(k, Value(true));
  return out;
}

std::set<std::string> flag_set_from_value(const Value& v) {
  std::set<std::string> out;
  if (!v.is_dict()) return out;
  for (const auto& k : dict_keys(v)) {
    // A key counts only if its value is true: {a: true, b: false} loads as the set {a}.
    if (v.get_bool(k, false)) out.insert(k);
  }
  return out;
}

}  // namespace

Value PlayerState::to_value() const {
  Value v;
  Value r;
  for (const char* k : ResourceBundle::RESOURCES) r.set(k, Value(res.get(k)));
  v.set("res", r);
  v.set("honour", Value(honour));
  v.set("pop", Value(pop));
  v.set("pop_cap", Value(pop_cap));
  v.set("horn_t", Value(horn_t));
  Value cd = empty_dict();
  for (const auto& [k, t] : cooldowns) cd.set(k, Value(t));
  v.set("cooldowns", cd);
  v.set("discovered", flag_set_to_value(discovered));
  v.set("gathered", Value(gathered));
  v.set("kills", Value(kills));
  v.set("losses", Value(losses));
  v.set("defeated", Value(defeated));
  v.set("remnant_t", Value(remnant_t));
  v.set("upgrades", flag_set_to_value(upgrades));
  v.set("faction", Value(faction));
  if (surrendered) v.set("surrendered", Value(*surrendered));
  if (power_uses) {
    Value pu = empty_dict();
    for (const auto& [k, n] : *power_uses) pu.set(k, Value(n));
    v.set("power_uses", pu);
  }
  if (pop_bonus) v.set("pop_bonus", Value(*pop_bonus));
  return v;
}

PlayerState PlayerState::from_value(const Value& v) {
  PlayerState s;
  const Value& r = v.get("res");
  for (const char* k : ResourceBundle::RESOURCES) s.res.set(k, r.get_int(k, 0));
  s.honour = v.get_int("honour", 0);
  s.pop = v.get_int("pop", 0);
  s.pop_cap = v.get_int("pop_cap", 0);
  s.horn_t = v.get_real("horn_t", 0.0);
  const Value& cd = v.get("cooldowns");
  // Walks the keys a new record starts with, horn and mend, so any other saved cooldown is
  // dropped.
  for (auto& [k, t] : s.cooldowns) t = cd.get_real(k, 0.0);
  s.discovered = flag_set_from_value(v.get("discovered"));
  s.gathered = v.get_int("gathered", 0);
  s.kills = v.get_int("kills", 0);
  s.losses = v.get_int("losses", 0);
  s.defeated = v.get_bool("defeated", false);
  s.remnant_t = v.get_real("remnant_t", -1.0);
  s.upgrades = flag_set_from_value(v.get("upgrades"));
  s.faction = v.get_string("faction", "human");
  if (s.faction != "human" && s.faction != "goblin") s.faction = "human";
  // The type is tested first because the fallback alone would turn an absent key into a present
  // false.
  if (v.get("surrendered").is_bool()) s.surrendered = v.get_bool("surrendered", false);
  const Value& pu = v.get("power_uses");
  // An empty dictionary still creates the map, keeping it distinct from a record without one.
  if (pu.is_dict()) {
    std::map<std::string, int64_t> uses;
    for (const auto& k : dict_keys(pu)) uses[k] = pu.get_int(k, 0);
    s.power_uses = uses;
  }
  if (v.get("pop_bonus").is_int()) s.pop_bonus = v.get_int("pop_bonus", 0);
  return s;
}

}  // namespace ewt
