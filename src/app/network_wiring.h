#pragma once
// The network side of a run, wired at start-up: the network client with
// its secure transports, voice chat, and the lockstep of every network
// match, tied to the session (which starts, rebuilds and leaves network
// games) and to the update check (which learns the relay's minimum
// version).
//
//   NetworkWiring net(app, sfx);        // before the Session: it needs net.link()
//   options.net = &net.link();
//   net.add_hooks(hooks)                // in the hooks of every played match
//   net.attach(session, updates);       // once both exist
#include <memory>

#include "net/lockstep_links.h"
#include "net/net.h"
#include "net/voice.h"
#include "net/voice_links.h"
#include "session/session.h"
#include "session/updates.h"
#include "sim/match_hooks.h"

namespace ewt {

class App;
class Sfx;

class NetworkWiring {
 public:
  NetworkWiring(App& app, Sfx& sfx);
  ~NetworkWiring();
  NetworkWiring(const NetworkWiring&) = delete;
  NetworkWiring& operator=(const NetworkWiring&) = delete;

  // The client as the session sees it.
  NetLink& link();
  // Gives a played match its lockstep (used when it has network slots).
  void add_hooks(MatchHooks& hooks);
  void attach(Session& session, Updates& updates);

  Net& net() { return *net_; }
  Voice& voice() { return *voice_; }

 private:
  class SessionNetLink;

  App& app_;
  Net* net_ = nullptr;
  Voice* voice_ = nullptr;
  Session* session_ = nullptr;
  Updates* updates_ = nullptr;
  std::unique_ptr<SessionNetLink> session_link_;
  std::unique_ptr<NetLockstepLink> lockstep_link_;
  std::unique_ptr<NetVoiceLink> voice_link_;
  std::unique_ptr<SessionLockstep> lockstep_session_;
  std::vector<Connection> connections_;
};

}  // namespace ewt
