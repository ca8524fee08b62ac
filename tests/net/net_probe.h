/*
 * Lets tests watch a Net in two ways: a recorder that turns its signals into lists and a counter,
 * and a fixture that runs one Net without a socket. In the fixture the Net opens a FakeStream over
 * a shared FakeWire, so bodies pushed into the wire reach the Net and what it writes can be
 * decoded again. Nothing moves until step() polls, which advances frame time and clock together.
 */
#pragma once
// Records every signal of a Net, and a Net wired to a FakeStream.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/net.h"
#include "net_test_util.h"

namespace ewt::nettest {

struct Probe {
  // The handlers capture this, so a Probe must stay at one address while connected.
  explicit Probe(Net& n) : net(n) {
    cs.push_back(net.joined.connect([this](int s) { joined.push_back(s); }));
    cs.push_back(net.lobby_changed.connect([this] { ++lobby; }));
    cs.push_back(net.started.connect([this](const Value& v) { started.push_back(v); }));
    cs.push_back(net.message.connect([this](int s, const Value& v) { messages.emplace_back(s, v); }));
    cs.push_back(net.left.connect([this](int s) {
      left.push_back(s);
      // Sampled while the signal runs: true means a handler could still look the leaver up in
      // peers.
      left_was_in_peers.push_back(net.peers.count(s) > 0);
    }));
    cs.push_back(net.failed.connect([this](const std::string& r) { failed.push_back(r); }));
    cs.push_back(net.chat.connect([this](int s, const std::string& t) { chats.emplace_back(s, t); }));
    cs.push_back(net.voice.connect([this](int s, const Bytes& b) { voices.emplace_back(s, b); }));
  }
  // Anything at all that a peer's message could have caused.
  size_t events() const {
    return joined.size() + started.size() + messages.size() + left.size() + failed.size() + chats.size() +
           voices.size() + static_cast<size_t>(lobby);
  }

  Net& net;
  std::vector<Connection> cs;
  std::vector<int> joined, left;
  std::vector<bool> left_was_in_peers;
  int lobby = 0;
  std::vector<Value> started;
  std::vector<std::pair<int, Value>> messages;
  std::vector<std::string> failed;
  std::vector<std::pair<int, std::string>> chats;
  std::vector<std::pair<int, Bytes>> voices;
};

class NetOnFakeWire : public testing::Test {
 protected:
  Net::Options fake_options() {
    Net::Options o;
    o.open_websocket = [this](const std::string&) { return std::make_unique<FakeStream>(wire); };
    o.min_online = [this](const std::string& v) { min_online_seen.push_back(v); };
    o.game_version = [] { return std::string("1.0"); };
    o.beacon_address = "";
    return o;
  }
  void step(double dt = 0.016) {
    // Truncates to whole milliseconds: 0.016 adds 16, but a dt below 0.001 leaves the clock still.
    now += static_cast<uint64_t>(dt * 1000);
    net.poll(dt, now);
  }
  // Connects and is welcomed into `slot`.
  void enter(int slot, const std::string& name = "Me") {
    net.join_room("ws://fake", "room", name);
    step();
    wire->push_body(notice_body("WELCOME " + std::to_string(slot)));
    step();
    // A failure here returns from enter() only; the calling test runs on.
    ASSERT_EQ(net.my_slot, slot);
  }
  void deliver(const std::vector<uint8_t>& body) {
    wire->push_body(body);
    step();
  }
  // The messages the client sent, of one kind.
  std::vector<Value> sent(const std::string& kind) const {
    std::vector<Value> out;
    // The wire's output is never cleared, so the result covers everything since the first connect,
    // not just the last step.
    for (auto& m : wire->messages()) {
      if (m.get_string("k") == kind) out.push_back(m);
    }
    return out;
  }

  std::shared_ptr<FakeWire> wire = std::make_shared<FakeWire>();
  std::vector<std::string> min_online_seen;
  // Declared after wire and min_online_seen, which its callbacks use, so it is built after them
  // and destroyed before them.
  Net net{fake_options()};
  uint64_t now = 100000;
};

}  // namespace ewt::nettest
