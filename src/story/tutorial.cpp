/*
 * Leads the player through a fixed order of steps on a live match, and can play them itself in
 * auto-play. enter() stores the stage and defers _begin(), which prepares the sandbox, connects
 * the events and spawns _run(). For each step _objective() prepares the match, shows the text and
 * polls _done(), refreshing the marker and the button hint on the way. Events fill _got and
 * _ordered, which are emptied when a step starts, so earlier actions do not count. One routine
 * scope serves the whole run, another the built-in player of the current step.
 */
#include "story/tutorial.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/console.h"
#include "core/format.h"
#include "core/pmath.h"
#include "platform/app.h"
#include "platform/canvas.h"
#include "sim/building.h"
#include "sim/command.h"
#include "sim/defs.h"
#include "sim/match.h"
#include "sim/resource_node.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "ui/hud.h"

namespace ewt {

namespace {

// Entities are looked up by id each time; a missing one and a dead one both count as gone.
bool alive(const Entity* e) { return e != nullptr && !e->dead; }

// Straight-line distance in cells: from (0, 0) to (3, 4) it is 5.
double cell_len(Cell a, Cell b) {
  const double dx = static_cast<double>(a.x - b.x);
  const double dy = static_cast<double>(a.y - b.y);
  return std::sqrt(dx * dx + dy * dy);
}

// An unknown kind counts as a single cell, so the placement searches still have a size to work
// with.
Cell footprint_of(const std::string& kind) {
  const BuildingDef* def = Defs::building_def(kind);
  return def != nullptr ? Cell(def->w, def->h) : Cell(1, 1);
}

// A unit with nothing to do and nothing planned.
bool free_pawn(const Unit& u) { return u.state == S::IDLE && u.job.empty() && u.build_target < 0; }

}  // namespace

// start.game is dereferenced here and must not be null; make_story() returns before this point
// when it is.
Tutorial::Tutorial(const StoryStart& start, App& app, Session* session)
    : game(*start.game), auto_play(start.auto_play), app_(app), session_(session) {}

// The flag goes down first, so a deferred _begin() still waiting does nothing. The connections are
// cut next because their callbacks capture `this`, and then the scopes go, the step's before the
// run's.
Tutorial::~Tutorial() {
  *alive_ = false;
  event_conn_.disconnect();
  ordered_conn_.disconnect();
  step_scope_.reset();
  scope_.reset();  // cancels every timer the routines wait on
}

// --- hooks ---

void Tutorial::use_stage(StoryStage* stage) {
  if (stage == nullptr) {
    own_stage_ = std::make_unique<NullStage>();
    stage = own_stage_.get();
  }
  stage_ = stage;
  // A second enter() replaces the stage but keeps the scope, so routines already running go on.
  if (!scope_) scope_ = std::make_unique<RoutineScope>(app_);
}

void Tutorial::enter(StoryStage* stage) {
  use_stage(stage);
  // The match finishes its own set-up in this frame; the tutorial starts at its end.
  std::weak_ptr<bool> live = alive_;
  // The weak pointer is checked before `this` is touched, since the tutorial may be gone when the
  // call runs. begun_ keeps two enters from starting two runs.
  app_.call_deferred([this, live] {
    if (auto a = live.lock(); a && *a && !begun_) _begin();
  });
}

void Tutorial::frame(double dt) {
  // A negative, infinite or NaN step counts as 0, so the animations neither run backwards nor take
  // in a bad number.
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  arrow.frame(dt);
  if (dlg) dlg->frame(dt);
}

void Tutorial::draw_world(Canvas& canvas, const CameraRig& cam) {
  if (!arrow.visible) return;
  // The marker's position is in world units, so the camera's transform goes onto the canvas before
  // it is drawn.
  cam.apply_to(canvas);
  arrow.draw(canvas);
}

void Tutorial::draw_screen(Canvas& canvas) {
  if (dlg) {
    // The size is handed over before each drawing, so the box follows a canvas that changed.
    dlg->screen = canvas.size();
    dlg->draw(canvas);
  }
}

// --- lookups ---

Hud* Tutorial::hud() const { return dynamic_cast<Hud*>(game.hud.get()); }
// The cast gives null both when the match has no controls and when they are of another type, so
// callers test the result.
Controls* Tutorial::controls() const { return dynamic_cast<Controls*>(game.controls.get()); }

// The castle is kept as an id and not as a pointer, so a castle that fell yields null here.
Building* Tutorial::castle_building() const {
  Entity* e = game.get_entity(castle);
  return alive(e) && e->is_building() ? static_cast<Building*>(e) : nullptr;
}

Building* Tutorial::camp_building() const {
  Entity* e = game.get_entity(camp);
  return alive(e) && e->is_building() ? static_cast<Building*>(e) : nullptr;
}

// The list keeps the order of units_by_id; callers rely on its first, second and last entries to
// choose a peasant.
std::vector<Unit*> Tutorial::pawns() const {
  std::vector<Unit*> out;
  for (const auto& [id, u] : game.units_by_id) {
    if (!u->dead && u->owner_id == Defs::LOCAL && u->kind == "pawn") out.push_back(u);
  }
  return out;
}

// Each living local unit that is not a pawn counts as a soldier, whatever its kind.
std::vector<Unit*> Tutorial::soldiers() const {
  std::vector<Unit*> out;
  for (const auto& [id, u] : game.units_by_id) {
    if (!u->dead && u->owner_id == Defs::LOCAL && u->kind != "pawn") out.push_back(u);
  }
  return out;
}

// With several of the kind, the first in the map's order is returned. Sites still under
// construction are passed over, so a building step waits for the finished house or hall.
Building* Tutorial::first_complete(const std::string& kind) const {
  for (const auto& [id, b] : game.buildings_by_id) {
    if (!b->dead && b->owner_id == Defs::LOCAL && b->kind == kind && b->complete) return b;
  }
  return nullptr;
}

// Steps that build nothing have an empty kind, and callers may pass it straight in.
Building* Tutorial::site_of(const std::string& kind) const {
  if (kind.empty()) return nullptr;
  for (const auto& [id, b] : game.buildings_by_id) {
    if (!b->dead && b->owner_id == Defs::LOCAL && b->kind == kind && !b->complete) return b;
  }
  return nullptr;
}

Building* Tutorial::wild_field() const {
  Building* c = castle_building();
  if (c == nullptr) return nullptr;
  // The nearest one, unless goblins guard it: their guards would kill the
  // farmer and trample the field, and "harvest" could never pass.
  Building* best = nullptr;
  double best_d = 0.0;
  for (const auto& [id, b] : game.buildings_by_id) {
    // A field someone already works is left out, as are fields that are not neutral.
    if (b->dead || !b->is_field() || b->owner_id != Defs::NEUTRAL || game.workers_on(*b) > 0) continue;
    const double d = b->pos.distance_to(c->pos);
    if (d >= WILD_FIELD_RANGE) continue;
    bool guarded = false;
    for (const auto& [gid, g] : game.buildings_by_id) {
      if (!g->dead && g->owner_id == Defs::GOBLINS && g->pos.distance_to(b->pos) < CAMP_CLEARANCE) guarded = true;
    }
    if (guarded) continue;
    if (best == nullptr || d < best_d) {
      best = b;
      best_d = d;
    }
  }
  // If no field passed the tests above, the match's own search decides; it is given just the
  // position and the range, not the guard rule.
  return best != nullptr ? best : game.nearest_wild_field(c->pos, WILD_FIELD_RANGE);
}

// Upwards is negative y. A bar offset of -50 puts the point 54 above the entity; an offset of -10
// is too small to clear the picture, so -80 is used and the point lies 84 above.
Vec2 Tutorial::above(const Entity& e) {
  const double top = e.bar_offset < -20.0 ? e.bar_offset : -80.0;
  return e.pos + Vec2(0.0, top - 4.0);
}

Building* Tutorial::_selected_building() const {
  Controls* c = controls();
  return c != nullptr ? c->selected_building() : nullptr;
}

bool Tutorial::_pawn_selected() const {
  Controls* c = controls();
  if (c == nullptr) return false;
  for (Unit* u : c->my_units()) {
    if (u->kind == "pawn") return true;
  }
  return false;
}

bool Tutorial::_soldier_selected() const {
  Controls* c = controls();
  if (c == nullptr) return false;
  for (Unit* u : c->my_units()) {
    if (u->kind != "pawn") return true;
  }
  return false;
}

// Joins the ids, for example "4,9". _objective() compares the text with that of the last poll to
// notice a new choice of peasants.
std::string Tutorial::_selected_pawns_text() const {
  Controls* c = controls();
  if (c == nullptr) return "";
  std::string text;
  for (Unit* u : c->my_units()) {
    if (u->kind != "pawn") continue;
    if (!text.empty()) text += ",";
    text += std::to_string(u->id);
  }
  return text;
}

double Tutorial::_zoom() const { return stage_ != nullptr ? stage_->camera_zoom() : CameraRig::ZOOM_DEFAULT; }

Rect Tutorial::_view() const { return stage_ != nullptr ? stage_->camera_view() : Rect(); }

// Routines test this after their waits and return quietly. A match that ends before the closing
// talk therefore leaves the tutorial unfinished and the progress unsaved.
bool Tutorial::_stopped() const { return game.game_over; }

void Tutorial::_command(Value cmd) { game.issue_command(cmd); }

void Tutorial::_print(const std::string& line) const { Console::print("%s", line.c_str()); }

// --- start ---

void Tutorial::_begin() {
  if (begun_) return;
  begun_ = true;
  // The same defaults as in use_stage(), so that a start without enter() has a stage and a scope
  // too.
  if (stage_ == nullptr) {
    own_stage_ = std::make_unique<NullStage>();
    stage_ = own_stage_.get();
  }
  if (!scope_) scope_ = std::make_unique<RoutineScope>(app_);
  // The wording is chosen once: a touch device keeps the touch texts throughout.
  if (Hud* h = hud()) _touch = h->touch_ui;
  // Without an input queue, or in auto-play, there is no box of the tutorial's own; _talk() then
  // uses the stage or prints the lines.
  if (!auto_play && stage_->input() != nullptr) {
    dlg = std::make_unique<Dialogue>();
    Match* g = &game;
    // The callback holds the match and not the tutorial; the match owns the story, so it is there
    // as long as the box is.
    dlg->play_sound = [g](const std::string& name) { g->play_sfx(name); };
    dlg->attach(*stage_->input());
  }
  arrow.visible = false;
  // The set-up comes before the connections, so nothing it does is counted as the player's
  // progress, and before the run, which needs the castle and camp ids.
  _set_up();
  _connect();
  scope_->spawn(_run());
}

void Tutorial::_set_up() {
  // A sandbox: nobody plays the other clan, the camps never raid, and
  // everything builds four times as fast.
  game.ais.clear();
  if (game.horde) game.horde->next_raid = std::numeric_limits<double>::infinity();
  game.build_speed = 4.0;
  // A peasant already cutting wood would complete the "wood" step without the player.
  for (Unit* u : pawns()) u->order_stop();
  if (game.is_clan(Defs::LOCAL)) {
    PlayerState& me = game.players[static_cast<size_t>(Defs::LOCAL)];
    // Large stocks keep costs from holding up the steps; _prepare() tops them up again where a
    // step has a floor.
    for (const char* res : {"wood", "gold", "food", "water"}) me.res.set(res, 10000);
    me.pop_bonus = 90;
  }
  castle = -1;
  for (const auto& [id, b] : game.buildings_by_id) {
    if (!b->dead && b->owner_id == Defs::LOCAL && b->kind == "castle") {
      castle = id;
      break;
    }
  }
  Building* c = castle_building();
  // A camp without a watchtower on the way to the enemy base.
  if (c != nullptr && game.map.base_cells.size() >= 2) {
    const Vec2 toward = WorldMap::cell_center(game.map.base_cells[1]) - c->pos;
    const double len = std::sqrt(toward.x * toward.x + toward.y * toward.y);
    // With both bases on one spot there is no direction, and the division below would be by zero.
    if (len > 0.0) {
      const Vec2 d(toward.x / len, toward.y / len);
      // The point lies 1300 units from the castle towards the other base. For an offset of (600,
      // 800) the length is 1000, the direction (0.6, 0.8) and the point castle + (780, 1040).
      const Cell at = WorldMap::cell_of(c->pos + d * 1300.0);
      // Tries up to twelve cells, moving right. The 3 x 3 camp needs a free ring of one cell,
      // hence the second test of 5 x 5 from one cell up and left. If none fits, no camp is added.
      for (int r = 0; r <= 11; ++r) {
        const Cell p = at + Cell(r, 0);
        if (game.map.can_place(p, Cell(3, 3)) && game.map.can_place(p - Cell(1, 1), Cell(5, 5))) {
          game.spawn_camp(p, false);
          break;
        }
      }
    }
  }
  // The camp the "attack" step is about: the goblin hut nearest the castle.
  camp = -1;
  if (c != nullptr) {
    double best = 0.0;
    for (const auto& [id, b] : game.buildings_by_id) {
      if (b->dead || b->owner_id != Defs::GOBLINS || b->kind != "goblin_house") continue;
      const double d = b->pos.distance_to(c->pos);
      // The test for camp < 0 lets the first hut in whatever its distance, so the starting 0 in
      // best is never compared.
      if (camp < 0 || d < best) {
        camp = id;
        best = d;
      }
    }
  }
  // The "camera" step measures the player's movement from here.
  _cam_start = stage_ != nullptr ? stage_->camera() : Vec2();
  // The recount comes last, after pop_bonus and the added camp have changed the match.
  game.recount_pop();
}

void Tutorial::_connect() {
  if (Controls* c = controls()) {
    // _done() looks for the words "hold" and "retreat" here. The callback captures `this`, which
    // is why the destructor must disconnect it.
    ordered_conn_ = c->ordered.connect([this](const std::string& word) { _ordered[word] = true; });
  }
  event_conn_ = game.event.connect([this](const std::string& name, const Value& data) { _on_event(name, data); });
}

// Adds up what the local player delivers, by resource. An event without a player reads as -1 and
// one without an amount as 0, so neither makes progress.
void Tutorial::_on_event(const std::string& name, const Value& data) {
  if (name != "deposit") return;
  if (data.get_int("player", -1) != Defs::LOCAL) return;
  const std::string res = data.get_string("res");
  if (res.empty()) return;
  _got[res] += data.get_int("amount", 0);
}

// --- the run ---

Routine Tutorial::_run() {
  step = "";
  // Step numbers count from 1, so number 3 becomes index 2; 0 and 1 both mean the beginning. The
  // opening talk is held only for a run from the beginning.
  const int first = std::max(0, tutorial_step_number(start_step) - 1);
  if (first == 0) {
    Routine r_ = _talk("open");
    co_await r_;
  }
  for (size_t i = static_cast<size_t>(first); i < ORDER.size(); ++i) {
    if (_stopped()) co_return;
    { Routine r_ = _objective(ORDER[i]); co_await r_; }
  }
  if (_stopped()) co_return;
  { Routine r_ = _ending(); co_await r_; }
}

Routine Tutorial::_ending() {
  // The tutorial counts as done from here on: leaving during the goodbye keeps it.
  if (session_ != nullptr) {
    session_->progress.tutorial = true;
    session_->save();
  }
  { Routine r_ = _talk("close"); co_await r_; }
  _finish();
}

void Tutorial::_finish() {
  finished = true;
  if (Hud* h = hud()) {
    h->show_tutorial_done();
  } else if (stage_ != nullptr) {
    // The button captures the session and not `this`, because a stage may keep the action longer
    // than the tutorial lives. Without a session it does nothing.
    Session* s = session_;
    stage_->menu_panel("Tutorial complete!", {StoryPanelLine{"You know the basics. Good luck, my lord!", 30}},
                       {StoryButton{"Main Menu", [s] { if (s != nullptr) s->go_title(); }}});
  }
}

// Holds one conversation and returns when it is over. The match stands still and the player's
// input is off meanwhile; auto-play prints the lines and returns without pausing.
Routine Tutorial::_talk(std::string which) {
  const std::string faction = game.faction_of(Defs::LOCAL);
  const std::vector<StoryLine> lines = tutorial_talk(which, _touch, faction);
  if (auto_play) {
    for (const StoryLine& l : lines) _print(strf("  [%s] %s", l.speaker.c_str(), l.text.c_str()));
    co_return;
  }
  // Remembers who paused: a match that was already paused stays so after the talk.
  const bool paused_here = !game.paused;
  game.paused = true;
  stage_->set_input(false);
  // The callback shares ownership of the flag, so a late call still writes to live memory when
  // this routine is gone.
  auto done = std::make_shared<bool>(false);
  if (dlg) {
    std::vector<DialogueLine> shown;
    for (const StoryLine& l : lines) shown.push_back(DialogueLine{l.speaker, l.text});
    // A cancelled ticket ends the wait as well; waiting for the callback alone could then hold the
    // match paused for good.
    auto ticket = dlg->say(std::move(shown), [done] { *done = true; });
    while (!*done && !ticket->cancelled) co_await scope_->next_frame();
  } else {
    // If the stage calls back at once, the loop below is left without waiting a frame.
    stage_->say(lines, [done] { *done = true; });
    while (!*done) co_await scope_->next_frame();
  }
  if (paused_here) game.paused = false;
  stage_->set_input(true);
}

void Tutorial::_prepare(const std::string& id) {
  // Sets the match up for the step before its text appears: stock, ripening fields, sight of the
  // camp, and the counts that _done() later compares with.
  PlayerState* me = game.is_clan(Defs::LOCAL) ? &game.players[static_cast<size_t>(Defs::LOCAL)] : nullptr;
  if (me != nullptr) {
    if (const StockFloor* f = stock_floor(id)) {
      const std::pair<const char*, int64_t> floors[] = {
          {"wood", f->wood}, {"gold", f->gold}, {"food", f->food}, {"water", f->water}};
      for (const auto& [res, amount] : floors) {
        // Floors only raise: with a floor of 100, a stock of 40 becomes 100 and one of 500 stays.
        if (me->res.get(res) < amount) me->res.set(res, amount);
      }
    }
  }
  if (id == "harvest") {
    for (const auto& [bid, b] : game.buildings_by_id) {
      // Fields with ripe food are left alone. The others are brought to at least 0.8 growth and
      // full water to shorten the wait for food; growth of 0.9 is kept.
      if (b->dead || b->owner_id != Defs::LOCAL || !b->is_field() || b->ripe_food > 0) continue;
      b->growth = std::max(b->growth, 0.8);
      b->water_level = 100.0;
    }
  } else if (id == "peasant") {
    // The step passes with one peasant more than now, so a start with 5 needs 6.
    _pawns_start = static_cast<int>(pawns().size());
  } else if (id == "chain_watch") {
    int n = 0;
    for (Unit* u : soldiers()) n += u->kind == "lancer" ? 1 : 0;
    // Lancers from earlier steps do not count; "chain_watch" needs more than this number.
    _lancers_start = n;
  } else if (id == "attack") {
    if (Building* hut = camp_building(); hut != nullptr && game.fog) {
      // The camp is revealed before the talk about it. The update makes the watched place take
      // effect now.
      game.fog->add_watched(hut->pos, CAMP_SIGHT);
      game.fog->update();
    }
  } else if (id == "horn") {
    if (me != nullptr) {
      const PowerDef* horn = Defs::power("horn");
      const int64_t cost = horn != nullptr ? horn->cost : 60;
      // Honour is raised to the price of the horn, or to 60 when the power has no definition; a
      // larger amount is kept.
      me->honour = std::max(me->honour, cost);
    }
    if (Hud* h = hud()) h->force_powers = true;
  }
}

Routine Tutorial::_objective(std::string id) {
  // Set before anything waits, because _auto() compares it after each wait to see whether its step
  // is still the current one.
  step = id;
  _got.clear();
  _ordered.clear();
  placed_told_ = false;
  if (id == "box") {
    // Soldiers still selected from an earlier step would complete "box" at the first poll.
    if (Controls* c = controls()) c->set_selection({});
  }
  // Replacing the scope also ends whatever the previous step's routine still had waiting.
  step_scope_ = std::make_unique<RoutineScope>(app_);
  _prepare(id);
  if (id == "attack") {
    { Routine r_ = _talk("attack"); co_await r_; }
    if (_stopped()) co_return;
  }
  const int number = tutorial_step_number(id);
  // The current objective is kept last, after at most one earlier one. The code that marks it
  // done, and a stage that shows one item, both take the back of the list.
  objectives.push_back(StoryObjective{id, step_text(id, _touch, game.faction_of(Defs::LOCAL)), false});
  while (objectives.size() > 2) objectives.erase(objectives.begin());
  stage_->set_objectives(strf("%s  (%d/%d)", TITLE, number, TUTORIAL_STEPS), objectives);
  _place_marker(id);
  // The marker is placed first because the glide reads its position. The "camera" step gets no
  // glide: moving the view here would count as the player's own movement.
  if (arrow.visible && id != "camera") stage_->glide_to(arrow.position, 0.6);
  if (auto_play) step_scope_->spawn(_auto(id));

  const std::string kind = building_step_kind(id);
  for (;;) {
    if (_stopped()) co_return;
    // The site is looked for at each poll, but the toast appears once per step.
    if (!kind.empty() && !placed_told_ && site_of(kind) != nullptr) {
      placed_told_ = true;
      game.presenter().toast(PLACED_TOAST);
    }
    // With no soldiers left and the camp still standing, the step could not be completed.
    if (id == "attack" && camp_building() != nullptr && soldiers().empty()) _respawn_army();
    // Refreshed at each poll, since peasants walk, sites progress and the selection changes what
    // comes next.
    _place_marker(id);
    _point_button(id);
    // The camera follows a newly picked peasant to the marker.
    const std::string picked = _selected_pawns_text();
    // A change from "4" to "4,9" counts as a new choice; an empty selection or an unchanged one
    // does not move the camera.
    const bool follow = !picked.empty() && picked != _had_pawn && arrow.visible;
    // Stored before the wait below, so the same choice is followed once.
    _had_pawn = picked;
    if (follow) {
      co_await scope_->wait(0.6);
      // The match may have ended during the wait.
      if (_stopped() || step != id) co_return;
      // The view is shrunk by the margin, so a marker close to the edge also brings the camera
      // along.
      if (arrow.visible && !_view().grown(-FOLLOW_MARGIN).contains(arrow.position)) {
        stage_->glide_to(arrow.position, 0.5);
      }
    }
    if (_done(id)) break;
    co_await scope_->wait(POLL);
  }
  step_scope_.reset();  // the step's built-in player goes with it
  arrow.visible = false;
  if (Hud* h = hud()) h->point_at_button("");
  game.play_sfx("objective");
  if (const TutorialStep* row = tutorial_step(id)) game.presenter().toast(row->praise);
  // The finished item stays in the list and is shown as done beside the next step's objective.
  if (!objectives.empty()) objectives.back().done = true;
  stage_->set_objectives(TITLE, objectives);
  co_await scope_->wait(PAUSE_AFTER);
}

void Tutorial::_respawn_army() {
  Building* c = castle_building();
  if (c == nullptr) return;
  // The four stand in a row 80 below the door, at x offsets -60, -20, 20 and 60.
  for (int i = 0; i < 4; ++i) game.spawn_unit(Defs::LOCAL, "warrior", c->door() + Vec2(-60.0 + 40.0 * i, 80.0));
  game.recount_pop();
  game.presenter().toast(FRESH_ARMY_TOAST);
  // _auto() acts once per step, so the new soldiers need their order from here.
  if (auto_play) _bot_attack();
}

// --- completion ---

bool Tutorial::_done(const std::string& id) {
  // The tests read the match as it stands, so a step whose goal is already met passes at its first
  // poll. An unknown id reaches the end and never passes.
  const PlayerState* me = game.is_clan(Defs::LOCAL) ? &game.players[static_cast<size_t>(Defs::LOCAL)] : nullptr;
  auto got = [this](const char* res) {
    auto it = _got.find(res);
    return it != _got.end() && it->second > 0;
  };
  auto owns_field = [this] {
    for (const auto& [bid, b] : game.buildings_by_id) {
      if (!b->dead && b->owner_id == Defs::LOCAL && b->is_field()) return true;
    }
    return false;
  };
  // The point 60 below the door is taken as the unmoved rally; it must be more than 90 away from
  // that to count as moved.
  auto rally_moved = [](const Building& b) { return b.rally.distance_to(b.door() + Vec2(0.0, 60.0)) > 90.0; };
  if (id == "camera") {
    if (stage_ == nullptr) return false;
    // Either kind of movement is enough: over 350 units from the start, or a zoom more than 0.25
    // away from 1.0. Zoom 0.7 passes, 0.8 does not.
    return stage_->camera().distance_to(_cam_start) > 350.0 || std::fabs(_zoom() - 1.0) > 0.25;
  }
  if (id == "map") {
    const Hud* h = hud();
    const int mode = h != nullptr ? h->map_mode : 0;
    // Two stages: a poll must see the map open, and a later one must see it closed. The closed map
    // at the start does not pass.
    if (mode == 1) _map_opened = true;
    return _map_opened && mode == 0;
  }
  if (id == "select") return _pawn_selected();
  if (id == "wood") {
    for (Unit* u : pawns()) {
      // Going, working and carrying back all count, so no delivery is needed here, unlike for gold
      // and water.
      const bool working = u->state == S::GATHER_GO || u->state == S::GATHER_WORK || u->state == S::RETURN;
      if (working && u->res_kind == "wood") return true;
    }
    return false;
  }
  if (id == "gold") return got("gold");
  if (id == "water") return got("water");
  // The ids of building steps are also the building kinds, which is why id can be looked up
  // directly.
  if (!building_step_kind(id).empty()) return first_complete(id) != nullptr;
  if (id == "peasant") return static_cast<int>(pawns().size()) > _pawns_start;
  if (id == "rally") {
    for (const auto& [bid, b] : game.buildings_by_id) {
      if (b->dead || b->owner_id != Defs::LOCAL || (b->kind != "house" && b->kind != "castle")) continue;
      // A rally set on a target counts at once, one on open ground when it is far enough from the
      // door. The castle's rally is accepted as well as a house's.
      if (b->rally_res >= 0 || rally_moved(*b)) return true;
    }
    return false;
  }
  if (id == "field") return owns_field();
  // Food must have been delivered during this step, and a field must still be owned.
  if (id == "harvest") return got("food") && owns_field();
  if (id == "warriors") {
    int n = 0;
    for (Unit* u : soldiers()) n += u->kind == "warrior" ? 1 : 0;
    return n >= 3;
  }
  if (id == "chain_house") {
    const Building* hall = first_complete("barracks");
    if (hall == nullptr) return false;
    for (const auto& [bid, b] : game.buildings_by_id) {
      // rally_res can hold a building's id as well as a resource's; here it must name the
      // barracks.
      if (!b->dead && b->owner_id == Defs::LOCAL && b->kind == "house" && b->rally_res == hall->id) return true;
    }
    return false;
  }
  if (id == "chain_barracks") {
    const Building* hall = first_complete("barracks");
    const Building* range = first_complete("archery");
    return hall != nullptr && range != nullptr && hall->rally_res == range->id;
  }
  if (id == "chain_archery") {
    const Building* range = first_complete("archery");
    // The last link must end on open ground: a rally tied to a target has rally_res at 0 or above
    // and is refused.
    return range != nullptr && range->rally_res < 0 && rally_moved(*range);
  }
  if (id == "chain_watch") {
    const Building* range = first_complete("archery");
    if (range == nullptr) return false;
    int n = 0;
    bool there = false;
    for (Unit* u : soldiers()) {
      if (u->kind != "lancer") continue;
      ++n;
      there = there || u->pos.distance_to(range->rally) <= 220.0;
    }
    // Two conditions: more lancers than when the step began, and at least one lancer within 220 of
    // the archery's rally point.
    return n > _lancers_start && there;
  }
  if (id == "hero") return game.has_hero(Defs::LOCAL);
  if (id == "box") {
    Controls* c = controls();
    if (c == nullptr) return false;
    int n = 0;
    for (Unit* u : c->my_units()) n += u->kind != "pawn" ? 1 : 0;
    return n >= 2;
  }
  if (id == "group") {
    Controls* c = controls();
    if (c == nullptr) return false;
    for (Unit* u : c->group_units(1)) {
      // One living soldier in group 1 is enough; a group of peasants or of the fallen is not.
      if (!u->dead && u->owner_id == Defs::LOCAL && u->kind != "pawn") return true;
    }
    return false;
  }
  if (id == "hold" || id == "retreat") {
    // The step's id is also the word the controls report for the order.
    auto it = _ordered.find(id);
    return it != _ordered.end() && it->second;
  }
  // A camp that is gone, or never was, counts as burned.
  if (id == "attack") return camp_building() == nullptr;
  if (id == "horn") return me != nullptr && me->horn_t > 0.0;
  return false;
}

// --- the marker ---

void Tutorial::_place_marker(const std::string& id) {
  const Spot s = _point_at(id);
  arrow.visible = s.shown;
  if (!s.shown) return;
  arrow.position = s.at;
  arrow.set_text(s.text);
}

// Chooses the marker's place and label from the step, the selection and the rally mode. The first
// case that applies wins, and a spot that is not shown means there is nothing to point at.
Tutorial::Spot Tutorial::_point_at(const std::string& id) {
  Spot out;
  auto at = [&out](Vec2 p, std::string text) {
    out.shown = true;
    out.at = p;
    out.text = std::move(text);
    return out;
  };
  Controls* ctl = controls();
  const bool rally_mode = ctl != nullptr && ctl->rally_mode;
  Building* sel = _selected_building();
  Building* c = castle_building();
  const std::string faction = game.faction_of(Defs::LOCAL);

  // 1. The House picked during "warriors": its rally goes to the Barracks.
  if (id == "warriors" && sel != nullptr && sel->kind == "house") {
    if (Building* hall = first_complete("barracks")) {
      const char* text = !_touch ? "Right-click here: House rally"
                                 : (rally_mode ? "Tap here: House rally" : "Press Rally, then tap here");
      return at(above(*hall), text);
    }
  }
  // 2. A peasant to pick first.
  const std::string kind = building_step_kind(id);
  // The marker asks for a peasant until one is selected or the site stands; then it moves on to
  // the place of work.
  if (is_pawn_step(id) && site_of(kind) == nullptr && !_pawn_selected()) {
    const std::vector<Unit*> all = pawns();
    Unit* pick = nullptr;
    for (Unit* u : all) {
      // The peasant shown last time is kept while it is free, so the marker does not jump between
      // idle ones from poll to poll.
      if (u->id == _shown_pawn && free_pawn(*u)) pick = u;
    }
    if (pick == nullptr) {
      for (Unit* u : all) {
        if (free_pawn(*u)) {
          pick = u;
          break;
        }
      }
    }
    // When all are busy the first one is shown, so the step still has someone to pick.
    if (pick == nullptr && !all.empty()) pick = all.front();
    if (pick != nullptr) {
      _shown_pawn = pick->id;
      const bool idle = pick->state == S::IDLE && pick->job.empty();
      return at(above(*pick), idle ? "Idle peasant" : "Peasant");
    }
  }
  // 3. By step.
  if (!kind.empty()) {
    if (Building* site = site_of(kind)) {
      // Rounded down, so 0.456 shows 45% and 100% appears only at full progress.
      const int pct = static_cast<int>(std::floor(std::clamp(site->progress, 0.0, 1.0) * 100.0));
      return at(above(*site), strf("Building... %d%%", pct));
    }
    if (std::optional<Cell> spot = _build_spot(kind)) return at(spot_point(kind, *spot), "Build here");
    return out;
  }
  // The steps from here on are not shown without a castle; the building steps above deal with that
  // in _build_spot().
  if (c == nullptr) return out;
  if (id == "wood" || id == "gold") {
    if (ResourceNode* n = game.nearest_resource(id, c->pos, 2000.0)) return at(above(*n), id == "wood" ? "Tree" : "Gold");
    return out;
  }
  if (id == "water") return at(game.map.nearest_shore(c->pos), "Water");
  if (id == "rally") {
    Building* house = first_complete("house");
    if (house == nullptr) return out;
    // Once the house is picked, the marker moves from it to the rally target: a tree within 1500,
    // or else a fixed point below and to the right of the house.
    if (sel == house || rally_mode) {
      const char* text = !_touch ? "Right-click here: rally point"
                                 : (rally_mode ? "Tap here: rally point" : "Press Rally, then tap here");
      if (ResourceNode* tree = game.nearest_resource("wood", house->pos, 1500.0)) return at(above(*tree), text);
      return at(house->pos + Vec2(220.0, 140.0), text);
    }
    return at(above(*house), house->display_name() + (_touch ? ": tap to pick it" : ": click to pick it"));
  }
  if (id == "harvest") {
    for (const auto& [bid, b] : game.buildings_by_id) {
      if (!b->dead && b->owner_id == Defs::LOCAL && b->is_field()) return at(above(*b), "Your field");
    }
    return out;
  }
  if (id == "peasant") {
    if (Building* house = first_complete("house")) return at(above(*house), house->display_name());
    return out;
  }
  if (id == "field") {
    if (Building* f = wild_field()) return at(above(*f), "Wild field");
    return out;
  }
  if (id == "warriors") {
    if (Building* hall = first_complete("barracks")) return at(above(*hall), hall->display_name());
    return out;
  }
  if (id == "chain_house" || id == "chain_barracks" || id == "chain_archery") {
    const char* src_kind = id == "chain_house" ? "house" : id == "chain_barracks" ? "barracks" : "archery";
    // The chain runs house, barracks, archery. An empty target kind means the rally goes to open
    // ground.
    const char* dst_kind = id == "chain_house" ? "barracks" : id == "chain_barracks" ? "archery" : "";
    Building* src = first_complete(src_kind);
    if (src == nullptr) return out;
    Building* dst = *dst_kind != '\0' ? first_complete(dst_kind) : nullptr;
    // With a mouse, selecting the source is enough, as a right-click sets the rally; on touch the
    // Rally mode must be on first.
    const bool aiming = rally_mode || (!_touch && sel == src);
    if (aiming && dst != nullptr) {
      return at(above(*dst), _touch ? dst->display_name() : "Right-click: " + dst->display_name());
    }
    if (aiming && *dst_kind == '\0') {
      return at(src->pos + Vec2(260.0, 160.0), _touch ? "Meeting point" : "Right-click: meeting point");
    }
    // Reached while the source still has to be picked, and also when the target building is
    // missing.
    return at(above(*src), src->display_name());
  }
  if (id == "chain_watch" || id == "box") {
    if (Building* range = first_complete("archery")) {
      return at(range->rally, id == "chain_watch" ? "Meeting point" : "Your soldiers");
    }
    return out;
  }
  if (id == "hero") {
    if (!game.has_hero(Defs::LOCAL)) return at(above(*c), c->display_name());
    return out;
  }
  if (id == "attack") {
    if (Building* hut = camp_building()) return at(above(*hut), "Goblin camp");
    return out;
  }
  (void)faction;
  return out;
}

// Gives the centre of the middle cell in the bottom row: a 3 x 2 building at (10, 5) is marked at
// cell (11, 6).
Vec2 Tutorial::spot_point(const std::string& kind, Cell spot) {
  const Cell size = footprint_of(kind);
  return WorldMap::cell_center(spot + Cell(size.x / 2, size.y - 1));
}

// Finds a cell for the building and remembers it, so the marker stays put between polls and the
// built-in player builds where it points. A remembered cell is dropped once the building no longer
// fits there.
std::optional<Cell> Tutorial::_build_spot(const std::string& kind) {
  const Cell size = footprint_of(kind);
  const WorldMap& map = game.map;
  // Asks for a free ring of one cell: a 2 x 2 building tests 4 x 4 cells, starting one up and
  // left.
  auto fits = [&](Cell c) { return map.can_place(c - Cell(1, 1), size + Cell(2, 2)); };
  if (auto it = _spots.find(kind); it != _spots.end()) {
    if (map.can_place(it->second, size)) return it->second;
    _spots.erase(it);
  }
  Building* c = castle_building();
  if (c == nullptr) return std::nullopt;
  const Cell home = c->cell;
  if (kind == "well" || kind == "house") {
    if (Building* field = wild_field()) {
      const Cell mid = field->cell + Cell(field->size.x / 2, field->size.y / 2);
      const auto well = _spots.find("well");
      // The house is drawn towards the well only if a place for the well has been remembered.
      const bool near_well = kind == "house" && well != _spots.end();
      std::optional<Cell> best;
      double best_score = 0.0;
      // Rows from the top, each from the left: the first of equal scores wins.
      for (int dy = -10; dy <= 10; ++dy) {
        for (int dx = -10; dx <= 10; ++dx) {
          const Cell p = mid + Cell(dx, dy);
          if (!fits(p)) continue;
          // Lower is better, and the field weighs more than the castle. A cell 4 from the field
          // and 10 from home scores 7.5; one 6 and 2 away scores 6.7 and wins.
          double score = cell_len(p, mid) + 0.35 * cell_len(p, home);
          if (near_well) score += 0.3 * cell_len(p, well->second);
          if (!best || score < best_score) {
            best = p;
            best_score = score;
          }
        }
      }
      if (best) {
        _spots[kind] = *best;
        return best;
      }
    }
  }
  // Otherwise rings around the castle are searched from the inside out, 24 directions each; steps
  // of 0.26 radians make almost a full turn. With r = 4, k = 0 gives home + (6, 1) and k = 6 gives
  // home + (2, 5).
  for (int r = 4; r <= 13; ++r) {
    for (int k = 0; k <= 23; ++k) {
      const double a = 0.26 * k;
      const Cell p = home + Cell(2, 1) +
                     Cell(static_cast<int>(pmath::round_half_away(pmath::cos(a) * r)),
                          static_cast<int>(pmath::round_half_away(pmath::sin(a) * r)));
      if (fits(p)) {
        _spots[kind] = p;
        return p;
      }
    }
  }
  // The marker then stays hidden, while the built-in player tries a search with looser demands.
  return std::nullopt;
}

// --- the HUD pointer ---

void Tutorial::_point_button(const std::string& id) {
  Hud* h = hud();
  if (h == nullptr) return;
  const std::string name = _button_for(id);
  // This runs at each poll, so the HUD is called only when the name changes or a named button has
  // lost its target.
  if (name != h->hint_name || (!name.empty() && !h->hint_target)) h->point_at_button(name);
}

// Names the button to press next, given what is selected, which tab is open and which mode is on.
// An empty name takes the hint away.
std::string Tutorial::_button_for(const std::string& id) const {
  const Hud* h = hud();
  const Controls* ctl = controls();
  const bool rally_mode = ctl != nullptr && ctl->rally_mode;
  const bool placing = ctl != nullptr && ctl->placing();
  const Building* sel = _selected_building();
  const std::string tab = h != nullptr ? h->build_tab() : std::string("village");
  if (id == "map") {
    const bool small_shows = h != nullptr && h->map_mode == 0 && !h->cinematic();
    return small_shows ? "map" : "";
  }
  const std::string kind = building_step_kind(id);
  if (!kind.empty()) {
    // With the placing under way or the site standing, no button is needed.
    if (placing || site_of(kind) != nullptr) return "";
    if (!_pawn_selected()) return "build";
    if (kind == "house") return "house_btn";
    if (kind == "well") return tab == "village" ? "well_btn" : "";
    // Army buildings take two hints: "barracks_tab" until the army tab is open, then the
    // building's own button, such as "archery_btn".
    return tab == "army" ? kind + "_btn" : "barracks_tab";
  }
  if (id == "rally") return sel != nullptr && sel->kind == "house" && !rally_mode ? "rally" : "";
  if (id == "chain_house" || id == "chain_barracks" || id == "chain_archery") {
    const char* src_kind = id == "chain_house" ? "house" : id == "chain_barracks" ? "barracks" : "archery";
    return sel != nullptr && sel->kind == src_kind && !rally_mode ? "rally" : "";
  }
  if (id == "hero") return sel != nullptr && sel->id == castle ? "king" : "";
  if (id == "group") return _soldier_selected() ? "group1" : "army";
  // The reverse of the "group" step: the saved group is called up first, then the attack button is
  // shown.
  if (id == "attack") return _soldier_selected() ? "attack" : "group1";
  if (id == "horn") return "horn";
  if (id == "box") return _touch && !(ctl != nullptr && ctl->box_mode) ? "group_btn" : "";
  if (id == "hold" || id == "retreat") return _soldier_selected() ? id : "army";
  return "";
}

// --- the built-in player ---

Routine Tutorial::_auto(std::string id) {
  // Gives the hint first and acts later. After each wait the step is compared again, because it
  // may have been completed meanwhile.
  co_await step_scope_->wait(POINTER_AFTER);
  if (_stopped() || step != id) co_return;
  _point_button(id);
  // The first wait is subtracted, so the action comes BOT_AFTER from the start of the step.
  co_await step_scope_->wait(BOT_AFTER - POINTER_AFTER);
  if (_stopped() || step != id) co_return;
  _bot_act(id);
  if (id == "map") {
    // The map stays open for half a second, because _done() must see it open at a poll before
    // closing it counts.
    co_await step_scope_->wait(0.5);
    if (_stopped() || step != id) co_return;
    if (Hud* h = hud()) h->set_map_mode(0);
  }
}

// Sends all living soldiers against the camp. Used for the step itself and again for a fresh army;
// without a camp or soldiers nothing is sent or counted.
void Tutorial::_bot_attack() {
  Building* hut = camp_building();
  if (hut == nullptr) return;
  std::vector<EntityId> ids;
  for (Unit* u : soldiers()) ids.push_back(u->id);
  if (ids.empty()) return;
  ++bot_actions;
  Value cmd = Command::with_ids("attack", Defs::LOCAL, ids);
  cmd.set("target", Value(hut->id));
  _command(cmd);
}

void Tutorial::_bot_act(const std::string& id) {
  Building* c = castle_building();
  Controls* ctl = controls();
  const std::vector<Unit*> all = pawns();
  auto order = [this](const char* type, std::vector<EntityId> ids, auto&& fill) {
    // An order for nobody is not sent.
    if (ids.empty()) return;
    Value cmd = Command::with_ids(type, Defs::LOCAL, ids);
    fill(cmd);
    _command(cmd);
  };
  auto nth = [&all](size_t i) -> Unit* {
    if (all.empty()) return nullptr;
    // With too few peasants the first one is used. Gold and water ask for the second, so that the
    // first can stay at the wood.
    return all.size() > i ? all[i] : all.front();
  };
  auto first_three = [&all] {
    std::vector<EntityId> ids;
    for (size_t i = 0; i < all.size() && i < 3; ++i) ids.push_back(all[i]->id);
    return ids;
  };
  auto pick_army = [ctl] {
    if (ctl != nullptr) ctl->select_army();
  };
  if (id == "peasant" || id == "harvest" || id == "chain_watch") return;  // they complete by themselves
  if (id == "attack") {
    _bot_attack();  // skipped when the camp is gone
    return;
  }
  // Counted before the branches, so an attempt that finds no target below counts too.
  ++bot_actions;
  if (id == "camera") {
    // A jump of 500 is more than the 350 the step asks for.
    if (stage_ != nullptr) stage_->snap_to(stage_->camera() + Vec2(500.0, 0.0));
  } else if (id == "map") {
    if (Hud* h = hud()) h->set_map_mode(1);
  } else if (id == "select") {
    if (ctl != nullptr && !all.empty()) ctl->set_selection({all.front()});
  } else if (id == "wood" || id == "gold") {
    Unit* u = id == "wood" ? nth(0) : nth(1);
    ResourceNode* n = c != nullptr ? game.nearest_resource(id, c->pos, id == "wood" ? 1500.0 : 2000.0) : nullptr;
    if (u == nullptr || n == nullptr) return;
    order("gather", {u->id}, [n](Value& cmd) { cmd.set("target", Value(n->id)); });
  } else if (id == "water") {
    Unit* u = nth(1);
    if (u == nullptr || c == nullptr) return;
    const Vec2 shore = game.map.nearest_shore(c->pos);
    order("water_shore", {u->id}, [shore](Value& cmd) { cmd.set("pos", Value(shore)); });
  } else if (!building_step_kind(id).empty()) {
    if (c == nullptr) return;
    std::optional<Cell> at = _build_spot(id);
    if (!at) {
      // Second attempt without the free ring, in circles of 5 to 15 cells. The outer loop also
      // tests `at`, since the break leaves only the inner one.
      const Cell size = footprint_of(id);
      for (int r = 5; r <= 15 && !at; ++r) {
        for (int k = 0; k <= 23; ++k) {
          const double a = 0.26 * k;
          const Cell p = c->cell + Cell(static_cast<int>(pmath::round_half_away(pmath::cos(a) * r)),
                                        static_cast<int>(pmath::round_half_away(pmath::sin(a) * r)));
          if (game.map.can_place(p, size)) {
            at = p;
            break;
          }
        }
      }
    }
    if (!at) return;
    const Cell cell = *at;
    order("build", first_three(), [&id, cell](Value& cmd) {
      cmd.set("kind", Value(id));
      cmd.set("cell", Value(cell));
    });
  } else if (id == "rally") {
    Building* house = first_complete("house");
    if (house == nullptr) {
      // Without a finished house, one still being built is accepted.
      for (const auto& [bid, b] : game.buildings_by_id) {
        if (!b->dead && b->owner_id == Defs::LOCAL && b->kind == "house") {
          house = b;
          break;
        }
      }
    }
    ResourceNode* tree = house != nullptr ? game.nearest_resource("wood", house->pos, 2000.0) : nullptr;
    if (tree == nullptr) return;
    Value cmd = Command::make("rally", Defs::LOCAL);
    cmd.set("target", Value(house->id));
    cmd.set("pos", Value(tree->pos));
    cmd.set("res", Value(tree->id));
    _command(cmd);
  } else if (id == "field") {
    Building* f = c != nullptr ? wild_field() : nullptr;
    if (f == nullptr || all.empty()) return;
    // The farmer is taken from the end of the list, as the earlier steps use peasants from its
    // front.
    order("farm", {all.back()->id}, [f](Value& cmd) { cmd.set("target", Value(f->id)); });
  } else if (id == "warriors") {
    Building* hall = nullptr;
    for (const auto& [bid, b] : game.buildings_by_id) {
      if (!b->dead && b->owner_id == Defs::LOCAL && b->kind == "barracks") {
        hall = b;
        break;
      }
    }
    if (hall == nullptr) return;
    // Three peasants are sent because the step asks for three warriors.
    order("train", first_three(), [hall](Value& cmd) { cmd.set("target", Value(hall->id)); });
  } else if (id == "hero") {
    if (c == nullptr) return;
    Value cmd = Command::make("hero", Defs::LOCAL);
    cmd.set("target", Value(c->id));
    _command(cmd);
  } else if (id == "chain_house" || id == "chain_barracks") {
    Building* src = first_complete(id == "chain_house" ? "house" : "barracks");
    Building* dst = first_complete(id == "chain_house" ? "barracks" : "archery");
    if (src == nullptr || dst == nullptr) return;
    Value cmd = Command::make("rally", Defs::LOCAL);
    cmd.set("target", Value(src->id));
    cmd.set("pos", Value(dst->pos));
    // The target building's id goes in as "res"; _done() compares rally_res with it.
    cmd.set("res", Value(dst->id));
    _command(cmd);
  } else if (id == "chain_archery") {
    Building* range = first_complete("archery");
    if (range == nullptr) return;
    // The point is moved to a walkable cell so that units can gather there. No "res" is given, as
    // this step wants a rally on open ground.
    const Cell spot = game.map.nearest_walkable(WorldMap::cell_of(range->pos + Vec2(260.0, 200.0)));
    Value cmd = Command::make("rally", Defs::LOCAL);
    cmd.set("target", Value(range->id));
    cmd.set("pos", Value(WorldMap::cell_center(spot)));
    _command(cmd);
  } else if (id == "box") {
    pick_army();
  } else if (id == "group") {
    pick_army();
    // save_group() takes no ids, so the army has to be selected first; the same order holds for
    // hold() and retreat() below.
    if (ctl != nullptr) ctl->save_group(1);
  } else if (id == "hold") {
    pick_army();
    if (ctl != nullptr) ctl->hold();
  } else if (id == "retreat") {
    pick_army();
    if (ctl != nullptr) ctl->retreat();
  } else if (id == "horn") {
    Value cmd = Command::make("power", Defs::LOCAL);
    cmd.set("name", Value("horn"));
    _command(cmd);
  }
}

}  // namespace ewt
