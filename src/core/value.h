#pragma once
// Value: the record that crosses a boundary (commands, saved state, network
// messages, event data, settings). It is one of
//   null, bool, int (int64), real (double), string, bytes, point (Vec2 of
//   doubles), cell (Cell of ints), array (of Values), dict (see Dict).
// Integers stay distinct from reals and points from cells: nothing converts
// silently except that a real may be read from an integer (as_real, get_real).
//
// Every reader has a default and never fails: asking a value for a type it
// does not hold gives the default, asking a dictionary for a missing key or a
// key of another type gives the default alike. A bad record from a file or a
// peer is therefore never undefined behaviour.
//
// Equality is deep and exact: reals (also point coordinates) compare by their
// bits, so a NaN equals a NaN with the same bits and 0.0 differs from -0.0.
// That is the equality a round trip through a codec must keep. Dictionaries
// are equal only with the same keys in the same order.
//
// Strings are byte strings; UTF-8 is expected but not enforced here.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/dict.h"
#include "core/geometry.h"

namespace ewt {

using Bytes = std::vector<uint8_t>;
using Array = std::vector<Value>;

class Value {
 public:
  // The order matches the storage alternatives below.
  enum class Type : uint8_t { NIL, BOOL, INT, REAL, STRING, BYTES, POINT, CELL, ARRAY, DICT };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<int64_t>(i)) {}
  Value(unsigned i) : v_(static_cast<int64_t>(i)) {}
  Value(long i) : v_(static_cast<int64_t>(i)) {}
  Value(long long i) : v_(static_cast<int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s ? s : "")) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Bytes b) : v_(std::move(b)) {}
  Value(Vec2 p) : v_(p) {}
  Value(Cell c) : v_(c) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Dict d) : v_(std::move(d)) {}
  // Any other pointer would silently become a bool.
  template <class T>
  Value(const T*) = delete;

  // Builders: Value::array_of({1, 2.5, "x"}), Value::dict_of({{"k", 1}}).
  // dict_of keeps the first position of a repeated key and its last value.
  static Value array_of(std::initializer_list<Value> items);
  static Value dict_of(std::initializer_list<std::pair<std::string, Value>> items);

  Type type() const { return static_cast<Type>(v_.index()); }
  static const char* type_name(Type t);

  bool is_null() const { return type() == Type::NIL; }
  bool is_bool() const { return type() == Type::BOOL; }
  bool is_int() const { return type() == Type::INT; }
  bool is_real() const { return type() == Type::REAL; }
  bool is_string() const { return type() == Type::STRING; }
  bool is_bytes() const { return type() == Type::BYTES; }
  bool is_point() const { return type() == Type::POINT; }
  bool is_cell() const { return type() == Type::CELL; }
  bool is_array() const { return type() == Type::ARRAY; }
  bool is_dict() const { return type() == Type::DICT; }

  bool as_bool(bool def = false) const;
  int64_t as_int(int64_t def = 0) const;  // a real gives def, not a truncation
  double as_real(double def = 0.0) const;  // an int converts
  std::string as_string(std::string_view def = {}) const;
  Vec2 as_point(Vec2 def = {}) const;
  Cell as_cell(Cell def = {}) const;

  // Const views; a shared empty one when the value holds another type.
  const std::string& string_ref() const;
  const Bytes& bytes() const;
  const Array& array() const;
  const Dict& dict() const;

  // Mutable containers. A value of any other type (null included) is first
  // replaced by an empty container of the asked kind.
  Array& array_mut();
  Dict& dict_mut();

  // Dictionary access (on any other type: reads give defaults, see above).
  const Value& get(std::string_view key) const { return dict().get(key); }
  bool get_bool(std::string_view key, bool def = false) const { return dict().get_bool(key, def); }
  int64_t get_int(std::string_view key, int64_t def = 0) const { return dict().get_int(key, def); }
  double get_real(std::string_view key, double def = 0.0) const { return dict().get_real(key, def); }
  std::string get_string(std::string_view key, std::string_view def = {}) const {
    return dict().get_string(key, def);
  }
  Vec2 get_vec2(std::string_view key, Vec2 def = {}) const { return dict().get_vec2(key, def); }
  Cell get_cell(std::string_view key, Cell def = {}) const { return dict().get_cell(key, def); }
  const Array& get_array(std::string_view key) const { return dict().get_array(key); }
  const Dict& get_dict(std::string_view key) const { return dict().get_dict(key); }
  bool has(std::string_view key) const { return dict().has(key); }
  // Makes this value a dictionary when it is not one (see dict_mut).
  Value& set(std::string key, Value v);
  bool erase(std::string_view key);

  // Array access. push makes this value an array when it is not one.
  Value& push(Value v);
  const Value& at_index(size_t i) const;  // a shared null when out of range

  // Entries of an array or dictionary, 0 for every other type.
  size_t size() const;

  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

  // The value in the save-file text form, on one line.
  std::string to_debug_string() const;

  // A shared null, for references to "nothing".
  static const Value& null_value();

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, Bytes, Vec2, Cell, Array, Dict> v_;
};

}  // namespace ewt
