#pragma once
// Voice chat's link to the network client in a running game.
#include "net/net.h"
#include "net/voice.h"

namespace ewt {

class NetVoiceLink final : public VoiceNet {
 public:
  explicit NetVoiceLink(Net& net) : net_(net) {}
  bool in_room() const override { return net_.active() && net_.my_slot >= 0; }
  int my_slot() const override { return net_.my_slot; }
  bool has_peer(int slot) const override { return net_.peers.count(slot) > 0; }
  void send(const Value& message) override { net_.send(message); }

 private:
  Net& net_;
};

}  // namespace ewt
