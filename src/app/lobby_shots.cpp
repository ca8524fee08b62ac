/*
 * Walks the host or the guest through the lobby one step at a time, with frame() called once per
 * frame. Each step either asks the driver for something, waits on t_, or takes a picture, and go()
 * moves to the next step and restarts the clock. Pictures finish later in a callback, which makes
 * the move itself. Both roles share the steps and part only where host() is asked.
 */
#include "app/lobby_shots.h"

#include <utility>

#include "core/console.h"
#include "platform/app.h"
#include "session/session.h"

namespace ewt {

LobbyShots::LobbyShots(std::string folder, std::string role, std::unique_ptr<LobbyDriver> driver, Session* session)
    : folder_(std::move(folder)), role_(std::move(role)), driver_(std::move(driver)), session_(session) {
  if (session_ != nullptr) {
    // The pictures' names hold for this run only: the settings file keeps
    // the name it had.
    session_->hold_stored_name();
    session_->player_name = host() ? HOST_NAME : GUEST_NAME;
  }
}

// A screenshot callback may still be pending; the cleared flag tells it not to touch this object.
LobbyShots::~LobbyShots() { *alive_ = false; }

void LobbyShots::go(Step s) {
  step_ = s;
  t_ = 0.0;
}

void LobbyShots::end(int code) {
  go(Step::Done);
  if (has_app()) app().quit(code);
}

void LobbyShots::shot(const std::string& name, Step then) {
  // Called again every frame of a picture step: it first lets the screen settle for SHOT_WAIT,
  // then waiting_shot_ keeps it to one request.
  if (t_ < SHOT_WAIT || waiting_shot_) return;
  waiting_shot_ = true;
  const std::string path = folder_ + "/" + role_ + "_" + name + ".png";
  std::weak_ptr<bool> alive = alive_;
  app().request_screenshot(path, std::nullopt, [this, alive, path, then](bool ok, std::string reason) {
    // Uses only captured values, so the failure is printed even when the object is already gone.
    if (!ok) Console::print("FAIL cannot write %s: %s", path.c_str(), reason.c_str());
    auto a = alive.lock();
    if (!a || !*a) return;
    failed_shot_ = failed_shot_ || !ok;
    waiting_shot_ = false;
    go(then);
  });
}

void LobbyShots::frame(double dt) {
  if (step_ == Step::Done || !has_app()) return;
  // A negative or NaN dt counts as zero, so the clock never runs backwards.
  t_ += dt > 0.0 ? dt : 0.0;
  LobbyDriver& d = *driver_;
  switch (step_) {
    case Step::Online:
      d.open_online();
      go(Step::OnlineShot);
      break;
    case Step::OnlineShot:
      shot("online", host() ? Step::Hosting : Step::JoinWait);
      break;
    case Step::Hosting:
      d.host_wifi();
      go(Step::Players);
      break;
    case Step::JoinWait:
      // The host opens its game right after its online picture; these 2 seconds give it a head
      // start.
      if (t_ >= 2.0) {
        d.join_wifi();
        go(Step::JoinList);
      }
      break;
    case Step::JoinList:
      // shot() waits SHOT_WAIT more after the clock restarts, so the picture falls at 1.9 + 0.6 =
      // 2.5 seconds.
      if (t_ >= 2.5 - SHOT_WAIT) go(Step::JoinListShot);
      break;
    case Step::JoinListShot:
      shot("join_list", Step::JoinListCheck);
      break;
    case Step::JoinListCheck:
      if (d.games_found() <= 0) {
        Console::print("FAIL no Wi-Fi game found");
        d.stop_finding();
        end(1);
        break;
      }
      d.join_found();
      go(Step::Players);
      break;
    case Step::Players:
      if (d.players() >= 2) {
        if (!host()) d.choose_side("goblin");
        go(Step::LobbyWait);
      } else if (t_ >= PLAYERS_LIMIT) {
        Console::print("FAIL lobby: %d players after 15 s", d.players());
        d.stop_finding();
        d.leave();
        end(1);
      }
      break;
    case Step::LobbyWait:
      if (t_ >= 1.0 - SHOT_WAIT) go(Step::LobbyShot);
      break;
    case Step::LobbyShot:
      shot("lobby", Step::StartWait);
      break;
    case Step::StartWait:
      if (!host()) {
        // The guest starts nothing and just waits for the host's match to appear.
        go(Step::MatchWait);
      } else if (t_ >= 1.5) {
        d.start_match(SEED, "human");
        go(Step::MatchWait);
      }
      break;
    case Step::MatchWait:
      if (d.match_clan() >= 0) {
        go(Step::MatchSettle);
      } else if (t_ >= MATCH_LIMIT) {
        Console::print("FAIL lobby: no match after 10 s");
        d.leave();
        end(1);
      }
      break;
    case Step::MatchSettle:
      if (t_ >= 3.0 - SHOT_WAIT) go(Step::MatchShot);
      break;
    case Step::MatchShot:
      shot("match", Step::MatchReport);
      break;
    case Step::MatchReport: {
        const int clan = d.match_clan();
        const std::string faction = clan >= 0 ? d.match_faction() : "?";
        Console::line("lobby", "%s in match as player %d, faction %s, peers %d", role_.c_str(), clan, faction.c_str(),
                      d.players());
      d.leave();
      // A failed picture does not stop the run; it only turns the exit status into 1.
      end(failed_shot_ ? 1 : 0);
      break;
    }
    case Step::Done:
      break;
  }
}

}  // namespace ewt
