#pragma once
// Mission1: the campaign's first mission, "Rerav or Urirarozu", scripted on
// a running match of mode "mission1". Goblins burn the village of Millbrook
// in a prologue; eight objectives teach rebuilding and training; a night
// raid comes in three waves; the goblin camp burns; a closing choice
// between the paths "honour" and "fury" goes into the campaign progress.
//
// Everything runs as routines (routine.h) of the mission's own scope: the
// step runner, the built-in player of each step, Aren's respawn, the night
// defence. They resume on timers that keep running while the match is
// paused, on drawn frames and on the dialogue box's end, and after every
// wait they look again: the castle may have fallen, the match be over, the
// step have moved on, any entity be gone (all are kept by id).
//
// Automatic mode (`auto_play`, the session's test_bot): the built-in player
// plays every step, talks are printed as "  [speaker] text" and take 0.1 s,
// the choice takes "honour", and the mission ends the process itself:
// status 0 one second after "MISSION COMPLETE path=...", status 1 at once
// after "MISSION FAILED at step ..., army ...".
//
// A continued mission always resumes (a missing or damaged story record
// resumes at "move"), never replays the prologue, and checks every value it
// picks up (story_state.h). Without a living castle it fails at once.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/signal.h"
#include "core/value.h"
#include "session/session.h"
#include "story/letterbox.h"
#include "story/mission1_lines.h"
#include "story/path_choice.h"
#include "story/routine.h"
#include "story/story.h"
#include "ui/dialogue_box.h"
#include "ui/objective_marker.h"

namespace ewt {

class App;
class Building;
class Match;
class Unit;

class Mission1 : public Story {
 public:
  static constexpr const char* TITLE = "Rerav or Urirarozu";
  static constexpr std::array<const char*, 9> ORDER = {"move",     "fight",  "wood", "barracks", "warriors",
                                                       "lancer", "raid",   "camp", "ending"};
  static constexpr double AREN_RANGE = 520.0;
  static constexpr double RAIDER_RANGE = 2200.0;
  static constexpr double AREN_RESPAWN = 30.0;
  // The built-in player tries a training round again after this long.
  static constexpr double BOT_ROUND = 20.0;

  // `session`: progress, restart and the way to the title (may be null in tests).
  Mission1(const StoryStart& start, App& app, Session* session);
  ~Mission1() override;

  // --- hooks ---
  std::string step_key() const override { return step; }
  bool can_save() const override;
  Value save_state() const override;
  void enter(StoryStage* stage) override;
  void frame(double dt) override;
  void draw_world(Canvas& canvas, const CameraRig& cam) override;
  void draw_screen(Canvas& canvas) override;

  // --- state (read by the scenario runner and the tests) ---
  Match& game;
  bool auto_play = false;
  Value resume;      // a dictionary when a save is continued
  std::string step;  // "" before the first step
  EntityId aren = -1;
  EntityId castle = -1;
  EntityId archery = -1;
  std::vector<EntityId> houses;
  std::vector<EntityId> raiders;
  ObjectiveMarker arrow;
  // The dialogue box (made when the mission begins in a window; none in
  // automatic mode or on a stage without input, where talks are printed or
  // handed to the stage).
  std::unique_ptr<Dialogue> dlg;
  Letterbox letterbox;
  std::vector<StoryObjective> objectives;
  int64_t _wood_start = 0;
  int64_t _warriors_trained = 0;
  bool _failed = false;
  bool _talking = false;
  std::string path;  // the chosen path, "" before the choice
  bool begun() const { return begun_; }
  StoryStage& stage() const { return *stage_; }
  RoutineScope& scope() const { return *scope_; }
  PathChoice* choice() const { return choice_.get(); }
  // The night tint now (r, g, b, a in 0..1).
  const std::array<double, 4>& night() const { return night_; }

  // --- parts the tests reach ---
  // The first cell near c (rings 0..11, rows then columns) where a
  // footprint of `size` grown by one cell on every side can be placed;
  // (-1, -1) for none.
  static Cell _spot_near(const Match& m, Cell c, Cell size);
  void _begin();
  // Living soldiers of the local clan (every unit but peasants), registry order.
  std::vector<Unit*> soldiers() const;
  Building* castle_building() const;

 private:
  Routine _run(std::string from);
  Routine _prologue();
  Routine _step(std::string key);
  Routine _raid();
  Routine _ending();
  Routine _talk(std::string block);
  Routine _cinematic_glide(Vec2 to, double seconds);
  Routine _aren_respawn();
  Routine _until(std::function<bool()> test);
  Routine _bot(std::string key);
  Routine _hunt(std::string key);
  Routine _stock_up(std::string key, std::string building, std::string walker, int64_t times);
  Routine _night_defence();

  void _set_up_village();
  void _set_up_camp();
  void _pick_up();
  void _objective(const std::string& id, const std::string& text);
  void _objective_done();
  void _place_marker(const std::string& key);
  void _mark(const std::string& text, Vec2 at);
  bool _done(const std::string& key);
  void _cinematic(bool on);
  void _tint(std::array<double, 4> to, double seconds);
  void _on_event(const std::string& name, const Value& data);
  void _aren_down();
  bool _check_fail();
  bool _stopped() const;
  bool _step_moved(const std::string& key) const { return step != key || _stopped(); }
  void _spawn_aren(Vec2 at);
  void _spawn_raider(const std::string& kind, Vec2 at);
  void _print(const std::string& line) const;
  void _finish();
  void _command(Value cmd);
  std::vector<EntityId> _soldier_ids() const;
  std::vector<Unit*> _peasants() const;

  App& app_;
  Session* session_;
  StoryStage* stage_ = nullptr;
  std::unique_ptr<NullStage> own_stage_;
  std::unique_ptr<PathChoice> choice_;
  Connection event_conn_;
  bool begun_ = false;
  std::string resumed_step_;  // the step a save resumes at, until it begins
  std::array<double, 4> night_{1.0, 1.0, 1.0, 1.0};
  std::array<double, 4> night_from_{1.0, 1.0, 1.0, 1.0};
  std::array<double, 4> night_to_{1.0, 1.0, 1.0, 1.0};
  double night_t_ = 0.0;
  double night_len_ = 0.0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<RoutineScope> scope_;
};

}  // namespace ewt
