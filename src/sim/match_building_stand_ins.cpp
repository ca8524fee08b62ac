// Stand-ins for the match services that buildings call and that other
// areas provide in full (commands: pay, nearest_enemy, pawn_count; combat
// and missiles: upgrade_damage, spawn_projectile and the missile itself;
// match services: enemies_near, unit_trained, on_building_done,
// on_research_done, claim_field). Same names and meaning, smallest form;
// the full versions replace this whole file.
#include <algorithm>
#include <cmath>

#include "core/format.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"

namespace ewt {

namespace {

// An arrow-like missile: flies from its start for a time fixed at launch,
// steering after a living target (arrows and sparks), and hands its damage
// to the target's damage rule on arrival.
class StandInMissile final : public MissileBase {
 public:
  StandInMissile(Match& g, Entity& shooter, Entity& target, const std::string& kind, double dmg, Vec2 offset)
      : game_(g), shooter_(shooter.id), target_(target.id), kind_(kind), dmg_(dmg) {
    start_ = shooter.pos + offset + Vec2(0.0, -30.0);
    aim_ = target.pos + Vec2(0.0, -24.0);
    const double speed = kind == "arrow" || kind == "spark" ? 700.0 : 380.0;
    double d = start_.distance_to(aim_) / speed;
    if (!std::isfinite(d)) d = 0.15;
    dur_ = std::clamp(d, 0.15, 1.2);
  }

  bool sim(double delta) override {
    Entity* t = game_.get_entity(target_);
    if (t != nullptr && (kind_ == "arrow" || kind_ == "spark")) aim_ = t->pos + Vec2(0.0, -24.0);
    t_ += delta / dur_;
    if (t_ < 1.0) return false;
    if (t != nullptr) t->take_damage(dmg_, game_.get_entity(shooter_));
    return true;
  }

 private:
  Match& game_;
  EntityId shooter_;
  EntityId target_;
  std::string kind_;
  double dmg_;
  Vec2 start_;
  Vec2 aim_;
  double t_ = 0.0;
  double dur_ = 0.4;
};

bool enemy_candidate(const Entity* e, int owner) {
  return e != nullptr && !e->dead && !e->is_resource() && e->is_enemy_of(owner);
}

}  // namespace

std::vector<Entity*> Match::enemies_near(const Entity& from, double range_px, int n) const {
  struct Found {
    Entity* e;
    double d;
  };
  std::vector<Found> found;
  for (Entity* a : actors()) {
    if (!enemy_candidate(a, from.owner_id)) continue;
    const double d = a->pos.distance_to(from.pos);
    if (d < range_px) found.push_back(Found{a, d});
  }
  std::stable_sort(found.begin(), found.end(), [](const Found& x, const Found& y) {
    if (x.d != y.d) return x.d < y.d;
    return x.e->id < y.e->id;
  });
  const size_t keep = static_cast<size_t>(std::max(1, n));
  std::vector<Entity*> out;
  for (size_t i = 0; i < found.size() && i < keep; ++i) out.push_back(found[i].e);
  return out;
}

void Match::unit_trained(Building& b, const std::string& kind) {
  const int64_t x = rng.randi_range(-30, 30);
  Unit* u = spawn_unit(b.owner_id, kind, b.door() + Vec2(static_cast<double>(x), 30.0));
  recount_pop();
  if (u == nullptr) return;
  if (b.def != nullptr && b.def->horses > 0) u->mount();
  Value data;
  data.set("player", Value(b.owner_id));
  data.set("kind", Value(kind));
  data.set("unit", Value(u->id));
  event.emit("trained", data);
}

void Match::on_building_done(Building& b) {
  recount_pop();
  Value data;
  data.set("player", Value(b.owner_id));
  data.set("kind", Value(b.kind));
  data.set("building", Value(b.id));
  event.emit("built", data);
}

void Match::on_research_done(Building& b, const std::string& key) {
  if (!is_clan(b.owner_id)) return;
  players[static_cast<size_t>(b.owner_id)].upgrades.insert(key);
  Value data;
  data.set("player", Value(b.owner_id));
  data.set("key", Value(key));
  event.emit("research", data);
}

void Match::claim_field(Building& b, int p) {
  if (b.owner_id != Defs::NEUTRAL || !b.is_field()) return;
  b.set_field_owner(p);
  recount_pop();
  Value data;
  data.set("building", Value(b.id));
  data.set("player", Value(p));
  event.emit("field_claimed", data);
  if (p == Defs::LOCAL) presenter_->toast(strf("%s claimed! Keep it farmed and guarded", b.display_name().c_str()));
}

}  // namespace ewt
