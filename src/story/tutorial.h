#pragma once
// Tutorial: the guided tutorial "How to Play", a story node on a skirmish
// match of session mode "tutorial" (seed 4242, one opponent that nobody
// plays). It makes the match a safe sandbox (no computer player, no raids,
// 10000 of every resource, building four times as fast), places a goblin
// camp toward the enemy base, then walks the player through 26 steps
// (tutorial_steps.h). Each step shows one objective line, stands the gold
// marker on the map with a caption, points the HUD's hint arrow at the
// button to press next, tests its completion every 0.25 s and praises the
// player. After the last step the campaign progress records the tutorial as
// done (written at once, so leaving during the closing talk keeps it), brin
// says goodbye, and the HUD shows its "Tutorial complete!" panel.
//
// Everything runs as routines of the tutorial's own scope. The built-in
// player of a step (automatic mode, the session's test_bot) lives in a
// scope of the step that goes when the step passes, so a step that passes
// early never sees its bot act. Entities are kept by id (the castle, the
// camp) and resolved again after every wait: a camp that is gone counts as
// burned.
//
// The tutorial never saves (can_save is false) and its match has no save
// slot, so ending it (surrender, victory, defeat) keeps another game's save.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/signal.h"
#include "core/value.h"
#include "session/session.h"
#include "story/routine.h"
#include "story/story.h"
#include "story/tutorial_steps.h"
#include "ui/dialogue_box.h"
#include "ui/objective_marker.h"

namespace ewt {

class App;
class Building;
class Controls;
class Hud;
class Match;
class Unit;

class Tutorial : public Story {
 public:
  static constexpr const char* TITLE = "How to Play";
  static constexpr std::array<const char*, TUTORIAL_STEPS> ORDER = {
      "camera",      "map",         "select",         "wood",          "gold",        "water",    "well",
      "house",       "peasant",     "rally",          "field",         "harvest",     "barracks", "warriors",
      "archery",     "chain_house", "chain_barracks", "chain_archery", "chain_watch", "hero",     "box",
      "group",       "hold",        "attack",         "retreat",       "horn"};
  static constexpr double POLL = 0.25;
  static constexpr double POINTER_AFTER = 1.5;  // s into a step (automatic mode)
  static constexpr double BOT_AFTER = 2.0;      // s into a step (automatic mode)
  static constexpr double PAUSE_AFTER = 1.2;    // s after a step's praise
  static constexpr double CAMP_SIGHT = 7.0;     // cells the fog watches round the camp
  static constexpr double FOLLOW_MARGIN = 60.0;  // px the view is shrunk by for the camera follow
  static constexpr double WILD_FIELD_RANGE = 3000.0;  // px from the castle
  // A wild field this close to a goblin building is passed over (the camp
  // guards hold about 600 px round their posts).
  static constexpr double CAMP_CLEARANCE = 1000.0;

  // `session`: the progress and the settings file (may be null in tests).
  Tutorial(const StoryStart& start, App& app, Session* session);
  ~Tutorial() override;

  // --- hooks ---
  std::string step_key() const override { return step; }
  bool can_save() const override { return false; }
  Value save_state() const override { return Value(); }
  void enter(StoryStage* stage) override;
  // Takes the stage (null: a headless one of its own) without starting:
  // enter() does this, then starts at the end of the frame.
  void use_stage(StoryStage* stage);
  void frame(double dt) override;
  void draw_world(Canvas& canvas, const CameraRig& cam) override;
  void draw_screen(Canvas& canvas) override;

  // --- state (read by the scenario runner and the tests) ---
  Match& game;
  bool auto_play = false;
  std::string step;  // "" during the opening talk
  ObjectiveMarker arrow;
  std::unique_ptr<Dialogue> dlg;
  std::vector<StoryObjective> objectives;  // the newest two
  EntityId castle = -1;
  EntityId camp = -1;
  Vec2 _cam_start;
  int _pawns_start = 0;
  bool _touch = false;
  std::map<std::string, int64_t> _got;
  bool _map_opened = false;
  int _lancers_start = 0;
  std::string _had_pawn;
  EntityId _shown_pawn = -1;
  std::map<std::string, bool> _ordered;
  std::map<std::string, Cell> _spots;
  // The step the run begins with, set before the tutorial starts; "" (or
  // a key that is no step) begins with the opening talk and the first step.
  std::string start_step;
  // The closing talk is over and the done panel shows.
  bool finished = false;
  // Actions the built-in player took (one per step at most, and the
  // attack again after a fresh squad).
  int bot_actions = 0;
  bool begun() const { return begun_; }
  StoryStage& stage() const { return *stage_; }
  RoutineScope& scope() const { return *scope_; }

  // --- parts the tests reach ---
  void _begin();
  void _set_up();
  // Listens to the controls' "hold"/"retreat" and the match's deposits.
  void _connect();
  void _prepare(const std::string& id);
  // The completion test of a step.
  bool _done(const std::string& id);
  struct Spot {
    bool shown = false;
    Vec2 at;
    std::string text;
  };
  // Where the marker stands for a step now, and its caption.
  Spot _point_at(const std::string& id);
  // The HUD button to point at ("" for none).
  std::string _button_for(const std::string& id) const;
  // The cell where the marker says "Build here" for a kind; none when no
  // spot fits. Distances are Euclidean lengths in cells.
  std::optional<Cell> _build_spot(const std::string& kind);
  // The world point of a build spot: the centre of the bottom middle cell
  // of the footprint.
  static Vec2 spot_point(const std::string& kind, Cell spot);
  // The built-in player's one action of a step.
  void _bot_act(const std::string& id);
  // Starts a step (a routine of the tutorial's scope).
  Routine _objective(std::string id);
  // After the last step: the progress stored, the goodbye, the done panel.
  Routine _ending();

  Building* castle_building() const;
  Building* camp_building() const;
  std::vector<Unit*> pawns() const;     // living local peasants, registry order
  std::vector<Unit*> soldiers() const;  // living local units but peasants
  Building* first_complete(const std::string& kind) const;
  Building* site_of(const std::string& kind) const;  // a local site under construction
  // The wild field the tutorial is about: the nearest within 3000 px of
  // the castle that no goblin building stands near, else the nearest.
  Building* wild_field() const;
  Hud* hud() const;
  Controls* controls() const;
  // Above an entity: its position + (0, top - 4), top its bar offset when
  // that is below -20, else -80.
  static Vec2 above(const Entity& e);

 private:
  Routine _run();
  Routine _talk(std::string which);
  Routine _auto(std::string id);
  void _place_marker(const std::string& id);
  void _point_button(const std::string& id);
  void _on_event(const std::string& name, const Value& data);
  bool _stopped() const;
  void _command(Value cmd);
  void _print(const std::string& line) const;
  std::string _selected_pawns_text() const;
  bool _soldier_selected() const;
  bool _pawn_selected() const;
  Building* _selected_building() const;
  double _zoom() const;
  Rect _view() const;
  void _respawn_army();
  void _bot_attack();
  void _finish();

  App& app_;
  Session* session_;
  StoryStage* stage_ = nullptr;
  std::unique_ptr<NullStage> own_stage_;
  Connection event_conn_;
  Connection ordered_conn_;
  bool begun_ = false;
  bool placed_told_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::unique_ptr<RoutineScope> scope_;
  std::unique_ptr<RoutineScope> step_scope_;
};

}  // namespace ewt
