#pragma once
// The online menu's side of the lobby screenshot mode: it opens the title's
// online menu and acts through its pages and the network client, as a
// player's taps would.
#include <memory>

#include "app/lobby_shots.h"

namespace ewt {

class App;
class Net;
class OnlineMenu;
class Session;

class OnlineLobbyDriver final : public LobbyDriver {
 public:
  OnlineLobbyDriver(App& app, Net& net, Session& session) : app_(app), net_(net), session_(session) {}

  void open_online() override;
  void host_wifi() override;
  void join_wifi() override;
  int games_found() const override;
  void join_found() override;
  // Players in the lobby; once a network match runs, the players it began with.
  int players() const override;
  void choose_side(const std::string& faction) override;
  void start_match(int64_t seed, const std::string& computer_faction) override;
  void stop_finding() override;
  void leave() override;
  int match_clan() const override;
  std::string match_faction() const override;

 private:
  OnlineMenu* menu() const;

  App& app_;
  Net& net_;
  Session& session_;
};

}  // namespace ewt
