#pragma once
// A fixed-size single-producer / single-consumer ring of plain values. One
// thread pushes, one other thread pops; neither ever blocks or allocates
// after construction. The audio mixer sends its commands to the audio
// callback through one of these.
#include <atomic>
#include <cstddef>
#include <vector>

namespace ewt {

template <class T>
class SpscRing {
 public:
  // Holds up to capacity - 1 values at once.
  explicit SpscRing(std::size_t capacity) : slots_(capacity < 2 ? 2 : capacity) {}
  SpscRing(const SpscRing&) = delete;
  SpscRing& operator=(const SpscRing&) = delete;

  // Producer side. False when the ring is full (nothing is written).
  bool push(const T& value) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t next = advance(head);
    if (next == tail_.load(std::memory_order_acquire)) return false;
    slots_[head] = value;
    head_.store(next, std::memory_order_release);
    return true;
  }

  // Consumer side. False when the ring is empty.
  bool pop(T& out) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    out = slots_[tail];
    tail_.store(advance(tail), std::memory_order_release);
    return true;
  }

  std::size_t capacity() const { return slots_.size() - 1; }

  // Values waiting to be popped, as the consumer sees them (the producer may
  // have added more since).
  std::size_t readable() const {
    const std::size_t head = head_.load(std::memory_order_acquire);
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    return head >= tail ? head - tail : head + slots_.size() - tail;
  }

  // Free places, as the producer sees them (the consumer may have freed more).
  std::size_t writable() const {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    const std::size_t tail = tail_.load(std::memory_order_acquire);
    const std::size_t used = head >= tail ? head - tail : head + slots_.size() - tail;
    return capacity() - used;
  }

 private:
  std::size_t advance(std::size_t i) const { return i + 1 == slots_.size() ? 0 : i + 1; }

  std::vector<T> slots_;
  alignas(64) std::atomic<std::size_t> head_{0};  // written by the producer
  alignas(64) std::atomic<std::size_t> tail_{0};  // written by the consumer
};

}  // namespace ewt
