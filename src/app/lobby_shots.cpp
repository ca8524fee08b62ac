#include "app/lobby_shots.h"

#include <filesystem>

#include "app/main_scene.h"
#include "app/title_screen.h"
#include "core/console.h"
#include "net/net.h"
#include "net/online_menu.h"
#include "platform/app.h"
#include "session/session.h"
#include "sim/defs.h"
#include "sim/match.h"

namespace ewt {

void LobbyShots::start(App& app, Net& net, Session& session, const std::string& dir, const std::string& role) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);  // a failure shows as failed pictures
  app.add_service(std::make_unique<LobbyShots>(net, session, dir, role));
}

LobbyShots::LobbyShots(Net& net, Session& session, std::string dir, std::string role)
    : net_(net), session_(session), dir_(std::move(dir)), role_(std::move(role)) {}

OnlineMenu* LobbyShots::menu() const {
  auto* scene = dynamic_cast<MainScene*>(app().scene());
  if (scene == nullptr || scene->title() == nullptr) return nullptr;
  return scene->title()->online();
}

void LobbyShots::shoot(const std::string& name, bool last) {
  const std::string path = dir_ + "/" + role_ + "_" + name + ".png";
  pending_ += 1;
  App* a = &app();
  app().request_screenshot(path, std::nullopt, [this, a, path, last](bool ok, std::string reason) {
    if (!ok) Console::print("FAIL cannot write %s: %s", path.c_str(), reason.c_str());
    failed_ = failed_ || !ok;
    pending_ -= 1;
    if (last) a->quit(failed_ ? 1 : 0);
  });
}

void LobbyShots::finish(int code) {
  net_.leave();
  step_ = Step::Done;
  app().quit(code);
}

void LobbyShots::frame(double dt) {
  if (!(dt >= 0.0)) dt = 0.0;
  t_ += dt;
  const bool host = role_ == "host";
  switch (step_) {
    case Step::Open: {
      auto* scene = dynamic_cast<MainScene*>(app().scene());
      if (scene == nullptr || scene->title() == nullptr) return;
      session_.player_name = host ? HOST_NAME : GUEST_NAME;
      scene->title()->online_menu();
      step_ = Step::OnlineShot;
      t_ = 0.0;
      return;
    }
    case Step::OnlineShot:
      if (t_ < SHOT_WAIT) return;
      shoot("online", false);
      step_ = host ? Step::Host : Step::JoinWait;
      t_ = 0.0;
      return;
    case Step::Host:
      if (OnlineMenu* m = menu()) m->host_wifi();
      if (!net_.active()) {
        Console::print("FAIL cannot host a Wi-Fi game");
        finish(1);
        return;
      }
      step_ = Step::Lobby;
      t_ = 0.0;
      return;
    case Step::JoinWait:
      if (t_ < JOIN_WAIT) return;
      if (OnlineMenu* m = menu()) m->join_wifi();
      step_ = Step::JoinListShot;
      t_ = 0.0;
      return;
    case Step::JoinListShot:
      if (t_ < LIST_WAIT) return;
      shoot("join_list", false);
      step_ = Step::Join;
      t_ = 0.0;
      return;
    case Step::Join:
      if (t_ < SHOT_WAIT) return;  // the list's picture is taken first
      if (net_.found.empty()) {
        Console::print("FAIL no Wi-Fi game found");
        finish(1);
        return;
      }
      if (OnlineMenu* m = menu()) m->join_found(net_.found.begin()->first);
      step_ = Step::Lobby;
      t_ = 0.0;
      return;
    case Step::Lobby:
      if (net_.peers.size() >= 2) {
        if (!host) {
          net_.my_faction = "goblin";
          net_.send_lobby();
        }
        step_ = Step::LobbyShot;
        t_ = 0.0;
      } else if (t_ > LOBBY_LIMIT) {
        Console::print("FAIL the lobby never had two players");
        finish(1);
      }
      return;
    case Step::LobbyShot:
      if (t_ < LOBBY_SHOT_AFTER) return;
      shoot("lobby", false);
      step_ = host ? Step::Start : Step::Match;
      t_ = 0.0;
      return;
    case Step::Start:
      if (t_ < START_AFTER) return;
      net_.start_match(SEED, "human");
      step_ = Step::Match;
      t_ = 0.0;
      return;
    case Step::Match:
      if (session_.current_match() != nullptr) {
        players_ = static_cast<int>(net_.peers.size());
        step_ = Step::MatchShot;
        t_ = 0.0;
      } else if (t_ > MATCH_LIMIT) {
        Console::print("FAIL no match began");
        finish(1);
      }
      return;
    case Step::MatchShot: {
      if (t_ < MATCH_SHOT_AFTER) return;
      step_ = Step::Done;
      const Match* m = session_.current_match();
      const std::string faction = m != nullptr ? m->faction_of(Defs::LOCAL) : std::string("?");
      const int players = players_;
      const std::string path = dir_ + "/" + role_ + "_match.png";
      App* a = &app();
      Net* net = &net_;
      const std::string role = role_;
      const int clan = Defs::LOCAL;
      app().request_screenshot(path, std::nullopt, [a, net, path, role, clan, faction, players, this](bool ok, std::string reason) {
        if (!ok) Console::print("FAIL cannot write %s: %s", path.c_str(), reason.c_str());
        Console::print("[lobby] %s in match as player %d, faction %s, peers %d", role.c_str(), clan, faction.c_str(),
                       players);
        net->leave();
        a->quit(ok && !failed_ ? 0 : 1);
      });
      return;
    }
    case Step::Done:
      return;
  }
}

}  // namespace ewt
