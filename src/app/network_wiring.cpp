/*
 * Connects online play and voice chat to the rest of the program. The constructor makes both as
 * app services before a session is known; attach() later supplies the session and starts a match
 * when the net reports a start. Callbacks look up session_ and updates_ when called, so they give
 * defaults until then.
 */
#include "app/network_wiring.h"

#include <string>

#include "net/lockstep.h"
#include "net/net_transports.h"
#include "platform/app.h"
#include "platform/mic_source.h"
#include "sound/sfx.h"

namespace ewt {

// Shows the session only leaving and the own slot, read from the net at each call.
class NetworkWiring::SessionNetLink final : public NetLink {
 public:
  explicit SessionNetLink(Net& net) : net_(net) {}
  void leave() override { net_.leave(); }
  int64_t my_slot() const override { return net_.my_slot; }

 private:
  Net& net_;
};

// The order matters: the options are complete before Net takes them, and the links refer to that
// Net, which Voice then uses.
NetworkWiring::NetworkWiring(App& app, Sfx& sfx) : app_(app) {
  Net::Options o;
  o.clock_ms = [&app] { return app.ticks_ms(); };
  o.game_version = [] { return Updates::mine(); };
  // A minimum version reported before attach() is dropped.
  o.min_online = [this](const std::string& version) {
    if (updates_ != nullptr) updates_->note_min_online(version);
  };
  o.map_for = [this](int clans) { return session_ != nullptr ? session_->map_for(clans) : std::string(); };
  o.next_map = [this](const std::string& size) -> int64_t {
    return session_ != nullptr ? session_->next_map(size) : 0;
  };
  o.bandits = [this] { return session_ != nullptr ? session_->bandits : std::string("medium"); };
  use_secure_transports(o);
  net_ = &app.add_service(std::make_unique<Net>(std::move(o)));
  session_link_ = std::make_unique<SessionNetLink>(*net_);
  lockstep_link_ = std::make_unique<NetLockstepLink>(*net_);
  voice_link_ = std::make_unique<NetVoiceLink>(*net_);
  VoiceSettings settings;
  settings.mode = [this] { return session_ != nullptr ? session_->voice_mode : std::string("ptt"); };
  settings.volume = [this] { return session_ != nullptr ? session_->voice_volume : 1.0; };
  voice_ = &app.add_service(std::make_unique<Voice>(*voice_link_, sfx.mixer(), sfx.voice_bus(), settings,
                                                    std::make_unique<SdlMic>(), [&app] {
                                                      return static_cast<int64_t>(app.ticks_ms());
                                                    }));
  // These handlers use voice_, so they are connected only once it is set. The packet's bytes are
  // copied unchanged into a string.
  connections_.push_back(
      net_->voice.connect([this](int slot, const Bytes& packet) { voice_->receive(slot, std::string(packet.begin(), packet.end())); }));
  connections_.push_back(net_->left.connect([this](int slot) { voice_->left(slot); }));
}

// Defined here, where SessionNetLink is a complete type that can be deleted.
NetworkWiring::~NetworkWiring() = default;

NetLink& NetworkWiring::link() { return *session_link_; }

// The factory checks for the lockstep session when a match is built, so hooks may be added before
// attach(). Each match gets a new Lockstep over the same link and session.
void NetworkWiring::add_hooks(MatchHooks& hooks) {
  hooks.make_lockstep = [this]() -> std::unique_ptr<LockstepBase> {
    if (!lockstep_session_) return nullptr;  // no session yet: the idle stand-in
    return std::make_unique<Lockstep>(*lockstep_link_, *lockstep_session_);
  };
}

// Keeps plain pointers, so both objects must stay alive while callbacks can run.
void NetworkWiring::attach(Session& session, Updates& updates) {
  session_ = &session;
  updates_ = &updates;
  lockstep_session_ = std::make_unique<SessionLockstep>(session, &app_);
  // The match (and its lockstep) is built inside the handler, so the turns
  // that arrive in the same poll find it.
  connections_.push_back(net_->started.connect([this](const Value& setup) {
    // One match per lobby: a repeated start while that match runs is ignored.
    if (session_->mode == "net" && session_->net_setup.is_dict()) return;
    // Reset first, because start_net() builds the match that uses this lockstep session.
    lockstep_session_->new_game();
    session_->start_net(setup);
  }));
}

}  // namespace ewt
