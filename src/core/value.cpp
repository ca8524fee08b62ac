/*
 * Implements the typed readers, container edits and exact equality of Value over its variant.
 * Readers look with get_if and fall back to the caller's default or to a shared empty object, so a
 * wrong type does not throw. Edits go the other way: set and push first turn the value into the
 * container they need. Equality recurses through nested arrays and dictionaries, and the debug
 * text comes from TextCodec.
 */
#include "core/value.h"

#include <cstring>

#include "core/text_codec.h"

namespace ewt {

namespace {

// memcpy reads the bits without breaking the aliasing rules, as a pointer cast would.
uint64_t bits_of(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}

// Plain == would call a NaN unequal to itself and 0.0 equal to -0.0.
bool same_bits(double a, double b) { return bits_of(a) == bits_of(b); }

template <class T>
const T& empty_of() {
  // One object per type that lasts until the program ends, so the const views can return a
  // reference even on a type mismatch.
  static const T empty{};
  return empty;
}

}  // namespace

Value Value::array_of(std::initializer_list<Value> items) { return Value(Array(items)); }

Value Value::dict_of(std::initializer_list<std::pair<std::string, Value>> items) {
  Dict d;
  d.reserve(items.size());
  for (const auto& [k, v] : items) d.set(k, v);
  return Value(std::move(d));
}

const char* Value::type_name(Type t) {
  switch (t) {
    case Type::NIL: return "null";
    case Type::BOOL: return "bool";
    case Type::INT: return "int";
    case Type::REAL: return "real";
    case Type::STRING: return "string";
    case Type::BYTES: return "bytes";
    case Type::POINT: return "point";
    case Type::CELL: return "cell";
    case Type::ARRAY: return "array";
    case Type::DICT: return "dict";
  }
  // Reached only by a number outside the enum that was cast to Type.
  return "unknown";
}

bool Value::as_bool(bool def) const {
  const bool* b = std::get_if<bool>(&v_);
  return b ? *b : def;
}

int64_t Value::as_int(int64_t def) const {
  const int64_t* i = std::get_if<int64_t>(&v_);
  return i ? *i : def;
}

double Value::as_real(double def) const {
  if (const double* d = std::get_if<double>(&v_)) return *d;
  // Integers beyond 2^53 may round: 9007199254740993 reads as 9007199254740992.0.
  if (const int64_t* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
  return def;
}

std::string Value::as_string(std::string_view def) const {
  const std::string* s = std::get_if<std::string>(&v_);
  return s ? *s : std::string(def);
}

Vec2 Value::as_point(Vec2 def) const {
  const Vec2* p = std::get_if<Vec2>(&v_);
  return p ? *p : def;
}

Cell Value::as_cell(Cell def) const {
  const Cell* c = std::get_if<Cell>(&v_);
  return c ? *c : def;
}

const std::string& Value::string_ref() const {
  const std::string* s = std::get_if<std::string>(&v_);
  return s ? *s : empty_of<std::string>();
}

const Bytes& Value::bytes() const {
  const Bytes* b = std::get_if<Bytes>(&v_);
  return b ? *b : empty_of<Bytes>();
}

const Array& Value::array() const {
  const Array* a = std::get_if<Array>(&v_);
  return a ? *a : empty_of<Array>();
}

const Dict& Value::dict() const {
  const Dict* d = std::get_if<Dict>(&v_);
  return d ? *d : empty_of<Dict>();
}

Array& Value::array_mut() {
  // The old content is destroyed here, along with references into it. Afterwards the variant holds
  // an array, so the get_if below cannot be null.
  if (!is_array()) v_ = Array();
  return *std::get_if<Array>(&v_);
}

Dict& Value::dict_mut() {
  if (!is_dict()) v_ = Dict();
  return *std::get_if<Dict>(&v_);
}

Value& Value::set(std::string key, Value v) {
  dict_mut().set(std::move(key), std::move(v));
  return *this;
}

// Does not go through dict_mut, so erasing from a value of another type leaves it unchanged.
bool Value::erase(std::string_view key) {
  Dict* d = std::get_if<Dict>(&v_);
  return d ? d->erase(key) : false;
}

Value& Value::push(Value v) {
  array_mut().push_back(std::move(v));
  return *this;
}

const Value& Value::at_index(size_t i) const {
  const Array& a = array();
  // The index is unsigned, so a -1 passed in becomes a huge number and gives null.
  return i < a.size() ? a[i] : null_value();
}

size_t Value::size() const {
  if (const Array* a = std::get_if<Array>(&v_)) return a->size();
  if (const Dict* d = std::get_if<Dict>(&v_)) return d->size();
  return 0;
}

bool Value::operator==(const Value& o) const {
  // Different types are never equal, so integer 1 differs from real 1.0. This also ensures that
  // the std::get calls below find their type in both values.
  if (v_.index() != o.v_.index()) return false;
  switch (type()) {
    case Type::NIL: return true;
    case Type::BOOL: return std::get<bool>(v_) == std::get<bool>(o.v_);
    case Type::INT: return std::get<int64_t>(v_) == std::get<int64_t>(o.v_);
    case Type::REAL: return same_bits(std::get<double>(v_), std::get<double>(o.v_));
    case Type::STRING: return std::get<std::string>(v_) == std::get<std::string>(o.v_);
    case Type::BYTES: return std::get<Bytes>(v_) == std::get<Bytes>(o.v_);
    case Type::POINT: {
      const Vec2& a = std::get<Vec2>(v_);
      const Vec2& b = std::get<Vec2>(o.v_);
      return same_bits(a.x, b.x) && same_bits(a.y, b.y);
    }
    case Type::CELL: return std::get<Cell>(v_) == std::get<Cell>(o.v_);
    // Compares sizes and then elements with this same operator, so nested reals are compared by
    // bits too.
    case Type::ARRAY: return std::get<Array>(v_) == std::get<Array>(o.v_);
    case Type::DICT: return std::get<Dict>(v_) == std::get<Dict>(o.v_);
  }
  return false;
}

std::string Value::to_debug_string() const { return TextCodec::encode(*this); }

const Value& Value::null_value() {
  static const Value null;
  return null;
}

}  // namespace ewt
