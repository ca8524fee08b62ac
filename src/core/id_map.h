#pragma once
// A registry keyed by int64 id that iterates in insertion order.
//
//   IdMap<Unit> units;
//   units.insert(7, Unit{...});
//   if (Unit* u = units.find(7)) ...
//   for (auto [id, unit] : units) ...      // insertion order, live entries only
//
// Order never depends on a hash: entries live in a deque in the order they
// were inserted, and a separate index maps id -> slot for O(1) lookup (the
// index is only ever looked up, never walked).
//
// Safe changes while iterating:
//   - erase(id) only marks the slot dead (a tombstone). The value stays alive
//     until compact(), so a reference held by the loop body stays valid and
//     the loop simply skips the dead slot.
//   - insert() appends. The deque keeps references to existing entries valid;
//     a loop that is already running does not visit entries inserted after its
//     begin() (they are seen by the next walk).
// compact() drops the tombstones and must be called at a safe point, when no
// walk is in progress (e.g. at the end of a tick). clear() is not for use
// during a walk either.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ewt {

// Mixes an id into a bucket number. Written out so the index does not lean
// on std::hash; lookups give the same answer whatever the mix.
struct IdMapHash {
  size_t operator()(int64_t id) const {
    uint64_t z = static_cast<uint64_t>(id) + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<size_t>(z ^ (z >> 31));
  }
};

template <class T>
class IdMap {
 public:
  // What a walk yields: the id and a reference to the stored value.
  template <class V>
  struct Item {
    int64_t id;
    V& value;
  };

  template <class Map, class V>
  class Iter {
   public:
    Iter(Map* map, size_t slot, size_t limit) : map_(map), slot_(slot), limit_(limit) { skip_dead(); }
    Item<V> operator*() const { return {map_->slots_[slot_].id, map_->slots_[slot_].value}; }
    Iter& operator++() {
      ++slot_;
      skip_dead();
      return *this;
    }
    // Every iterator that has run past the entries present at its start
    // equals end(), so a hand-written loop also stops there.
    bool operator==(const Iter& o) const {
      bool done = slot_ >= limit_;
      bool other_done = o.slot_ >= o.limit_;
      return done || other_done ? done == other_done : slot_ == o.slot_;
    }
    bool operator!=(const Iter& o) const { return !(*this == o); }

   private:
    void skip_dead() {
      while (slot_ < limit_ && !map_->slots_[slot_].live) ++slot_;
    }
    Map* map_;
    size_t slot_;
    size_t limit_;
  };
  using iterator = Iter<IdMap, T>;
  using const_iterator = Iter<const IdMap, const T>;

  // Adds an entry at the end of the order. Refuses (returns false, changes
  // nothing) when the id is already present.
  bool insert(int64_t id, T value) {
    if (index_.find(id) != index_.end()) return false;
    index_.emplace(id, slots_.size());
    slots_.push_back(Slot{id, std::move(value), true});
    ++live_;
    return true;
  }

  T* find(int64_t id) {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &slots_[it->second].value;
  }
  const T* find(int64_t id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &slots_[it->second].value;
  }
  bool contains(int64_t id) const { return index_.find(id) != index_.end(); }

  // Marks the entry dead; it disappears from lookups and walks at once and its
  // slot is reclaimed by compact(). Returns false for an unknown id.
  bool erase(int64_t id) {
    auto it = index_.find(id);
    if (it == index_.end()) return false;
    slots_[it->second].live = false;
    index_.erase(it);
    --live_;
    ++dead_;
    return true;
  }

  // Drops the dead slots, keeping the order of the live ones. Only at a safe
  // point: values of erased entries are destroyed here.
  void compact() {
    if (dead_ == 0) return;
    std::deque<Slot> kept;
    for (Slot& s : slots_) {
      if (s.live) kept.push_back(std::move(s));
    }
    slots_ = std::move(kept);
    index_.clear();
    for (size_t i = 0; i < slots_.size(); ++i) index_.emplace(slots_[i].id, i);
    dead_ = 0;
  }

  void clear() {
    slots_.clear();
    index_.clear();
    live_ = 0;
    dead_ = 0;
  }

  size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }
  // Dead slots waiting for compact().
  size_t tombstones() const { return dead_; }

  // Live ids in insertion order.
  std::vector<int64_t> ids() const {
    std::vector<int64_t> out;
    out.reserve(live_);
    for (const Slot& s : slots_) {
      if (s.live) out.push_back(s.id);
    }
    return out;
  }

  iterator begin() { return iterator(this, 0, slots_.size()); }
  iterator end() { return iterator(this, slots_.size(), slots_.size()); }
  const_iterator begin() const { return const_iterator(this, 0, slots_.size()); }
  const_iterator end() const { return const_iterator(this, slots_.size(), slots_.size()); }

 private:
  struct Slot {
    int64_t id;
    T value;
    bool live;
  };
  std::deque<Slot> slots_;
  std::unordered_map<int64_t, size_t, IdMapHash> index_;
  size_t live_ = 0;
  size_t dead_ = 0;
};

}  // namespace ewt
