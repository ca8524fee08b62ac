#pragma once
// The lobby screenshot mode ("--lobby-shots <folder> <role>"), run on two
// machines of one local network (or two processes in one network
// namespace): the host opens a LAN game, any other role finds it and joins;
// each saves its online page, the guest its list of found games, both the
// lobby with two players and, after the host starts with seed 777, the
// match. It prints one line naming the clan and faction each ended up with,
// leaves the game and quits (exit code 1 on any failure).
//
// It outlives the title screen (the match replaces it), so it runs as a
// service of the App from the first title frame to the end of the run.
#include <string>

#include "platform/service.h"

namespace ewt {

class App;
class Net;
class OnlineMenu;
class Session;

class LobbyShots : public Service {
 public:
  static constexpr double SHOT_WAIT = 0.6;
  static constexpr double JOIN_WAIT = 2.0;
  static constexpr double LIST_WAIT = 2.5;
  static constexpr double LOBBY_LIMIT = 15.0;
  static constexpr double LOBBY_SHOT_AFTER = 1.0;
  static constexpr double START_AFTER = 1.5;
  static constexpr double MATCH_LIMIT = 10.0;
  static constexpr double MATCH_SHOT_AFTER = 3.0;
  static constexpr int64_t SEED = 777;
  static constexpr const char* HOST_NAME = "Ada";
  static constexpr const char* GUEST_NAME = "Brother";

  static void start(App& app, Net& net, Session& session, const std::string& dir, const std::string& role);

  LobbyShots(Net& net, Session& session, std::string dir, std::string role);
  void frame(double dt) override;

 private:
  enum class Step { Open, OnlineShot, Host, JoinWait, JoinListShot, Join, Lobby, LobbyShot, Start, Match, MatchShot, Done };
  OnlineMenu* menu() const;
  void shoot(const std::string& name, bool last);
  void finish(int code);

  Net& net_;
  Session& session_;
  std::string dir_, role_;
  Step step_ = Step::Open;
  double t_ = 0.0;
  int pending_ = 0;
  bool failed_ = false;
  int players_ = 0;  // in the lobby when the match began
};

}  // namespace ewt
