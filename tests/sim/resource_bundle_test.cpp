/*
 * Checks the arithmetic and the ordering of a bundle of named amounts. Bundles are built from key
 * and amount pairs, changed with set, add and pay, and compared as a whole, where key order
 * counts. Paying must agree with covers: either the full cost is taken or the stock is left
 * exactly as it was. Reading a key the bundle does not hold gives 0.
 */
#include "sim/resource_bundle.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace ewt {
namespace {

TEST(ResourceBundle, KeepsKeyOrderAsWritten) {
  ResourceBundle b{{"food", 40}, {"wood", 15}, {"water", 10}};
  EXPECT_EQ(b.keys(), (std::vector<std::string>{"food", "wood", "water"}));
  b.set("wood", 3);  // an existing key keeps its place
  b.set("gold", 7);  // a new one goes last
  b.add("food", -5);
  b.add("horse", 2);
  EXPECT_EQ(b.keys(), (std::vector<std::string>{"food", "wood", "water", "gold", "horse"}));
  EXPECT_EQ(b.get("food"), 35);
  EXPECT_EQ(b.get("wood"), 3);
  EXPECT_EQ(b.get("gold"), 7);
  EXPECT_EQ(b.get("stone"), 0);
  EXPECT_TRUE(b.has("horse"));
  EXPECT_FALSE(b.has("stone"));
  EXPECT_FALSE(b.empty());
  EXPECT_TRUE(ResourceBundle{}.empty());
  // Order is part of equality: the same amounts in another order differ.
  EXPECT_NE((ResourceBundle{{"wood", 1}, {"gold", 1}}), (ResourceBundle{{"gold", 1}, {"wood", 1}}));
}

TEST(ResourceBundle, AddSaturatesInsteadOfWrapping) {
  // One below the top, so adding 10 would overflow a signed 64-bit integer, which is undefined in
  // C++. The sum must stop at the limit; the wood lines do the same at the bottom.
  ResourceBundle b{{"gold", std::numeric_limits<int64_t>::max() - 1}};
  b.add("gold", 10);
  EXPECT_EQ(b.get("gold"), std::numeric_limits<int64_t>::max());
  b.set("wood", std::numeric_limits<int64_t>::min() + 1);
  b.add("wood", -10);
  EXPECT_EQ(b.get("wood"), std::numeric_limits<int64_t>::min());
}

TEST(ResourceBundle, CoversAndPayAllOrNothing) {
  struct Case {
    const char* what;
    ResourceBundle stock;
    ResourceBundle cost;
    bool covered;
  };
  // The "last key short" row catches a pay that deducts while it checks: food 40 and wood 15 would
  // be gone before water 9 fails against 10. A cost of -100 is refused although 5 is more than
  // -100, since paying it would add wood.
  const Case cases[] = {
      {"exact amounts", {{"wood", 10}, {"food", 30}, {"water", 10}}, {{"food", 30}, {"wood", 10}, {"water", 10}}, true},
      {"plenty", {{"wood", 500}, {"gold", 500}}, {{"wood", 160}, {"gold", 60}}, true},
      {"one key short", {{"wood", 500}, {"gold", 59}}, {{"wood", 160}, {"gold", 60}}, false},
      {"last key short", {{"food", 40}, {"wood", 15}, {"water", 9}}, {{"food", 40}, {"wood", 15}, {"water", 10}}, false},
      {"key missing in stock", {{"wood", 500}}, {{"wood", 10}, {"gold", 1}}, false},
      {"missing key, zero cost", {{"wood", 5}}, {{"wood", 5}, {"gold", 0}}, true},
      {"nothing costs nothing", {}, {}, true},
      {"empty stock, real cost", {}, {{"wood", 1}}, false},
      {"negative cost refused", {{"wood", 5}}, {{"wood", -100}}, false},
      {"stock in debt", {{"wood", -5}}, {{"wood", 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.stock.covers(c.cost), c.covered);
    // pay changes the bundle, so it works on a copy and c.stock stays as the amount before.
    ResourceBundle stock = c.stock;
    EXPECT_EQ(stock.pay(c.cost), c.covered);
    if (!c.covered) {
      EXPECT_EQ(stock, c.stock);  // nothing taken
      continue;
    }
    for (const auto& e : c.cost.entries()) EXPECT_EQ(stock.get(e.key), c.stock.get(e.key) - e.amount) << e.key;
    for (const auto& e : c.stock.entries()) {
      if (!c.cost.has(e.key)) {
        EXPECT_EQ(stock.get(e.key), e.amount) << e.key;
      }
    }
  }
}

TEST(ResourceBundle, ResourceNames) {
  EXPECT_EQ(ResourceBundle::RESOURCES.size(), 4u);
  EXPECT_STREQ(ResourceBundle::RESOURCES[0], "wood");
  EXPECT_STREQ(ResourceBundle::RESOURCES[1], "gold");
  EXPECT_STREQ(ResourceBundle::RESOURCES[2], "food");
  EXPECT_STREQ(ResourceBundle::RESOURCES[3], "water");
}

}  // namespace
}  // namespace ewt
