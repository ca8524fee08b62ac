/*
 * Exercises Value, the tagged variant, and Dict, its ordered string-keyed table, through their
 * public calls. A constructor fixes the type tag, and typed readers then give either the stored
 * value or the caller's default, with integer to real as the one conversion. Calls such as set,
 * push, dict_mut and array_mut turn a value of another type into the container they need. Entry
 * order is part of a dictionary's identity: it decides equality as well as iteration, so many
 * tests compare whole key lists.
 */
#include "core/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/value_samples.h"

namespace ewt {
namespace {

using test::real_from_bits;

TEST(Value, ConstructorsPickTheRightType) {
  EXPECT_EQ(Value().type(), Value::Type::NIL);
  EXPECT_EQ(Value(nullptr).type(), Value::Type::NIL);
  EXPECT_EQ(Value(true).type(), Value::Type::BOOL);
  EXPECT_EQ(Value(3).type(), Value::Type::INT);
  // Unsigned, long and 64-bit arguments all share the one INT tag, so callers need no casts to
  // build an integer value.
  EXPECT_EQ(Value(3u).type(), Value::Type::INT);
  EXPECT_EQ(Value(3L).type(), Value::Type::INT);
  EXPECT_EQ(Value(3LL).type(), Value::Type::INT);
  EXPECT_EQ(Value(int64_t{3}).type(), Value::Type::INT);
  EXPECT_EQ(Value(3.0).type(), Value::Type::REAL);
  EXPECT_EQ(Value(3.0f).type(), Value::Type::REAL);
  // A string literal must not decay to bool.
  EXPECT_EQ(Value("wood").type(), Value::Type::STRING);
  // A writable char array decays to char*, which converts to bool by a built-in conversion. That
  // would win over a class conversion to std::string, so this case needs its own check beside the
  // literal.
  char buf[] = "gold";
  EXPECT_EQ(Value(buf).type(), Value::Type::STRING);
  EXPECT_EQ(Value(std::string("x")).type(), Value::Type::STRING);
  EXPECT_EQ(Value(std::string_view("x")).type(), Value::Type::STRING);
  // A null C string becomes an empty STRING and not NIL: had the type been anything else,
  // as_string would have returned the default "d".
  EXPECT_EQ(Value(static_cast<const char*>(nullptr)).as_string("d"), "");
  EXPECT_EQ(Value(Bytes{1}).type(), Value::Type::BYTES);
  EXPECT_EQ(Value(Vec2(1, 2)).type(), Value::Type::POINT);
  EXPECT_EQ(Value(Cell(1, 2)).type(), Value::Type::CELL);
  EXPECT_EQ(Value(Array()).type(), Value::Type::ARRAY);
  EXPECT_EQ(Value(Dict()).type(), Value::Type::DICT);
  EXPECT_EQ(Value(int64_t{-5}).as_int(), -5);
  // 4294967295 does not fit a 32-bit signed int. The unsigned value has to be widened straight to
  // 64 bits; a detour through int would give -1.
  EXPECT_EQ(Value(std::numeric_limits<unsigned>::max()).as_int(), 4294967295);
}

TEST(Value, TypeTestsAreExclusive) {
  // The order here must match both the predicate list below and the numbering of Value::Type,
  // because all three are compared by index.
  const std::vector<Value> one_of_each = {Value(),       Value(false),     Value(1),          Value(1.0),
                                          Value("s"),    Value(Bytes{}),   Value(Vec2(1, 1)), Value(Cell(1, 1)),
                                          Value(Array()), Value(Dict())};
  for (size_t i = 0; i < one_of_each.size(); ++i) {
    const Value& v = one_of_each[i];
    const bool tests[] = {v.is_null(),  v.is_bool(),  v.is_int(),  v.is_real(),  v.is_string(),
                          v.is_bytes(), v.is_point(), v.is_cell(), v.is_array(), v.is_dict()};
    // For the value at index i exactly the i-th predicate may be true, so Value(1) at index 2
    // answers only to is_int and not to is_bool or is_real.
    for (size_t k = 0; k < std::size(tests); ++k) {
      EXPECT_EQ(tests[k], k == i) << Value::type_name(v.type()) << " test " << k;
    }
    // Pins the numeric values of the enum, from NIL at 0 to DICT at 9. Inserting or reordering a
    // type fails here.
    EXPECT_EQ(static_cast<size_t>(v.type()), i);
  }
}

TEST(Value, ScalarReadersKeepTypesApart) {
  // Integers read as reals; nothing else converts.
  EXPECT_EQ(Value(7).as_real(-1.0), 7.0);
  // Reals are never cut down to integers: 7.9 gives the default -1, and so does 7.0, although it
  // is whole.
  EXPECT_EQ(Value(7.9).as_int(-1), -1);
  EXPECT_EQ(Value(7.0).as_int(-1), -1);
  EXPECT_EQ(Value(true).as_int(-1), -1);
  EXPECT_EQ(Value(1).as_bool(false), false);
  EXPECT_EQ(Value("1").as_int(-1), -1);
  EXPECT_EQ(Value(5).as_string("def"), "def");
  EXPECT_EQ(Value(Cell(1, 2)).as_point(Vec2(-1, -1)), Vec2(-1, -1));
  EXPECT_EQ(Value(Vec2(1, 2)).as_cell(Cell(-1, -1)), Cell(-1, -1));
  EXPECT_EQ(Value(Vec2(1, 2)).as_point(), Vec2(1, 2));
  EXPECT_EQ(Value(Cell(1, 2)).as_cell(), Cell(1, 2));
  EXPECT_EQ(Value("abc").string_ref(), "abc");
  // string_ref, bytes, array and dict take no default, so a wrong type reads as an empty one.
  EXPECT_EQ(Value(3).string_ref(), "");
  EXPECT_TRUE(Value(3).bytes().empty());
  EXPECT_TRUE(Value("x").array().empty());
  EXPECT_TRUE(Value(Array()).dict().empty());
}

// Each row: a key, the getter to call, and whether the stored value has the
// getter's type. Missing keys and wrong types must give the default alike.
TEST(Value, DictGettersTreatMissingAndWrongTypeAlike) {
  Value d = Value::dict_of({{"flag", true},
                            {"count", 12},
                            {"speed", 2.5},
                            {"name", "Blue Team"},
                            {"pos", Vec2(10.5, -3)},
                            {"cell", Cell(4, 5)},
                            {"ids", Value::array_of({1, 2})},
                            {"res", Value::dict_of({{"wood", 5}})},
                            {"nothing", Value()}});
  const std::vector<std::string> keys = {"flag", "count", "speed", "name", "pos",
                                         "cell", "ids",   "res",   "nothing", "absent"};
  for (const std::string& k : keys) {
    SCOPED_TRACE(k);
    EXPECT_EQ(d.get_bool(k, false), k == "flag");
    EXPECT_EQ(d.get_int(k, -9), k == "count" ? 12 : -9);
    // The one row where two getters hit: "count" holds INT 12 and also reads as 12.0. The reverse
    // does not hold, so get_int("speed") stays at -9.
    const double want_real = k == "speed" ? 2.5 : k == "count" ? 12.0 : -9.5;
    EXPECT_EQ(d.get_real(k, -9.5), want_real);
    EXPECT_EQ(d.get_string(k, "?"), k == "name" ? "Blue Team" : "?");
    EXPECT_EQ(d.get_vec2(k, Vec2(-1, -1)), k == "pos" ? Vec2(10.5, -3) : Vec2(-1, -1));
    EXPECT_EQ(d.get_cell(k, Cell(-1, -1)), k == "cell" ? Cell(4, 5) : Cell(-1, -1));
    EXPECT_EQ(d.get_array(k).size(), k == "ids" ? 2u : 0u);
    // A miss in get_dict yields an empty dictionary, which lets lookups be chained without a
    // check: "count" leads to an empty one and then to the default 0.
    EXPECT_EQ(d.get_dict(k).get_int("wood", 0), k == "res" ? 5 : 0);
    // "nothing" is stored with a NIL value, so has() is true while get() is null. Only has() can
    // tell it from a missing key.
    EXPECT_EQ(d.has(k), k != "absent");
    EXPECT_EQ(d.get(k).is_null(), k == "nothing" || k == "absent");
  }
  // Getters on a value that is not a dictionary give defaults too.
  Value not_dict = Value::array_of({1, 2});
  EXPECT_EQ(not_dict.get_int("count", 3), 3);
  EXPECT_FALSE(not_dict.has("count"));
  EXPECT_TRUE(not_dict.get("count").is_null());
}

TEST(Value, DictKeepsInsertionOrderAndOverwritesInPlace) {
  Value d;
  // The first set turns the NIL value into a dictionary, and each call returns the value so that
  // they chain.
  d.set("wood", 1).set("gold", 2).set("food", 3).set("water", 4);
  d.set("gold", 20.5);  // overwrite keeps the position and takes the new type
  std::vector<std::string> order;
  for (const Dict::Entry& e : d.dict().entries()) order.push_back(e.first);
  EXPECT_EQ(order, (std::vector<std::string>{"wood", "gold", "food", "water"}));
  EXPECT_EQ(d.get_real("gold", 0), 20.5);
  EXPECT_EQ(d.get_int("gold", -1), -1);
  EXPECT_EQ(d.size(), 4u);

  EXPECT_TRUE(d.erase("wood"));
  EXPECT_FALSE(d.erase("wood"));
  // An erased key loses its place: set again, "wood" goes behind "water" instead of back to the
  // front.
  d.set("wood", 9);
  order.clear();
  for (const Dict::Entry& e : d.dict().entries()) order.push_back(e.first);
  EXPECT_EQ(order, (std::vector<std::string>{"gold", "food", "water", "wood"}));

  // slot() adds at the end only when missing.
  Dict& m = d.dict_mut();
  // The order is now gold, food, water, wood. "food" exists, so slot() hands back its entry at
  // index 1, while "honour" below is new and lands at index 4 as an empty value that set() turns
  // into a dictionary.
  m.slot("food") = Value(30);
  m.slot("honour").set("level", 1);
  EXPECT_EQ(m.key_at(1), "food");
  EXPECT_EQ(m.get_int("food"), 30);
  EXPECT_EQ(m.key_at(4), "honour");
  EXPECT_EQ(d.get_dict("honour").get_int("level"), 1);
}

TEST(Value, DictOfKeepsFirstPlaceOfARepeatedKey) {
  // The third pair hits an existing key, so the result is a = 3 at index 0 and b = 2 at index 1.
  Value d = Value::dict_of({{"a", 1}, {"b", 2}, {"a", 3}});
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d.dict().key_at(0), "a");
  EXPECT_EQ(d.get_int("a"), 3);
}

TEST(Value, FromEntriesRefusesDuplicates) {
  for (size_t n : {3u, 40u}) {  // both the pairwise and the sorted check
    std::vector<Dict::Entry> entries;
    for (size_t i = 0; i < n; ++i) entries.emplace_back("k" + std::to_string(i), Value(static_cast<int>(i)));
    // from_entries is given its vector by move, so a copy goes into the good run and the original
    // is kept for the refused one.
    std::vector<Dict::Entry> copy = entries;
    Dict ok;
    std::string dup;
    ASSERT_TRUE(Dict::from_entries(std::move(copy), ok, dup));
    EXPECT_EQ(ok.size(), n);
    EXPECT_EQ(ok.key_at(n - 1), "k" + std::to_string(n - 1));

    // The repeat sits at the end, far from the first "k1" at index 1, so a check of neighbours
    // alone in the given order would miss it.
    entries.emplace_back("k1", Value(0));
    Dict bad;
    // The target is filled beforehand to show that a refusal leaves it as it was: it still has one
    // entry afterwards.
    bad.set("kept", 1);
    EXPECT_FALSE(Dict::from_entries(std::move(entries), bad, dup));
    EXPECT_EQ(dup, "k1");
    EXPECT_EQ(bad.size(), 1u);
  }
}

TEST(Value, MutableContainersReplaceOtherTypes) {
  Value v;
  v.push(1).push("two");
  EXPECT_TRUE(v.is_array());
  EXPECT_EQ(v.size(), 2u);
  EXPECT_EQ(v.at_index(1).as_string(), "two");
  EXPECT_TRUE(v.at_index(2).is_null());
  // The largest size_t: a bounds check that adds one to the index would wrap to 0 and let it
  // through.
  EXPECT_TRUE(v.at_index(static_cast<size_t>(-1)).is_null());
  EXPECT_TRUE(Value(5).at_index(0).is_null());

  Value n;
  n.dict_mut().set("a", 1);
  EXPECT_TRUE(n.is_dict());
  Value s("text");
  s.array_mut().push_back(Value(1));
  EXPECT_TRUE(s.is_array());
  EXPECT_EQ(s.size(), 1u);
  Value i(3);
  i.set("k", 1);
  EXPECT_EQ(i.get_int("k"), 1);
  EXPECT_EQ(Value(3).size(), 0u);
  // size() counts container elements, so a string of three characters still gives 0.
  EXPECT_EQ(Value("abc").size(), 0u);
}

TEST(Value, EqualityIsDeepAndBitExact) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Built-in comparison says a NaN differs from itself. Comparing bits makes it equal here, but
  // tells apart NaNs with different payloads and 0.0 from -0.0.
  EXPECT_EQ(Value(nan), Value(nan));
  EXPECT_NE(Value(nan), Value(real_from_bits(0x7ff8000000000001ull)));
  EXPECT_NE(Value(0.0), Value(-0.0));
  EXPECT_NE(Value(Vec2(0.0, 1)), Value(Vec2(-0.0, 1)));
  EXPECT_EQ(Value(Vec2(nan, 1)), Value(Vec2(nan, 1)));
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(Vec2(1, 2)), Value(Cell(1, 2)));
  EXPECT_NE(Value(""), Value());
  EXPECT_NE(Value(Bytes{}), Value(""));
  EXPECT_NE(Value(Array()), Value(Dict()));
  EXPECT_EQ(test::save_like_record(5), test::save_like_record(5));
  EXPECT_NE(test::save_like_record(5), test::save_like_record(6));
  // Same entries in another order are a different record.
  EXPECT_NE(Value::dict_of({{"a", 1}, {"b", 2}}), Value::dict_of({{"b", 2}, {"a", 1}}));
  Value deep = test::nested(11);  // an array outside, a dict inside it
  Value changed = deep;
  EXPECT_EQ(deep, changed);
  // The edit goes into the innermost reach of a copy. If copies shared their contents visibly,
  // both would change and still compare equal.
  changed.array_mut()[0].dict_mut().set("extra", 1);
  EXPECT_NE(deep, changed);
}

TEST(Value, DebugStringIsTheTextForm) {
  Value v = Value::dict_of({{"k", 1}, {"p", Vec2(1, 2)}});
  // Reals keep a decimal point, so 1.0 in the point cannot be mistaken for the integer 1.
  EXPECT_EQ(v.to_debug_string(), "{\"k\": 1, \"p\": point(1.0, 2.0)}");
}

}  // namespace
}  // namespace ewt
