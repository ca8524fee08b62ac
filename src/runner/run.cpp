/*
 * Drives and reports on automated runs of the game with coroutines that wait frame by frame. watch
 * ties the helpers together: it prints watch_report at intervals of match time, saves a picture if
 * given a folder, and quits the app when the match ends or runs too long. memory_ carries unit
 * positions from one report to the next, which is how standing units are found. The match can
 * vanish during a wait, so watch looks it up again afterwards.
 */
#include "runner/run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "core/console.h"
#include "core/format.h"
#include "core/text_codec.h"
#include "platform/app.h"
#include "runner/tester.h"
#include "session/session.h"
#include "sim/building.h"
#include "sim/match.h"
#include "sim/unit.h"
#include "ui/controls.h"
#include "world/camera_rig.h"

namespace ewt {

Run::Run(App& app, Session& session, Sfx* sfx, std::vector<std::string> args)
    : app_(app), session_(session), sfx_(sfx), args_(std::move(args)), scope_(app) {}

Run::~Run() = default;

bool Run::has(const std::string& sw) const { return std::find(args_.begin(), args_.end(), sw) != args_.end(); }

Match* Run::match() const { return session_.current_match(); }

// Gives nullptr when there is no match or its controls are not a Controls, so callers have to
// check.
CameraRig* Run::camera() const {
  Match* m = match();
  if (m == nullptr) return nullptr;
  auto* c = dynamic_cast<Controls*>(m->controls.get());
  return c != nullptr ? c->camera() : nullptr;
}

Routine Run::two_frames() {
  co_await scope_.next_frame();
  co_await scope_.next_frame();
}

void Run::speed(double scale, int max_ticks) {
  app_.set_time_scale(scale);
  app_.set_max_ticks_per_frame(max_ticks);
}

Routine Run::shot(const std::string& folder, const std::string& name) {
  if (folder.empty()) co_return;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Shared with the callback, which may run after this routine has been dropped; a plain local
  // flag would then be gone.
  auto done = std::make_shared<bool>(false);
  const std::string path = (std::filesystem::path(folder) / (name + ".png")).string();
  // A failed picture sets the flag too, so the wait ends and the failure is only logged.
  app_.request_screenshot(path, std::nullopt, [done, path](bool ok, std::string reason) {
    *done = true;
    if (!ok) Console::warn("picture %s not saved: %s", path.c_str(), reason.c_str());
  });
  while (!*done) co_await scope_.next_frame();
}

void Run::end(int code) { app_.quit(code); }

// The highest id counts as the newest unit. With no living unit other than pawns, the camera stays
// where it is.
void Run::follow_action() {
  Match* m = match();
  CameraRig* cam = camera();
  if (m == nullptr || cam == nullptr) return;
  const Unit* newest = nullptr;
  for (auto [id, u] : m->units_by_id) {
    if (u == nullptr || u->dead || u->is_pawn()) continue;
    if (newest == nullptr || u->id > newest->id) newest = u;
  }
  if (newest != nullptr) cam->snap_to(newest->pos);
}

namespace {

std::string cell_text(Cell c) { return strf("(%d, %d)", c.x, c.y); }

bool walking(S s) { return s == S::MOVE || s == S::GATHER_GO || s == S::RETURN || s == S::BUILD_GO || s == S::TRAIN_GO; }

}  // namespace

// Builds the status line, then one line per stuck unit, then a summary if there is something to
// count. Units are judged by their distance from their place at the previous report, so a call
// with an empty memory finds nobody stuck.
std::vector<std::string> watch_report(const Match& m, WatchMemory& memory) {
  std::vector<std::string> out;
  std::string status = strf("t=%4ds", static_cast<int>(m.time));
  for (size_t p = 0; p < m.players.size(); ++p) {
    const PlayerState& ps = m.players[p];
    status += strf(" | P%zu w%lld g%lld f%lld pop %lld/%lld hon %lld kills %lld", p,
                   static_cast<long long>(ps.res.get("wood")), static_cast<long long>(ps.res.get("gold")),
                   static_cast<long long>(ps.res.get("food")), static_cast<long long>(ps.pop),
                   static_cast<long long>(ps.pop_cap), static_cast<long long>(ps.honour),
                   static_cast<long long>(ps.kills));
  }
  if (m.story) status += " | step " + m.story->step_key();
  out.push_back(status);

  // Emptied and refilled with living units, so dead ones drop out and newcomers are not judged
  // until the next report.
  std::map<int64_t, Vec2> before = std::move(memory.seen);
  memory.seen.clear();
  Value stuck{Dict()};
  Value idle{Dict()};
  std::vector<std::string> lines;
  for (auto [id, u] : m.units_by_id) {
    if (u == nullptr || u->dead) continue;
    memory.seen[u->id] = u->pos;
    auto was = before.find(u->id);
    if (was == before.end()) continue;
    const double moved = std::hypot(u->pos.x - was->second.x, u->pos.y - was->second.y);
    // Straight-line distance: offsets of 3 and 4 make 5 and count as standing, 6 and 8 make 10 and
    // do not. A unit that walked out and back counts as standing too.
    if (moved >= 8.0) continue;
    // Idle pawns are not counted here and are dropped below, since IDLE is not a walking state.
    if (u->state == S::IDLE && !u->is_pawn()) {
      const std::string key = std::to_string(u->owner_id);
      idle.set(key, Value(idle.get_int(key) + 1));
      continue;
    }
    const EntityId tid = u->state == S::GATHER_GO ? u->res_target : u->target_id;
    const Entity* target = tid >= 0 ? m.get_entity(tid) : nullptr;
    const double dist = target != nullptr ? std::hypot(target->pos.x - u->pos.x, target->pos.y - u->pos.y) : -1.0;
    bool is_stuck = walking(u->state);
    // An attacker is stuck only when its target is out of reach: with range 40 the limit is 160,
    // so 150 is fine and 200 is reported.
    if (u->state == S::ATTACK) is_stuck = target != nullptr && u->def != nullptr && dist > u->def->range + 120.0;
    if (!is_stuck) continue;
    const std::string key = strf("%d:%s:%s", u->owner_id, u->kind.c_str(), state_name(u->state));
    stuck.set(key, Value(stuck.get_int(key) + 1));
    lines.push_back(strf("      %s at %s path %d/%zu target %s %s dist %d", key.c_str(),
                         cell_text(WorldMap::cell_of(u->pos)).c_str(), u->path_i, u->path.size(),
                         target != nullptr ? target->kind.c_str() : "none",
                         cell_text(target != nullptr ? WorldMap::cell_of(target->pos) : Cell{0, 0}).c_str(),
                         static_cast<int>(dist)));
  }
  out.insert(out.end(), lines.begin(), lines.end());
  if (stuck.size() > 0 || idle.size() > 0) {
    out.push_back(strf("    stuck: %s  standing idle (soldiers by owner): %s", TextCodec::encode(stuck).c_str(),
                       TextCodec::encode(idle).c_str()));
  }
  return out;
}

Routine Run::watch(std::string folder, double every) {
  double next = 0.0;
  for (;;) {
    Match* m = match();
    if (m == nullptr) co_return;  // the match is gone: the report stops
    if (m->time >= next) {
      for (const std::string& l : watch_report(*m, memory_)) Tester::line("%s", l.c_str());
      // Adds one step rather than jumping to the current time: with every at 30, a leap from 29 to
      // 95 is reported on three passes (next at 30, 60 and 90) before next reaches 120.
      next += every;
      if (!folder.empty()) {
        // Taken before the waits below, so the file name matches the report.
        const int t = static_cast<int>(m->time);
        follow_action();
        // Gives the camera move a frame to take effect before the picture is requested.
        co_await scope_.next_frame();
        co_await shot(folder, strf("t%05d", t));
        // The match may have gone during the waits, leaving the old pointer dangling.
        m = match();
        if (m == nullptr) co_return;
      }
    }
    // A finished story match is not ended here; the time limit below still bounds it.
    if (m->game_over && !m->story) {
      Tester::line("GAME OVER at t=%d", static_cast<int>(m->time));
      end(0);
      co_return;
    }
    if (m->time > 1800.0) {
      Tester::line("TIME LIMIT");
      end(m->story ? 1 : 0);  // a story that has not ended by now has stalled
      co_return;
    }
    // Hands control back to the app; without it the loop would never let the match advance.
    co_await scope_.next_frame();
  }
}

}  // namespace ewt
