#pragma once
// Dict: the dictionary inside a Value. Keys are strings; entries keep the
// order in which their keys were first inserted, and setting a key that is
// already present replaces its value in place (the entry keeps its position).
// Iteration order is therefore a property of the record itself, which the
// lockstep state hash and the save file rely on.
//
// Lookups scan the entries: records here are small (a unit is a dozen keys),
// so a scan beats any index. Decoders that may meet very large dictionaries
// build them in one step through from_entries(), which finds duplicate keys
// in O(n log n) instead of inserting key by key.
//
// Typed getters treat a missing key and a key holding another type alike:
// both give the default. get_real() also accepts an integer.
//
// Include "core/value.h" rather than this file: Value is only declared here.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/geometry.h"

namespace ewt {

class Value;

class Dict {
 public:
  using Entry = std::pair<std::string, Value>;

  Dict();
  Dict(const Dict&);
  Dict(Dict&&) noexcept;
  Dict& operator=(const Dict&);
  Dict& operator=(Dict&&) noexcept;
  ~Dict();

  // Builds a dictionary from entries in their given order. Fails (out left
  // untouched, duplicate set to the offending key) when a key repeats.
  static bool from_entries(std::vector<Entry>&& entries, Dict& out, std::string& duplicate);

  size_t size() const;
  bool empty() const;
  bool has(std::string_view key) const;

  // Null pointer when the key is missing.
  const Value* find(std::string_view key) const;
  Value* find_mut(std::string_view key);

  // The value under key, or a shared null value when the key is missing.
  const Value& get(std::string_view key) const;
  bool get_bool(std::string_view key, bool def = false) const;
  int64_t get_int(std::string_view key, int64_t def = 0) const;
  double get_real(std::string_view key, double def = 0.0) const;
  std::string get_string(std::string_view key, std::string_view def = {}) const;
  Vec2 get_vec2(std::string_view key, Vec2 def = {}) const;
  Cell get_cell(std::string_view key, Cell def = {}) const;
  // A shared empty container when the key is missing or holds another type.
  const std::vector<Value>& get_array(std::string_view key) const;
  const Dict& get_dict(std::string_view key) const;

  // Inserts at the end, or replaces in place when the key exists.
  void set(std::string key, Value value);
  // The value under key, inserting a null at the end when it is missing.
  Value& slot(std::string_view key);
  // Removes the entry; later entries keep their relative order.
  bool erase(std::string_view key);
  void clear();
  void reserve(size_t n);

  const std::vector<Entry>& entries() const;
  const std::string& key_at(size_t i) const;  // i < size()
  const Value& value_at(size_t i) const;      // i < size()
  Value& value_at_mut(size_t i);              // i < size()

  // Same keys with equal values in the same order (see Value::operator==).
  bool operator==(const Dict& other) const;

 private:
  size_t index_of(std::string_view key) const;  // size() when missing

  std::vector<Entry> entries_;
};

}  // namespace ewt
