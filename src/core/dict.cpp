/*
 * Keeps the pairs in one vector and finds keys by a linear scan in index_of(), which lookups,
 * set(), slot() and erase() build on. A missing key shows as index size(), which find() turns into
 * a null pointer and get() into the shared null value. References and pointers handed out lead
 * into the vector, so an insertion, reserve() or erase() can invalidate them.
 */
#include "core/dict.h"

#include <algorithm>

#include "core/value.h"

namespace ewt {

namespace {

// get_array() returns a reference, so its fallback must outlive the call.
const Array& empty_array() {
  static const Array empty;
  return empty;
}

// Below this size a pairwise check is cheaper than sorting.
constexpr size_t kSortedCheckFrom = 16;

}  // namespace

// The special members are defaulted here because Value is incomplete in the header, and copying or
// destroying entries needs the full type.
Dict::Dict() = default;
Dict::Dict(const Dict&) = default;
Dict::Dict(Dict&&) noexcept = default;
Dict& Dict::operator=(const Dict&) = default;
Dict& Dict::operator=(Dict&&) noexcept = default;
Dict::~Dict() = default;

// On failure entries is not moved from. With several repeated keys the two checks may name
// different ones: the pairwise check reports the earliest repeat, the sorted check the smallest
// key.
bool Dict::from_entries(std::vector<Entry>&& entries, Dict& out, std::string& duplicate) {
  const size_t n = entries.size();
  if (n < kSortedCheckFrom) {
    for (size_t i = 1; i < n; ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (entries[i].first == entries[j].first) {
          duplicate = entries[i].first;
          return false;
        }
      }
    }
  } else {
    // The views point into entries, so entries must not be moved until the check is done, and the
    // duplicate is copied out as its own string.
    std::vector<std::string_view> keys;
    keys.reserve(n);
    for (const Entry& e : entries) keys.emplace_back(e.first);
    std::sort(keys.begin(), keys.end());
    auto dup = std::adjacent_find(keys.begin(), keys.end());
    if (dup != keys.end()) {
      duplicate = std::string(*dup);
      return false;
    }
  }
  // Replaces whatever out held before.
  out.entries_ = std::move(entries);
  return true;
}

size_t Dict::size() const { return entries_.size(); }
bool Dict::empty() const { return entries_.empty(); }

size_t Dict::index_of(std::string_view key) const {
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    if (entries_[i].first == key) return i;
  }
  return n;
}

bool Dict::has(std::string_view key) const { return index_of(key) < entries_.size(); }

const Value* Dict::find(std::string_view key) const {
  size_t i = index_of(key);
  return i < entries_.size() ? &entries_[i].second : nullptr;
}

Value* Dict::find_mut(std::string_view key) {
  size_t i = index_of(key);
  return i < entries_.size() ? &entries_[i].second : nullptr;
}

const Value& Dict::get(std::string_view key) const {
  const Value* v = find(key);
  return v ? *v : Value::null_value();
}

bool Dict::get_bool(std::string_view key, bool def) const { return get(key).as_bool(def); }
int64_t Dict::get_int(std::string_view key, int64_t def) const { return get(key).as_int(def); }
double Dict::get_real(std::string_view key, double def) const { return get(key).as_real(def); }
std::string Dict::get_string(std::string_view key, std::string_view def) const {
  return get(key).as_string(def);
}
Vec2 Dict::get_vec2(std::string_view key, Vec2 def) const { return get(key).as_point(def); }
Cell Dict::get_cell(std::string_view key, Cell def) const { return get(key).as_cell(def); }

const std::vector<Value>& Dict::get_array(std::string_view key) const {
  const Value* v = find(key);
  return v ? v->array() : empty_array();
}

const Dict& Dict::get_dict(std::string_view key) const { return get(key).dict(); }

// When the key exists, only the value changes and the stored key string is kept.
void Dict::set(std::string key, Value value) {
  size_t i = index_of(key);
  if (i < entries_.size()) {
    entries_[i].second = std::move(value);
  } else {
    entries_.emplace_back(std::move(key), std::move(value));
  }
}

// The reference holds until the next change that moves entries; a second slot() call that inserts
// may already break it.
Value& Dict::slot(std::string_view key) {
  size_t i = index_of(key);
  if (i < entries_.size()) return entries_[i].second;
  entries_.emplace_back(std::string(key), Value());
  return entries_.back().second;
}

bool Dict::erase(std::string_view key) {
  size_t i = index_of(key);
  if (i >= entries_.size()) return false;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
  return true;
}

void Dict::clear() { entries_.clear(); }
void Dict::reserve(size_t n) { entries_.reserve(n); }

const std::vector<Dict::Entry>& Dict::entries() const { return entries_; }
const std::string& Dict::key_at(size_t i) const { return entries_[i].first; }
const Value& Dict::value_at(size_t i) const { return entries_[i].second; }
Value& Dict::value_at_mut(size_t i) { return entries_[i].second; }

// Compares position by position, so {a: 1, b: 2} and {b: 2, a: 1} are unequal.
bool Dict::operator==(const Dict& other) const {
  if (entries_.size() != other.entries_.size()) return false;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].first != other.entries_[i].first) return false;
    if (entries_[i].second != other.entries_[i].second) return false;
  }
  return true;
}

}  // namespace ewt
