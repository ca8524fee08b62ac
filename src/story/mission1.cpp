/*
 * Runs the first mission as coroutines: a prologue, then the steps of ORDER one after another.
 * enter() defers _begin(), which sets up a new village and camp or picks up a loaded match and
 * then spawns _run(). Match events feed the warrior count and the defeat check, while frame()
 * moves only the presentation. Units and buildings can die during a wait, so ids are kept and
 * looked up again afterwards, and routines leave once _failed or game_over is set. Under
 * auto_play, bot routines run beside the steps and play through match commands.
 */
#include "story/mission1.h"

#include <algorithm>
#include <cmath>

#include "core/console.h"
#include "core/format.h"
#include "platform/app.h"
#include "platform/canvas.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "story/story_state.h"

namespace ewt {

namespace {
constexpr std::array<double, 4> kWhite{1.0, 1.0, 1.0, 1.0};
constexpr std::array<double, 4> kDawn{1.0, 0.82, 0.7, 1.0};
constexpr std::array<double, 4> kNight{0.5, 0.55, 0.85, 1.0};

// A key outside ORDER gives -1. _begin() passes "" for a new mission, and _run() takes the -1 as
// the sign to play the prologue first.
int order_index(const std::string& key) {
  for (size_t i = 0; i < Mission1::ORDER.size(); ++i) {
    if (key == Mission1::ORDER[i]) return static_cast<int>(i);
  }
  return -1;
}

// Channels are clamped before scaling, since a value above 1 would not fit in a byte. A channel of
// 0.5 becomes 127.5 and rounds to 128.
Color to_color(const std::array<double, 4>& c) {
  auto ch = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return Color::rgba(ch(c[0]), ch(c[1]), ch(c[2]), ch(c[3]));
}

// Null and dead both count as gone, so the result of get_entity() can be passed in directly.
bool alive(const Entity* e) { return e != nullptr && !e->dead; }
}  // namespace

// start.game is dereferenced here and must not be null. The session may be null; its users test
// for that.
Mission1::Mission1(const StoryStart& start, App& app, Session* session)
    : game(*start.game), auto_play(start.auto_play), resume(start.resume), app_(app), session_(session) {}

// The flag is cleared first: a start still queued by enter() then finds it false and leaves this
// object alone. The event handler and the routines use `this` too, so both are ended here, before
// the members go.
Mission1::~Mission1() {
  *alive_ = false;
  event_conn_.disconnect();
  scope_.reset();  // cancels every timer the routines wait on
}

// --- hooks ---

bool Mission1::can_save() const {
  // A save holds the step but no place within a talk or a cut-scene, so saving is refused during
  // those. The bars count as shown until they have eased out, which holds saving back for another
  // 0.5 s after a cut-scene.
  if (!StoryState::resumable(step)) return false;
  if (_talking || letterbox.shown()) return false;
  if (dlg && dlg->visible()) return false;
  return stage_ == nullptr || !stage_->talking();
}

Value Mission1::save_state() const {
  StoryState s;
  s.step = step;
  s.warriors = _warriors_trained;
  s.night = night_;
  // Wood is stored as progress since the step began, not as the running total. With 400 gathered
  // and a start mark of 310, 90 is saved; _pick_up() later takes 400 - 90 and has the mark of 310
  // back.
  const int64_t gathered = game.is_clan(Defs::LOCAL) ? game.players[Defs::LOCAL].gathered : 0;
  s.wood_done = gathered - _wood_start;
  return s.to_value();
}

void Mission1::enter(StoryStage* stage) {
  // A null stage is replaced by one owned here, so the other methods can call stage_ without
  // testing it.
  if (stage == nullptr) {
    own_stage_ = std::make_unique<NullStage>();
    stage = own_stage_.get();
  }
  stage_ = stage;
  if (!scope_) scope_ = std::make_unique<RoutineScope>(app_);
  // The match finishes its own set-up in this frame; the mission starts at its end.
  std::weak_ptr<bool> live = alive_;
  // The mission may be destroyed before the deferred call runs, so the lambda checks the shared
  // flag through a weak pointer before it touches `this`. Testing begun_ keeps two calls of
  // enter() from starting the mission twice.
  app_.call_deferred([this, live] {
    if (auto a = live.lock(); a && *a && !begun_) _begin();
  });
}

void Mission1::frame(double dt) {
  // A negative or non-finite time counts as no time, so it cannot spoil the fade below.
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  letterbox.frame(dt);
  // The fade is linear from night_from_ to night_to_. An immediate tint leaves the length at 0, so
  // this block is skipped and night_ stays as it was set.
  if (night_t_ < night_len_) {
    night_t_ = std::min(night_len_, night_t_ + dt);
    const double k = night_len_ > 0.0 ? night_t_ / night_len_ : 1.0;
    for (size_t i = 0; i < 4; ++i) night_[i] = night_from_[i] + (night_to_[i] - night_from_[i]) * k;
  }
  // Passed on every frame, not just during a fade: this is how a tint restored from a save reaches
  // the stage.
  if (stage_ != nullptr) stage_->set_night(to_color(night_));
  arrow.frame(dt);
  if (dlg) dlg->frame(dt);
  if (choice_) choice_->frame(dt);
}

void Mission1::draw_world(Canvas& canvas, const CameraRig& cam) {
  if (!arrow.visible) return;
  // The arrow's position is in world coordinates, so the camera transform has to be in place
  // before it draws.
  cam.apply_to(canvas);
  arrow.draw(canvas);
}

void Mission1::draw_screen(Canvas& canvas) {
  letterbox.draw(canvas);
  if (dlg) {
    // The size is refreshed before each draw, so the box follows a change of the canvas.
    dlg->screen = canvas.size();
    dlg->draw(canvas);
  }
  if (choice_) choice_->draw(canvas);
}

// --- set-up ---

Cell Mission1::_spot_near(const Match& m, Cell c, Cell size) {
  // Tries growing squares around c, out to 11 cells, and returns the first place where the
  // footprint fits with a free border one cell wide. A 2x2 house at p is tested as 4x4 from p -
  // (1, 1). Larger squares test the inner cells again, which changes nothing as those have already
  // failed. (-1, -1) means no room, so callers test x < 0.
  for (int r = 0; r <= 11; ++r) {
    for (int y = -r; y <= r; ++y) {
      for (int x = -r; x <= r; ++x) {
        const Cell p = c + Cell(x, y);
        if (m.map.can_place(p - Cell(1, 1), size + Cell(2, 2))) return p;
      }
    }
  }
  return Cell(-1, -1);
}

void Mission1::_begin() {
  if (begun_) return;
  begun_ = true;
  // Same fallback as in enter(), so that the code below can rely on a stage and a scope.
  if (stage_ == nullptr) {
    own_stage_ = std::make_unique<NullStage>();
    stage_ = own_stage_.get();
  }
  if (!scope_) scope_ = std::make_unique<RoutineScope>(app_);
  // The dialogue box needs a player and an input source. Without it _talk() prints the lines under
  // auto_play, or else hands them to the stage.
  if (!auto_play && stage_->input() != nullptr) {
    dlg = std::make_unique<Dialogue>();
    Match* g = &game;
    dlg->play_sound = [g](const std::string& name) { g->play_sfx(name); };
    dlg->attach(*stage_->input());
  }
  arrow.visible = false;
  event_conn_ = game.event.connect([this](const std::string& name, const Value& data) { _on_event(name, data); });
  // A resumed match already has its stock, buildings and units, so the set-up below must not run
  // on it. If its castle is gone, _pick_up() has already declared defeat and no step is started.
  if (resume.is_dict()) {
    _pick_up();
    if (_failed) return;
    scope_->spawn(_run(step));
    return;
  }
  if (game.is_clan(Defs::LOCAL)) {
    ResourceBundle& res = game.players[Defs::LOCAL].res;
    res.set("wood", 100);
    res.set("gold", 120);
    res.set("food", 300);
    res.set("water", 120);
  }
  _set_up_village();
  _set_up_camp();
  game.recount_pop();
  scope_->spawn(_run(""));
}

void Mission1::_set_up_village() {
  if (game.map.base_cells.empty()) return;
  // Base cell 0 is the player's village and base cell 1 the goblin camp; the prologue, the raid
  // and the ending rely on the same order.
  const Cell b0 = game.map.base_cells[0];
  Building* c = game.spawn_building(Defs::LOCAL, "castle", b0, true);
  if (c == nullptr) return;
  castle = c->id;
  // These are wishes, not fixed places: _spot_near() shifts a house to the nearest square with
  // room, and one without room is left out. The houses vector may therefore hold fewer than four,
  // or none.
  const Cell house_at[] = {b0 + Cell(-7, -3), b0 + Cell(7, -3), b0 + Cell(-7, 4), b0 + Cell(8, 4)};
  for (Cell h : house_at) {
    const Cell spot = _spot_near(game, h, Cell(2, 2));
    if (spot.x < 0) continue;
    if (Building* b = game.spawn_building(Defs::LOCAL, "house", spot, true)) houses.push_back(b->id);
  }
  const Cell range_at = _spot_near(game, b0 + Cell(1, 7), Cell(3, 2));
  if (range_at.x >= 0) {
    if (Building* a = game.spawn_building(Defs::LOCAL, "archery", range_at, true)) {
      archery = a->id;
      // Set before and after the blow, because the blow itself costs health. With a max_hp of 400
      // it stands at 220, drops by at least 1, and is put back to 220.
      a->hp = a->max_hp * 0.55;
      a->take_damage(0.0, nullptr);  // shows the damaged look (a blow always takes at least a point)
      a->hp = a->max_hp * 0.55;
    }
  }
  const Vec2 door = c->door();
  // Six peasants in a row below the door, from x -120 to +120 in steps of 48. The first three go
  // for wood and the rest for food; one with no such resource within 1200 px gets no order.
  for (int i = 0; i < 6; ++i) {
    Unit* u = game.spawn_unit(Defs::LOCAL, "pawn", door + Vec2(-120.0 + 48.0 * i, 60.0));
    if (u == nullptr) continue;
    if (ResourceNode* r = game.nearest_resource(i < 3 ? "wood" : "food", u->pos, 1200.0)) u->order_gather(*r);
  }
}

void Mission1::_set_up_camp() {
  if (game.map.base_cells.size() < 2) return;
  const Cell b1 = game.map.base_cells[1];
  const Cell spot = _spot_near(game, b1, Cell(2, 2));
  if (spot.x < 0) return;
  game.spawn_camp(spot, true);
  EntityId hut = -1;
  // The hut just spawned is found again by owner, kind and cell, because its id is needed as the
  // guards' home.
  for (const auto& [id, b] : game.buildings_by_id) {
    if (b->owner_id == Defs::GOBLINS && b->kind == "goblin_house" && b->cell == spot) hut = id;
  }
  if (hut < 0) return;
  const Cell second = _spot_near(game, b1 + Cell(-2, 6), Cell(2, 2));
  if (second.x >= 0) game.spawn_building(Defs::GOBLINS, "goblin_house", second, true);
  for (int i = 0; i < 4; ++i) {
    const Vec2 at = WorldMap::cell_center(b1 + Cell(-3 + 2 * i, 4));
    Unit* u = game.spawn_unit(Defs::GOBLINS, i % 2 == 0 ? "goblin_torch" : "goblin_tnt", at);
    if (u == nullptr) continue;
    // Guards get a post and a home camp. The home also tells them from raiders after a load:
    // _pick_up() takes only goblins without one as raiders.
    u->guard_pos = u->pos;
    u->home_camp = hut;
  }
}

// Rebuilds from the loaded match the ids that the save state does not carry, then restores the
// step and its counters. The castle has to be found before the units are scanned, since raiders
// are recognised by their distance from it.
void Mission1::_pick_up() {
  Building* c = nullptr;
  for (const auto& [id, b] : game.buildings_by_id) {
    if (b->owner_id != Defs::LOCAL || b->dead) continue;
    if (b->kind == "castle" && c == nullptr) c = b;
    if (b->kind == "archery" && archery < 0) archery = id;
    if (b->kind == "house") houses.push_back(id);
  }
  castle = c != nullptr ? c->id : -1;
  for (const auto& [id, u] : game.units_by_id) {
    if (u->dead) continue;
    if (u->owner_id == Defs::LOCAL && u->kind == "aren" && aren < 0) aren = id;
    if (u->owner_id == Defs::GOBLINS && u->home_camp < 0) {
      // Homeless goblins within RAIDER_RANGE of the castle count as raiders, which the "fight" and
      // "raid" goals wait to see dead. With no castle to measure from, all homeless goblins are
      // taken.
      if (c == nullptr || u->pos.distance_to(c->pos) <= RAIDER_RANGE) raiders.push_back(id);
    }
  }
  const int64_t gathered = game.is_clan(Defs::LOCAL) ? game.players[Defs::LOCAL].gathered : 0;
  std::string mended;
  const StoryState st = StoryState::read(resume, gathered, &mended);
  if (!mended.empty()) Console::warn("campaign save: mended %s; resuming at %s", mended.c_str(), st.step.c_str());
  step = st.step;
  // Remembered so that _objective() keeps the counts restored below instead of starting this step
  // from zero.
  resumed_step_ = st.step;
  _warriors_trained = st.warriors;
  _wood_start = gathered - st.wood_done;
  night_ = st.night;
  // No fade is under way after a load, so frame() leaves the restored tint alone.
  night_len_ = 0.0;
  // Declares defeat at once; _begin() sees _failed and starts no routine.
  if (c == nullptr) {
    _check_fail();
    return;
  }
  // Aren may have been waiting to return when the match was saved. That timer is not part of the
  // save, so he comes back straight away.
  if (aren < 0) _spawn_aren(c->door() + Vec2(0.0, 40.0));
  game.presenter().play_music("village", 0.0);
}

// --- helpers ---

Building* Mission1::castle_building() const {
  // Looked up afresh on each call and null once the castle has fallen. A pointer obtained before a
  // co_await should be fetched again after it.
  Entity* e = game.get_entity(castle);
  return alive(e) && e->is_building() ? static_cast<Building*>(e) : nullptr;
}

std::vector<Unit*> Mission1::soldiers() const {
  std::vector<Unit*> out;
  for (const auto& [id, u] : game.units_by_id) {
    // Everything but peasants counts as a soldier, Aren included.
    if (!u->dead && u->owner_id == Defs::LOCAL && u->kind != "pawn") out.push_back(u);
  }
  return out;
}

std::vector<EntityId> Mission1::_soldier_ids() const {
  std::vector<EntityId> ids;
  for (Unit* u : soldiers()) ids.push_back(u->id);
  return ids;
}

std::vector<Unit*> Mission1::_peasants() const {
  std::vector<Unit*> out;
  for (const auto& [id, u] : game.units_by_id) {
    if (!u->dead && u->owner_id == Defs::LOCAL && u->kind == "pawn") out.push_back(u);
  }
  return out;
}

// Covers defeat and the end of the mission alike, as _finish() sets game_over too. Routines test
// it after each longer wait.
bool Mission1::_stopped() const { return _failed || game.game_over; }

void Mission1::_print(const std::string& line) const { Console::print("%s", line.c_str()); }

void Mission1::_command(Value cmd) { game.issue_command(cmd); }

void Mission1::_spawn_aren(Vec2 at) {
  if (Unit* u = game.spawn_unit(Defs::LOCAL, "aren", at)) aren = u->id;
}

void Mission1::_spawn_raider(const std::string& kind, Vec2 at) {
  // The list grows only when the spawn succeeds; _raid() compares its size to learn whether it
  // did.
  if (Unit* u = game.spawn_unit(Defs::GOBLINS, kind, at)) raiders.push_back(u->id);
}

void Mission1::_tint(std::array<double, 4> to, double seconds) {
  // Starting from the current tint lets a new fade take over in the middle of another without a
  // jump.
  night_from_ = night_;
  night_to_ = to;
  night_t_ = 0.0;
  night_len_ = seconds;
  if (seconds <= 0.0) {
    night_ = to;
    night_len_ = 0.0;
  }
}

// Input, the stage's cinematic mode and the bars are switched together. _talk() looks at the bars
// to tell whether it may give input back, so they must not get out of step.
void Mission1::_cinematic(bool on) {
  stage_->set_input(!on);
  stage_->set_cinematic(on);
  letterbox.set(on);
  if (on) stage_->select({});
}

// --- objectives ---

void Mission1::_objective(const std::string& id, const std::string& text) {
  step = id;
  // Good for one objective only: the mark is cleared here, so later steps start their counts
  // afresh.
  const bool resumed_here = resumed_step_ == id;
  resumed_step_.clear();
  objectives.push_back(StoryObjective{id, text, false});
  while (objectives.size() > 3) objectives.erase(objectives.begin());
  stage_->set_objectives(TITLE, objectives);
  _place_marker(id);
  // A step reached in play counts from its own start. If 200 was gathered before the wood step, a
  // total of 290 makes 90 towards the goal; warriors trained earlier do not count either.
  if (!resumed_here) {
    if (id == "wood") _wood_start = game.players[Defs::LOCAL].gathered;
    if (id == "warriors") _warriors_trained = 0;
  }
  // The bot runs beside the step's goal test and does not hold it up.
  if (auto_play) scope_->spawn(_bot(id));
}

void Mission1::_objective_done() {
  arrow.visible = false;
  game.play_sfx("objective");
  game.presenter().toast("Objective complete!");
  // The newest objective is the one in progress, and it sits at the back of the list.
  if (!objectives.empty()) objectives.back().done = true;
  stage_->set_objectives(TITLE, objectives);
}

void Mission1::_place_marker(const std::string& key) {
  // Hidden first, so a step without a place of its own, or whose target is gone, shows no arrow
  // left over from the step before.
  arrow.visible = false;
  Building* c = castle_building();
  if (c == nullptr) return;
  if (key == "move") {
    _mark("Millbrook", c->pos + Vec2(0.0, 60.0));
  } else if (key == "wood") {
    if (ResourceNode* tree = game.nearest_resource("wood", c->pos, 1500.0)) {
      _mark("Chop wood", tree->pos);
    }
  } else if (key == "lancer") {
    Entity* a = game.get_entity(archery);
    if (alive(a) && a->is_building()) _mark("Archery", static_cast<Building*>(a)->door());
  } else if (key == "camp" && game.map.base_cells.size() >= 2) {
    _mark("Goblin camp", WorldMap::cell_center(game.map.base_cells[1]) + Vec2(60.0, 140.0));
  }
}

void Mission1::_mark(const std::string& text, Vec2 at) {
  arrow.set_text(text);
  arrow.position = at;
  arrow.visible = true;
}

bool Mission1::_done(const std::string& key) {
  Building* c = castle_building();
  // No goal is met without a castle; its fall is handled by _check_fail().
  if (c == nullptr) return false;
  const PlayerState& me = game.players[Defs::LOCAL];
  if (key == "move") {
    Entity* a = game.get_entity(aren);
    return alive(a) && a->pos.distance_to(c->pos) <= AREN_RANGE;
  }
  if (key == "fight" || key == "raid") {
    // Ids of dead raiders stay in the list and simply fail the lookup. An empty list counts as
    // done.
    for (EntityId id : raiders) {
      if (alive(game.get_entity(id))) return false;
    }
    return true;
  }
  if (key == "wood") return me.gathered - _wood_start >= StoryState::WOOD_GOAL;
  if (key == "barracks") {
    for (const auto& [id, b] : game.buildings_by_id) {
      if (!b->dead && b->owner_id == Defs::LOCAL && b->kind == "barracks" && b->complete) return true;
    }
    return false;
  }
  if (key == "warriors") return _warriors_trained >= StoryState::WARRIOR_GOAL;
  // Asks whether a lancer has been discovered, not whether one is alive now.
  if (key == "lancer") return me.discovered.count("lancer") > 0;
  if (key == "camp") {
    // Goblin buildings anywhere on the map count, not just those near the camp; goblins on foot do
    // not.
    for (const auto& [id, b] : game.buildings_by_id) {
      if (!b->dead && b->owner_id == Defs::GOBLINS) return false;
    }
    return true;
  }
  return false;
}

// --- events ---

void Mission1::_on_event(const std::string& name, const Value& data) {
  if (name == "killed") {
    // A missing owner reads as neutral, so an incomplete event is not taken for a loss of the
    // player's.
    const int64_t owner = data.get_int("owner", Defs::NEUTRAL);
    const std::string kind = data.get_string("kind");
    if (auto_play && owner == Defs::LOCAL) {
      _print(strf("  lost %s (by player %d) at t=%d", kind.c_str(), static_cast<int>(data.get_int("by", -99)),
                  static_cast<int>(game.time)));
    }
    if (kind == "aren" && owner == Defs::LOCAL) _aren_down();
    // Checked on each death, so the fall of the castle ends the mission without waiting for the
    // next poll.
    _check_fail();
  } else if (name == "trained") {
    if (data.get_int("player", -1) == Defs::LOCAL && data.get_string("kind") == "warrior") ++_warriors_trained;
  }
}

void Mission1::_aren_down() {
  if (_stopped()) return;
  // -1 stands for no Aren on the field, until _spawn_aren() stores the id of his new unit.
  aren = -1;
  game.presenter().banner("Aren is wounded!", "He returns to the Castle in 30 seconds", 3.0);
  scope_->spawn(_aren_respawn());
}

Routine Mission1::_aren_respawn() {
  co_await scope_->wait(AREN_RESPAWN);
  if (_stopped()) co_return;
  // The castle may have fallen during the wait, so it is looked up only now.
  Building* c = castle_building();
  if (c == nullptr) co_return;
  _spawn_aren(c->door() + Vec2(0.0, 40.0));
  game.presenter().toast("Aren is back on his feet!");
}

bool Mission1::_check_fail() {
  // Later calls just report the defeat, so the panel, the music and the quit happen once however
  // many routines ask.
  if (_failed) return true;
  // Before the start no castle has been placed yet, and its absence is no defeat.
  if (!begun_ || castle_building() != nullptr) return false;
  _failed = true;
  // The castle can fall in the middle of a cut-scene, so input is given back and the bars are
  // taken off before the panel opens.
  _cinematic(false);
  game.game_over = true;
  // The buttons hold a copy of the session pointer instead of `this`, so they do not depend on the
  // mission still being there.
  Session* s = session_;
  stage_->menu_panel("Defeat", {StoryPanelLine{"The Castle has fallen.", 30}},
                     {StoryButton{"Try Again", [s] { if (s != nullptr) s->restart(); }},
                      StoryButton{"Main Menu", [s] { if (s != nullptr) s->go_title(); }}});
  game.presenter().play_music("defeat", 1.0);
  if (auto_play) {
    _print(strf("MISSION FAILED at step %s, army %d", step.c_str(), static_cast<int>(soldiers().size())));
    // A failed automatic run exits with 1 and a completed one with 0, so the caller can tell them
    // apart.
    app_.quit(1);
  }
  return true;
}

// --- the steps ---

Routine Mission1::_until(std::function<bool()> test) {
  while (true) {
    // Returns on defeat as well as on success without saying which, so callers check _stopped()
    // afterwards. The test runs before the first wait: a goal already met passes at once, and
    // otherwise it is polled four times a second.
    if (_stopped() || _check_fail()) co_return;
    if (test()) co_return;
    co_await scope_->wait(0.25);
  }
}

// The key is taken by value, as in the other routines: the coroutine keeps its own copy, while a
// reference could dangle after the first co_await. A saved step skips the prologue and starts
// again from that step's beginning, its talk included.
Routine Mission1::_run(std::string from) {
  int at = order_index(from);
  if (at < 0) {
    { Routine r_ = _prologue(); co_await r_; }
    at = 0;
  }
  for (int i = at; i < static_cast<int>(ORDER.size()); ++i) {
    if (_stopped()) co_return;
    { Routine r_ = _step(ORDER[static_cast<size_t>(i)]); co_await r_; }
  }
}

Routine Mission1::_step(std::string key) {
  // An empty talk means the step opens without one. "raid" and "ending" are not in the table, as
  // they have routines of their own.
  struct Row {
    const char* key;
    const char* talk;
    const char* text;
  };
  static constexpr Row rows[] = {
      {"move", "", "Lead Aren to the burning village"},
      {"fight", "", "Drive the goblins out of Millbrook"},
      {"wood", "W", "Gather 150 wood"},
      {"barracks", "B", "Build a Barracks"},
      {"warriors", "R", "Train 3 Warriors (peasants into the Barracks)"},
      {"lancer", "L1", "Send a Warrior into the Archery"},
      {"camp", "", "Burn the goblin camp in the east"},
  };
  if (key == "raid") {
    { Routine r_ = _raid(); co_await r_; }
    co_return;
  }
  if (key == "ending") {
    { Routine r_ = _ending(); co_await r_; }
    co_return;
  }
  const Row* row = nullptr;
  for (const Row& r : rows) {
    if (key == r.key) row = &r;
  }
  if (row == nullptr) co_return;
  if (row->talk[0] != '\0') {
    { Routine r_ = _talk(row->talk); co_await r_; }
    if (_stopped()) co_return;
  }
  // Done at the start of the step and not in the set-up, so it also applies when a save resumes
  // here.
  if (key == "camp" && game.horde) {
    game.horde->refill = false;
    game.horde->grow = false;
  }
  _objective(key, row->text);
  {
    const std::function<bool()> test = [this, key] { return _done(key); };
    Routine r_ = _until(test);
    co_await r_;
  }
  // The wait also ends on defeat, which must not be announced as a completed objective.
  if (_stopped()) co_return;
  _objective_done();
  if (key == "lancer") { Routine r_ = _talk("L2"); co_await r_; }
}

Routine Mission1::_talk(std::string key) {
  if (_failed || game.game_over) co_return;
  const Mission1Block& block = mission1_block(key);
  _talking = true;
  // Only a pause made by this talk is lifted at its end; a match that was already paused stays
  // paused.
  bool paused_here = false;
  if (block.pauses && !game.paused) {
    game.paused = true;
    paused_here = true;
  }
  stage_->set_input(false);
  if (auto_play) {
    for (const StoryLine& l : block.lines) _print(strf("  [%s] %s", l.speaker.c_str(), l.text.c_str()));
    co_await scope_->wait(0.1);
  } else {
    // The flag is shared because the callback may outlive this routine, for instance when the
    // scope is reset in the middle of a talk.
    auto done = std::make_shared<bool>(false);
    if (dlg) {
      std::vector<DialogueLine> lines;
      for (const StoryLine& l : block.lines) lines.push_back(DialogueLine{l.speaker, l.text});
      // A cancelled ticket ends the wait too, so it does not hang on a callback that may not come.
      auto ticket = dlg->say(std::move(lines), [done] { *done = true; });
      while (!*done && !ticket->cancelled) co_await scope_->next_frame();
    } else {
      stage_->say(block.lines, [done] { *done = true; });
      while (!*done) co_await scope_->next_frame();
    }
  }
  if (paused_here) game.paused = false;
  // While the bars are shown the talk belongs to a cut-scene, and _cinematic(false) returns the
  // input later.
  if (!letterbox.shown()) stage_->set_input(true);
  _talking = false;
}

Routine Mission1::_cinematic_glide(Vec2 to, double seconds) {
  // The stage may return no glide, and then only the time is waited. The limit of 600 frames keeps
  // a glide that does not finish from holding up the mission.
  auto glide = stage_->glide_to(to, seconds);
  co_await scope_->wait(seconds);
  // The glide runs on drawn frames and may trail the timer by a frame.
  for (int frames = 0; glide && !glide->finished() && frames < 600; ++frames) co_await scope_->next_frame();
}

Routine Mission1::_prologue() {
  Building* c = castle_building();
  if (c == nullptr) co_return;
  const Vec2 cpos = c->pos;
  _cinematic(true);
  _tint(kDawn, 0.0);
  game.presenter().play_music("village", 0.5);
  stage_->snap_to(cpos + Vec2(40.0, -40.0), 0.9);

  { Routine r_ = _talk("P1"); co_await r_; }
  if (_stopped()) co_return;
  _tint(kWhite, 3.0);

  const Vec2 east = cpos + Vec2(820.0, 20.0);
  std::vector<EntityId> band;
  // Six torch goblins and two bombers, 50 px apart from y -180 to +170. The sideways scatter comes
  // from the match's own random generator.
  for (int i = 0; i < 8; ++i) {
    const double dx = game.rng.randf_range(-60.0, 160.0);
    _spawn_raider(i < 6 ? "goblin_torch" : "goblin_tnt", east + Vec2(dx, -180.0 + 50.0 * i));
    band.push_back(raiders.empty() ? -1 : raiders.back());
  }
  game.play_sfx("horn_goblin");
  game.play_sfx("goblin_yell");
  stage_->shake(6.0);
  stage_->glide_to(east + Vec2(-200.0, 0.0), 1.6);

  co_await scope_->wait(1.0);
  if (_stopped()) co_return;
  { Routine r_ = _talk("P2"); co_await r_; }
  if (_stopped()) co_return;

  if (!houses.empty()) {
    for (size_t i = 0; i < band.size(); ++i) {
      if (!alive(game.get_entity(band[i]))) continue;
      Value cmd = Command::with_ids("attack", Defs::GOBLINS, {band[i]});
      // Targets go round the houses: with four of them, goblins 0 and 4 both attack house 0. The
      // modulo needs at least one house, hence the test above.
      cmd.set("target", Value(houses[i % houses.size()]));
      _command(cmd);
    }
    Entity* first = game.get_entity(houses[0]);
    Entity* by = band.empty() ? nullptr : game.get_entity(band[0]);
    // Aims to leave the first house at 60 health, so one with 300 gets a blow of 240. A house
    // already at 60 or less is spared.
    if (alive(first) && first->hp > 60.0) first->take_damage(first->hp - 60.0, alive(by) ? by : nullptr);
  }

  // The talks and waits since the first lookup may have outlasted the castle, so the old pointer
  // is not used again.
  c = castle_building();
  if (c == nullptr) co_return;
  stage_->glide_to(c->pos + Vec2(160.0, 0.0), 2.0);
  std::vector<EntityId> pawns;
  for (Unit* u : _peasants()) pawns.push_back(u->id);
  if (!pawns.empty()) {
    Value cmd = Command::with_ids("move", Defs::LOCAL, pawns);
    cmd.set("pos", Value(c->pos + Vec2(-520.0, 80.0)));
    _command(cmd);
  }
  { Routine r_ = _talk("P3"); co_await r_; }
  if (_stopped()) co_return;
  co_await scope_->wait(3.0);
  if (_stopped()) co_return;

  c = castle_building();
  if (c == nullptr) co_return;
  // The wished point 620 px below the castle may not be walkable, so the nearest walkable cell is
  // taken. The party appears there and walks up 200 px.
  const Vec2 west = WorldMap::cell_center(game.map.nearest_walkable(WorldMap::cell_of(c->pos + Vec2(-60.0, 620.0))));
  std::vector<EntityId> party;
  _spawn_aren(west);
  if (aren >= 0) party.push_back(aren);
  for (int i = 0; i < 3; ++i) {
    if (Unit* u = game.spawn_unit(Defs::LOCAL, "warrior", west + Vec2(-60.0 + 60.0 * i, 60.0))) party.push_back(u->id);
  }
  stage_->glide_to(west + Vec2(0.0, -100.0), 2.0);
  if (!party.empty()) {
    Value cmd = Command::with_ids("move", Defs::LOCAL, party);
    cmd.set("pos", Value(west + Vec2(0.0, -200.0)));
    _command(cmd);
  }
  co_await scope_->wait(2.0);
  if (_stopped()) co_return;
  { Routine r_ = _talk("P4"); co_await r_; }
  if (_stopped()) co_return;

  _cinematic(false);
  if (!auto_play) stage_->select(_soldier_ids());
  game.combat_t = game.time;
}

Routine Mission1::_raid() {
  { Routine r_ = _talk("N1"); co_await r_; }
  if (_stopped() || _check_fail()) co_return;
  // The raid does not go through _objective(), so it sets the step, drops the resume mark and
  // hides the arrow itself.
  step = "raid";
  resumed_step_.clear();
  arrow.visible = false;
  PlayerState& me = game.players[Defs::LOCAL];
  const PowerDef* horn = Defs::power("horn");
  const int64_t horn_cost = horn != nullptr ? horn->cost : 60;
  // Honour is raised to the price of the horn, not increased by it. At a cost of 60, 20 becomes 60
  // while 90 stays 90.
  me.honour = std::max(me.honour, horn_cost);
  for (Unit* u : soldiers()) {
    u->heal(u->max_hp);
    game.spawn_fx("heal", u->pos + Vec2(0.0, -30.0));
  }
  game.presenter().banner("Honour gained", "Use the War Horn!", 3.0);
  _tint(kNight, 4.0);

  struct Wave {
    int torches;
    int bombers;
  };
  // Waves of 3, 5 and 7 goblins, torches first and bombers last.
  static constexpr Wave waves[] = {{3, 0}, {4, 1}, {5, 2}};
  for (int w = 0; w < 3; ++w) {
    if (_stopped() || _check_fail()) co_return;
    Building* c = castle_building();
    // The castle needs no null test here: _check_fail() has just returned false, which after the
    // start means it stands.
    const Vec2 spawn = c->pos + Vec2(900.0, -40.0);
    objectives.push_back(StoryObjective{"raid", strf("Survive the night raid (wave %d of 3)", w + 1), false});
    while (objectives.size() > 3) objectives.erase(objectives.begin());
    stage_->set_objectives(TITLE, objectives);
    game.play_sfx("horn_goblin");
    game.presenter().toast("Goblins attack from the east!");
    std::vector<EntityId> wave;
    const int n = waves[w].torches + waves[w].bombers;
    for (int i = 0; i < n; ++i) {
      const double dx = game.rng.randf_range(-80.0, 80.0);
      const size_t before = raiders.size();
      _spawn_raider(i < waves[w].torches ? "goblin_torch" : "goblin_tnt", spawn + Vec2(dx, -160.0 + 40.0 * i));
      if (raiders.size() > before) wave.push_back(raiders.back());
    }
    if (!wave.empty()) {
      Value cmd = Command::with_ids("amove", Defs::GOBLINS, wave);
      cmd.set("pos", Value(c->pos));
      _command(cmd);
    }
    if (auto_play) scope_->spawn(_night_defence());
    // The last wave has no time limit; the wait after the loop lasts until all raiders are dead or
    // the mission stops.
    if (w == 2) break;
    // The next wave: once these are all dead, or after 90 polls of 0.5 s.
    for (int k = 0; k < 90; ++k) {
      // Tests the whole raiders list, so stragglers from an earlier wave also hold back the next
      // one, up to the limit of 90 x 0.5 = 45 s.
      if (_done("raid")) break;
      co_await scope_->wait(0.5);
      if (_stopped() || _check_fail()) co_return;
    }
  }
  {
    const std::function<bool()> test = [this] { return _done("raid"); };
    Routine r_ = _until(test);
    co_await r_;
  }
  if (_stopped()) co_return;
  _tint(kWhite, 4.0);
  { Routine r_ = _talk("N2"); co_await r_; }
  if (_stopped() || _check_fail()) co_return;
  _cinematic(true);
  if (game.map.base_cells.size() >= 2) {
    { Routine r_ = _cinematic_glide(WorldMap::cell_center(game.map.base_cells[1]), 2.5); co_await r_; }
    co_await scope_->wait(1.0);
    if (Building* c = castle_building()) { Routine r_ = _cinematic_glide(c->pos, 1.5); co_await r_; }
  }
  _cinematic(false);
}

Routine Mission1::_ending() {
  step = "ending";
  arrow.visible = false;
  _cinematic(true);
  // On a map without a second base the scene plays where the camera already is.
  const Vec2 camp = game.map.base_cells.size() >= 2 ? WorldMap::cell_center(game.map.base_cells[1]) : stage_->camera();
  stage_->glide_to(camp, 1.5);
  std::vector<EntityId> prisoners;
  for (int i = 0; i < 3; ++i) {
    // The prisoners are neutral, so they do not belong to the goblin side just beaten.
    if (Unit* u = game.spawn_unit(Defs::NEUTRAL, "goblin_torch", camp + Vec2(-60.0 + 60.0 * i, 80.0))) {
      prisoners.push_back(u->id);
    }
  }
  if (Entity* a = game.get_entity(aren); alive(a) && a->is_unit()) {
    const Cell near = game.map.nearest_walkable(WorldMap::cell_of(camp + Vec2(-60.0, 240.0)));
    static_cast<Unit*>(a)->order_move(WorldMap::cell_center(near));
  }
  co_await scope_->wait(1.6);
  if (_stopped()) co_return;
  { Routine r_ = _talk("E"); co_await r_; }
  if (_stopped()) co_return;

  if (auto_play) {
    path = "honour";
  } else {
    choice_ = std::make_unique<PathChoice>(stage_->input());
    while (choice_->chosen().empty()) co_await scope_->next_frame();
    path = choice_->chosen();
    // Dropped once the answer is copied, so frame() and draw_screen() stop handling it.
    choice_.reset();
  }
  // Stored before the closing talk, so leaving during that talk does not lose the result.
  if (session_ != nullptr) {
    session_->progress.mission1 = true;
    session_->progress.path = path;
    session_->save();
  }
  if (path == "honour") {
    for (EntityId id : prisoners) {
      if (Entity* e = game.get_entity(id); alive(e) && e->is_unit()) {
        static_cast<Unit*>(e)->order_move(e->pos + Vec2(900.0, 0.0));
      }
    }
    { Routine r_ = _talk("H"); co_await r_; }
  } else {
    Entity* by = game.get_entity(aren);
    for (EntityId id : prisoners) {
      if (Entity* e = game.get_entity(id); alive(e)) {
        game.spawn_fx("explosion", e->pos);
        // The prisoners are killed outright through the match, credited to Aren if he is alive and
        // to nobody otherwise.
        game.on_killed(*e, alive(by) ? by : nullptr);
      }
    }
    stage_->shake(10.0);
    { Routine r_ = _talk("F"); co_await r_; }
  }
  _finish();
}

void Mission1::_finish() {
  // From here _stopped() is true, so routines still waiting, such as Aren's return, leave at their
  // next check.
  game.game_over = true;
  letterbox.set(false);
  Session* s = session_;
  const std::string shown = path == "honour" ? "Honour" : "Fury";
  stage_->menu_panel("Mission Complete",
                     {StoryPanelLine{strf("You chose the Path of %s.", shown.c_str()), 30},
                      StoryPanelLine{"Mission 2: The Prisoners arrives in Phase 2.", 24, Color::hex("8a2a1a")}},
                     {StoryButton{"Main Menu", [s] { if (s != nullptr) s->go_title(); }}});
  game.play_sfx("victory");
  game.presenter().play_music("title", 2.0);
  if (auto_play) {
    _print(strf("MISSION COMPLETE path=%s t=%d", path.c_str(), static_cast<int>(game.time)));
    // The timer holds the app and not the mission, which may be gone when it fires a second later.
    App* a = &app_;
    app_.add_timer(1.0, [a] { a->quit(0); }, true);
  }
}

// --- the built-in player ---

Routine Mission1::_bot(std::string key) {
  Building* c = castle_building();
  if (c == nullptr) co_return;
  const Vec2 cpos = c->pos;
  // Collects the soldiers at the moment of each call, so those who have died are left out and new
  // ones join.
  auto amove = [this](Vec2 to) {
    const std::vector<EntityId> ids = _soldier_ids();
    if (ids.empty()) return;
    Value cmd = Command::with_ids("amove", Defs::LOCAL, ids);
    cmd.set("pos", Value(to));
    _command(cmd);
  };
  if (key == "move") {
    amove(cpos + Vec2(200.0, 0.0));
  } else if (key == "fight") {
    amove(cpos + Vec2(300.0, 0.0));
    { Routine r_ = _hunt(key); co_await r_; }
  } else if (key == "wood") {
    for (Unit* u : _peasants()) {
      // Each peasant gets an order of his own, for the tree nearest to him.
      if (ResourceNode* tree = game.nearest_resource("wood", u->pos, 2000.0)) {
        Value cmd = Command::with_ids("gather", Defs::LOCAL, {u->id});
        cmd.set("target", Value(tree->id));
        _command(cmd);
      }
    }
  } else if (key == "barracks") {
    if (game.map.base_cells.empty()) co_return;
    const Cell at = _spot_near(game, game.map.base_cells[0] + Cell(-6, 8), Cell(3, 2));
    std::vector<EntityId> ids;
    for (Unit* u : _peasants()) {
      if (ids.size() < 3) ids.push_back(u->id);
    }
    if (at.x < 0 || ids.empty()) co_return;
    Value cmd = Command::with_ids("build", Defs::LOCAL, ids);
    cmd.set("kind", Value("barracks"));
    cmd.set("cell", Value(at));
    _command(cmd);
  } else if (key == "warriors") {
    // Houses spend food and wood on peasants meanwhile, so a trainee may
    // find the stock short at the door: the round repeats while the step lasts.
    while (!_step_moved(key)) {
      { Routine r_ = _stock_up(key, "barracks", "pawn", 3); co_await r_; }
      if (_step_moved(key)) co_return;
      // Sends only as many as are still missing: with a goal of 3 and 1 trained, 2 go. The clamp
      // covers a count that has passed the goal.
      const int64_t wanted = std::max<int64_t>(0, StoryState::WARRIOR_GOAL - _warriors_trained);
      EntityId hall = -1;
      for (const auto& [id, b] : game.buildings_by_id) {
        if (!b->dead && b->owner_id == Defs::LOCAL && b->kind == "barracks" && b->complete) hall = id;
      }
      std::vector<EntityId> ids;
      for (Unit* u : _peasants()) {
        if (static_cast<int64_t>(ids.size()) < wanted) ids.push_back(u->id);
      }
      if (hall >= 0 && !ids.empty()) {
        Value cmd = Command::with_ids("train", Defs::LOCAL, ids);
        cmd.set("target", Value(hall));
        _command(cmd);
      }
      co_await scope_->wait(BOT_ROUND);
    }
  } else if (key == "lancer") {
    while (!_step_moved(key)) {
      { Routine r_ = _stock_up(key, "archery", "warrior", 1); co_await r_; }
      if (_step_moved(key)) co_return;
      if (alive(game.get_entity(archery))) {
        for (Unit* u : soldiers()) {
          if (u->kind != "warrior") continue;
          Value cmd = Command::with_ids("train", Defs::LOCAL, {u->id});
          cmd.set("target", Value(archery));
          _command(cmd);
          // One warrior per round is enough, as the step needs a single lancer.
          break;
        }
      }
      co_await scope_->wait(BOT_ROUND);
    }
  } else if (key == "camp") {
    { Routine r_ = _hunt(key); co_await r_; }
  }
}

Routine Mission1::_hunt(std::string key) {
  while (!_step_moved(key)) {
    Building* c = castle_building();
    if (c == nullptr) co_return;
    Entity* best = nullptr;
    double best_d = 0.0;
    for (Entity* e : game.actors()) {
      if (e->dead || e->owner_id != Defs::GOBLINS) continue;
      // Buildings are targets only in the camp step; in the fight step the goal is met by killing
      // raiders.
      if (e->is_building() && key != "camp") continue;
      // Distance is measured from the castle, not from the army, so the goblins closest to the
      // village are dealt with first. The order is renewed every 4 s, which follows moving targets
      // and picks a new one after a kill.
      const double d = e->pos.distance_to(c->pos);
      if (best == nullptr || d < best_d) {
        best = e;
        best_d = d;
      }
    }
    if (best != nullptr) {
      const std::vector<EntityId> ids = _soldier_ids();
      if (!ids.empty()) {
        Value cmd = Command::with_ids("amove", Defs::LOCAL, ids);
        cmd.set("pos", Value(best->pos));
        _command(cmd);
      }
    }
    co_await scope_->wait(4.0);
  }
}

Routine Mission1::_stock_up(std::string key, std::string building, std::string walker, int64_t times) {
  const TrainRow* row = Defs::train_row(building, walker);
  if (row == nullptr) co_return;
  for (const std::string& res : row->cost.keys()) {
    // The stock must cover all the planned trainees: a price of 20 for 3 of them means waiting for
    // 60. A resource already in sufficient supply is skipped.
    const int64_t amount = row->cost.get(res) * times;
    if (game.players[Defs::LOCAL].res.get(res) >= amount) continue;
    const std::vector<Unit*> pawns = _peasants();
    for (size_t i = 0; i < pawns.size() && i < 2; ++i) {
      Unit* u = pawns[i];
      // Water is fetched from the shore and has no resource node to look up, so it takes a
      // different command.
      if (res == "water") {
        Value cmd = Command::with_ids("water_shore", Defs::LOCAL, {u->id});
        cmd.set("pos", Value(u->pos));
        _command(cmd);
      } else if (ResourceNode* node = game.nearest_resource(res, u->pos, 3000.0)) {
        Value cmd = Command::with_ids("gather", Defs::LOCAL, {u->id});
        cmd.set("target", Value(node->id));
        _command(cmd);
      }
    }
    while (game.players[Defs::LOCAL].res.get(res) < amount) {
      co_await scope_->wait(2.0);
      // Without this check the routine could go on waiting for stock after its step is over.
      if (_step_moved(key)) co_return;
    }
  }
}

Routine Mission1::_night_defence() {
  Building* c = castle_building();
  if (c == nullptr) co_return;
  const std::vector<EntityId> ids = _soldier_ids();
  if (!ids.empty()) {
    Value cmd = Command::with_ids("amove", Defs::LOCAL, ids);
    // The soldiers gather 260 px east of the castle, between it and the place 900 px east where
    // the waves appear.
    cmd.set("pos", Value(c->pos + Vec2(260.0, 0.0)));
    _command(cmd);
  }
  co_await scope_->wait(6.0);
  if (_stopped()) co_return;
  const PowerDef* horn = Defs::power("horn");
  // Runs once per wave. _raid() has made sure of the price for the first; later waves get the horn
  // only if enough honour is left.
  if (horn != nullptr && game.players[Defs::LOCAL].honour >= horn->cost) {
    Value cmd = Command::make("power", Defs::LOCAL);
    cmd.set("name", Value("horn"));
    _command(cmd);
  }
}

}  // namespace ewt
