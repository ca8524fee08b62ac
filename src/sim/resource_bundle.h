#pragma once
// Amounts of resources by name ("wood", "gold", "food", "water"), kept in the
// order the keys were first written: a cost lists its keys in the order the
// rules tables show them, and that order is what the interface displays.
//
// A key that is not present counts as 0. Used both for a clan's stock and for
// a cost.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ewt {

struct ResourceBundle {
  struct Entry {
    std::string key;
    int64_t amount = 0;
    bool operator==(const Entry&) const = default;
  };

  static constexpr std::array<const char*, 4> RESOURCES = {"wood", "gold", "food", "water"};

  ResourceBundle() = default;
  ResourceBundle(std::initializer_list<std::pair<const char*, int64_t>> items);

  // 0 when the key is missing.
  int64_t get(std::string_view key) const;
  // Sets the amount; a new key goes to the end of the order.
  void set(std::string_view key, int64_t amount);
  // Adds to the amount (saturating at the int64 limits); a new key goes last.
  void add(std::string_view key, int64_t amount);
  bool has(std::string_view key) const;
  // No keys at all (a cost of "nothing").
  bool empty() const { return entries_.empty(); }
  std::vector<std::string> keys() const;

  // True when every key named by the cost is covered by this stock; a key
  // missing here counts 0. A negative amount in a cost is never covered, so a
  // bad cost cannot be used to add resources through pay().
  bool covers(const ResourceBundle& cost) const;
  // Takes every key of the cost, or nothing at all when covers() is false.
  bool pay(const ResourceBundle& cost);

  // The entries in key order; each key appears once.
  const std::vector<Entry>& entries() const { return entries_; }

  bool operator==(const ResourceBundle&) const = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace ewt
