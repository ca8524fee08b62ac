#pragma once
// The computer player of one clan. It plays only by issuing commands through
// Match::issue_command, exactly as a person's input does, and reads the match
// directly for what it decides on.
//
// Cadence: a think runs every `think` seconds of game time (the level's
// period), staggered per clan. A think works on the state as it was when it
// began; its commands are applied together at the next tick, in the order
// they were issued.
//
// Economy and building live in ai_player.cpp, warfare (defence, raids,
// attack waves, camp clearing, retreats, powers) in ai_player_war.cpp.
//
// Determinism: every random draw comes from the match's generator, one draw
// per statement, in the fixed order of the think's steps; every list walked
// is built in actor order (units, then buildings, in registration order) and
// every sort that can tie is stable. Only simulation state is read: never the
// local clan, fog, camera, HUD, settings or clocks.
//
// Memory: to_value() keeps what survives a save (player, wave, next_attack,
// next_raid, rally, attacked_t); after a load every machine sets the player up
// afresh and writes that record back with from_value().
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "core/value.h"
#include "sim/defs.h"
#include "sim/entity.h"
#include "sim/match_hooks.h"

namespace ewt {

class Building;
class Unit;

class AiPlayer final : public AiPlayerBase {
 public:
  static constexpr double INF = std::numeric_limits<double>::infinity();

  // The level's own temperament (the rest of a level's row is AI_LEVELS).
  struct Temper {
    const char* level;
    double aggression;
    double courage;
  };
  static constexpr Temper TEMPERS[] = {{"easy", 0.85, 1.8}, {"medium", 1.0, 1.5}, {"hard", 1.2, 1.2}};

  // The fixed spiral a clan without buildings tries for its new base, for
  // r = 2..13: (nearest(cos(1.7 r) r), nearest(sin(1.7 r) r)).
  static constexpr int SPIRAL_FIRST_R = 2;
  static constexpr Cell SPIRAL[12] = {{-2, -1}, {1, -3},  {3, 2},   {-3, 4}, {-4, -4}, {6, -4},
                                      {4, 7},   {-8, 4},  {-3, -10}, {11, -2}, {0, 12}, {-13, -1}};

  // Peasants without a job that field and water jobs always leave to gathering.
  static constexpr int64_t KEEP_GATHERING = 3;

  // The upgrade order of the armory.
  static constexpr const char* FORGE_ORDER[4] = {"blades", "bows", "armor", "lances"};

  // --- state (the names of the game's design) ---
  Match* game = nullptr;
  int clan = 1;                 // the clan played
  std::string level = "medium";
  const AiLevel* cfg = nullptr;  // the level's AI_LEVELS row; never null after setup
  double think_t = 2.0;         // s of game time until the next think
  int64_t wave = 0;             // attack waves launched
  double next_attack = 300.0;   // no attack wave before this game time
  // Role of each soldier ("home", "raid", "main"), in insertion order.
  std::vector<std::pair<EntityId, std::string>> roles;
  Vec2 rally{INF, INF};         // gathering point of the home army; infinite until set
  EntityId main_target = -1;
  std::string main_kind;        // "", "attack" or "camp"
  double raid_until = 0.0;
  double next_raid = 150.0;
  double next_patrol = 0.0;
  double attacked_t = -100.0;   // last time the base was threatened
  int rival = -1;
  double courage = 1.5;
  double aggression = 1.0;
  std::map<int, int64_t> hurt_by;  // clan -> summed value it destroyed of ours
  int last_attacker = -1;
  int64_t pushes = 0;

  // --- AiPlayerBase ---
  void setup(Match& match, int player, const std::string& lvl) override;
  void tick(double delta) override;
  int player() const override { return clan; }
  double gather_rate() const override { return cfg != nullptr ? cfg->gather : 1.0; }
  void note_loss(int by_owner, int64_t value) override;
  Value to_value() const override;
  void from_value(const Value& v) override;
  void force_think() override { think_t = 0.0; }

  // One think now (tick calls it when due).
  void think();

  // --- lookups shared by both halves (public for the tests) ---
  // First living "castle" in actor order, else the first living building
  // that is not a field.
  Building* _castle() const;
  Building* _castle_of(int p) const;
  // Centre of the walkable cell nearest to p; p itself when not finite.
  Vec2 _walkable(Vec2 p) const;
  // The power of one entity and the strength measures of the warfare rules.
  static double power_of(const Entity& e);
  static double strength(const std::vector<Unit*>& units);
  double strength_near(Vec2 p, double r, bool goblins) const;
  static double avg_health(const std::vector<Unit*>& units);
  static Vec2 centre(const std::vector<Unit*>& units);
  // The building spot search around the castle (draws from the generator);
  // (-1, -1) when none is found.
  Cell _find_spot(const Building& castle, Cell size);
  std::string role_of(EntityId id) const;

 private:
  struct Census {
    std::vector<Unit*> pawns;
    std::vector<Unit*> army;
    std::vector<Building*> buildings;  // actor order
    std::vector<std::pair<std::string, std::vector<Building*>>> by_kind;  // kinds by first appearance
    const std::vector<Building*>& of(const std::string& kind) const;
    size_t count(const std::string& kind) const { return of(kind).size(); }
  };
  struct Mix {
    int ranged = 0;
    int melee = 0;
  };

  void _cmd(Value c);
  Census _census() const;
  // --- economy (ai_player.cpp) ---
  void _village_jobs(const Census& cs);
  void _assign_idle(const Census& cs);
  void _build_order(const Census& cs, int64_t room, const Building& castle);
  void _repairs(const Census& cs);
  void _forge(const Census& cs);
  void _train(const Census& cs);
  void _remnant(const Census& cs);
  Mix _enemy_mix() const;
  Building* _wild_field(Vec2 pos, double range_px) const;
  // --- warfare (ai_player_war.cpp) ---
  void _fight(const std::vector<Unit*>& army, Building* castle);
  void _run_raid(const std::vector<Unit*>& raid);
  void _run_main(const std::vector<Unit*>& main);
  void _end_main(double wait);
  void _launch(const std::vector<Unit*>& squad, const Entity& target, const std::string& why);
  Vec2 _rally_point(const Building& castle) const;
  Building* _enemy_target_from(Vec2 p) const;
  Building* _enemy_target(const Building& b) const;
  Unit* _enemy_peasant(const Building& castle);
  Unit* _enemy_peasant_near(Vec2 p) const;
  // The living unit of another clan nearest to p (an attack wave's target
  // once no clan building is left).
  Unit* _enemy_unit_from(Vec2 p) const;
  Building* _weak_camp(const Building& castle, double power) const;
  void _pick_rival(const Building& castle);
  void _set_role(EntityId id, const std::string& role);

};

}  // namespace ewt
