#pragma once
// The lobby screenshot mode ("--lobby-shots <folder> <role>"), run on two
// machines of one LAN: the host ("host") opens a LAN game, the other joins
// it, both take their pictures of the online page, the lobby and the match,
// print one "[lobby]" line and end. Each wait has a limit; a run that does
// not get there says which wait ran out and ends with status 1.
//
// It lives as a service, because it goes on across the change from the
// title to the match. It reaches the online menu and the network client
// through LobbyDriver, which the online menu fills.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/service.h"

namespace ewt {

class Session;

class LobbyDriver {
 public:
  virtual ~LobbyDriver() = default;
  virtual void open_online() = 0;      // the online menu's first page
  virtual void host_wifi() = 0;        // host a LAN game
  virtual void join_wifi() = 0;        // show the LAN games found
  virtual int games_found() const = 0;
  virtual void join_found() = 0;       // join the first game found
  virtual int players() const = 0;     // players in the lobby
  // Takes a side and tells the lobby.
  virtual void choose_side(const std::string& faction) = 0;
  // The host starts the match (computer clans of that faction).
  virtual void start_match(int64_t seed, const std::string& computer_faction) = 0;
  virtual void stop_finding() = 0;
  virtual void leave() = 0;
  // The local clan and its faction while a network match is the current
  // scene; -1 otherwise.
  virtual int match_clan() const = 0;
  virtual std::string match_faction() const = 0;
};

class LobbyShots : public Service {
 public:
  static constexpr const char* HOST_NAME = "Thane";
  static constexpr const char* GUEST_NAME = "Brother";
  static constexpr int64_t SEED = 777;
  static constexpr double SHOT_WAIT = 0.6;
  static constexpr double PLAYERS_LIMIT = 15.0;
  static constexpr double MATCH_LIMIT = 10.0;

  // `session` (may be null) keeps the name it read for the settings file.
  LobbyShots(std::string folder, std::string role, std::unique_ptr<LobbyDriver> driver, Session* session);
  ~LobbyShots() override;

  void frame(double dt) override;

  bool host() const { return role_ == "host"; }
  bool finished() const { return step_ == Step::Done; }

 private:
  enum class Step {
    Online, OnlineShot, Hosting, JoinWait, JoinList, JoinListShot, JoinListCheck, Players, LobbyWait, LobbyShot,
    StartWait, MatchWait, MatchSettle, MatchShot, MatchReport, Done,
  };
  void go(Step s);
  // Saves "<folder>/<role>_<name>.png" after the next drawn frame; then runs `then`.
  void shot(const std::string& name, Step then);
  void end(int code);

  std::string folder_;
  std::string role_;
  std::unique_ptr<LobbyDriver> driver_;
  Session* session_;
  Step step_ = Step::Online;
  double t_ = 0.0;
  bool waiting_shot_ = false;
  bool failed_shot_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ewt
