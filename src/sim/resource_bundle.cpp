/*
 * Keeps named amounts in a plain list that is searched from the front, so keys stay in the order
 * they were first written and each appears once. pay() relies on covers() for its all-or-nothing
 * rule and on add() for the subtraction.
 */
#include "sim/resource_bundle.h"

#include <limits>

namespace ewt {

ResourceBundle::ResourceBundle(std::initializer_list<std::pair<const char*, int64_t>> items) {
  for (const auto& [key, amount] : items) set(key, amount);
}

int64_t ResourceBundle::get(std::string_view key) const {
  for (const Entry& e : entries_) {
    if (e.key == key) return e.amount;
  }
  return 0;
}

bool ResourceBundle::has(std::string_view key) const {
  for (const Entry& e : entries_) {
    if (e.key == key) return true;
  }
  return false;
}

void ResourceBundle::set(std::string_view key, int64_t amount) {
  for (Entry& e : entries_) {
    if (e.key == key) {
      e.amount = amount;
      return;
    }
  }
  entries_.push_back(Entry{std::string(key), amount});
}

void ResourceBundle::add(std::string_view key, int64_t amount) {
  for (Entry& e : entries_) {
    if (e.key == key) {
      int64_t sum = 0;
      if (__builtin_add_overflow(e.amount, amount, &sum)) {
        // An overflow can only go the way of the added amount's sign, so that sign picks the
        // limit.
        sum = amount > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
      }
      e.amount = sum;
      return;
    }
  }
  entries_.push_back(Entry{std::string(key), amount});
}

std::vector<std::string> ResourceBundle::keys() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) out.push_back(e.key);
  return out;
}

bool ResourceBundle::covers(const ResourceBundle& cost) const {
  for (const Entry& c : cost.entries_) {
    if (c.amount < 0) return false;
    if (get(c.key) < c.amount) return false;
  }
  return true;
}

bool ResourceBundle::pay(const ResourceBundle& cost) {
  if (!covers(cost)) return false;
  for (const Entry& c : cost.entries_) {
    // covers() has refused negative amounts, so the negation cannot overflow. Zero amounts are
    // skipped, or paying them would append a key the stock does not have.
    if (c.amount != 0) add(c.key, -c.amount);
  }
  return true;
}

}  // namespace ewt
