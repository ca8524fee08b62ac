/*
 * Checks how long a slot lives: it goes when its Connection ends or disconnects, emit copes with
 * slots added and removed while it runs, and a Connection may outlive its Signal.
 */
#include "core/signal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ewt {

TEST(Signal, ConnectionsAreScoped) {
  Signal<const std::string&, int> sig;
  std::string seen;
  {
    Connection c = sig.connect([&](const std::string& s, int n) { seen += s + std::to_string(n); });
    sig.emit("a", 1);
    EXPECT_EQ(sig.slot_count(), 1u);
  }
  sig.emit("b", 2);
  EXPECT_EQ(seen, "a1");
  EXPECT_EQ(sig.slot_count(), 0u);
}

TEST(Signal, SlotsChangingTheListDuringEmit) {
  Signal<int> sig;
  std::vector<int> calls;
  std::optional<Connection> second;
  // Declared outside the slot, because a Connection local to the lambda would end with the call
  // and take the new slot with it.
  Connection late;
  Connection first = sig.connect([&](int v) {
    calls.push_back(v);
    second.reset();  // removes a slot that has not run yet
    late = sig.connect([&](int w) { calls.push_back(100 + w); });
  });
  second.emplace(sig.connect([&](int v) { calls.push_back(-v); }));
  sig.emit(1);
  EXPECT_EQ(calls, (std::vector<int>{1}));  // removed slot skipped, new one waits
  first.disconnect();
  // With first gone, this reaches the slot added during the first emit: 100 + 2 = 102.
  sig.emit(2);
  EXPECT_EQ(calls, (std::vector<int>{1, 102}));
}

TEST(Signal, ConnectionOutlivingSignalIsHarmless) {
  Connection c;
  {
    Signal<> sig;
    c = sig.connect([] {});
  }
  c.disconnect();
  EXPECT_FALSE(c.connected());
}

}  // namespace ewt
