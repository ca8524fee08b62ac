#pragma once
// A synchronous signal with scoped connections.
//
//   Signal<const std::string&, int> changed;
//   Connection c = changed.connect([](const std::string& s, int n) { ... });
//   changed.emit("wood", 3);
//
// A Connection disconnects when destroyed (or on disconnect()). Slots may
// connect or disconnect (themselves or others) while the signal is being
// emitted: slots added during an emit are not called by that emit, slots
// removed during it are not called after their removal.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ewt {

class Connection {
 public:
  Connection() = default;
  explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  Connection(Connection&& o) noexcept : disconnect_(std::exchange(o.disconnect_, nullptr)) {}
  Connection& operator=(Connection&& o) noexcept {
    if (this != &o) {
      disconnect();
      disconnect_ = std::exchange(o.disconnect_, nullptr);
    }
    return *this;
  }
  ~Connection() { disconnect(); }

  void disconnect() {
    if (disconnect_) std::exchange(disconnect_, nullptr)();
  }
  bool connected() const { return static_cast<bool>(disconnect_); }

 private:
  std::function<void()> disconnect_;
};

template <typename... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  Signal() : state_(std::make_shared<State>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // Returns a scoped connection; keep it as long as the slot should be called.
  [[nodiscard]] Connection connect(Slot slot) {
    auto id = state_->next_id++;
    state_->slots.push_back({id, std::make_shared<Slot>(std::move(slot))});
    std::weak_ptr<State> weak = state_;
    return Connection([weak, id] {
      if (auto s = weak.lock()) {
        for (auto& e : s->slots) {
          if (e.id == id) e.fn.reset();
        }
        if (s->emitting == 0) s->compact();
      }
    });
  }

  void emit(Args... args) {
    auto state = state_;  // keeps the slot list alive if the owner dies mid-emit
    ++state->emitting;
    size_t n = state->slots.size();
    for (size_t i = 0; i < n; ++i) {
      std::shared_ptr<Slot> fn = state->slots[i].fn;
      if (fn) (*fn)(args...);
    }
    if (--state->emitting == 0) state->compact();
  }

  size_t slot_count() const {
    size_t n = 0;
    for (auto& e : state_->slots) n += e.fn ? 1 : 0;
    return n;
  }

 private:
  struct Entry {
    unsigned long id;
    std::shared_ptr<Slot> fn;
  };
  struct State {
    std::vector<Entry> slots;
    unsigned long next_id = 1;
    int emitting = 0;
    void compact() {
      std::erase_if(slots, [](const Entry& e) { return !e.fn; });
    }
  };
  std::shared_ptr<State> state_;
};

}  // namespace ewt
