/*
 * Checks IdMap, which walks its entries in insertion order and allows inserts and erases during a
 * walk. An erase leaves a tombstone that keeps the value alive until compact() removes it and
 * rebuilds the index. A walk ends at the size the map had when the walk began, so entries added
 * meanwhile appear in the next one.
 */
#include "core/id_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ewt {
namespace {

// Takes the map by const reference, so it also covers iteration over a const map.
std::vector<int64_t> walk(const IdMap<std::string>& m) {
  std::vector<int64_t> out;
  for (auto [id, value] : m) out.push_back(id);
  return out;
}

TEST(IdMap, KeepsInsertionOrderNotIdOrder) {
  IdMap<std::string> m;
  // Ids chosen so that any sorted or hashed order would differ.
  const std::vector<int64_t> ids = {42, 3, 1000000007, -5, 17, 0};
  for (int64_t id : ids) EXPECT_TRUE(m.insert(id, "v" + std::to_string(id)));
  EXPECT_EQ(m.size(), ids.size());
  EXPECT_EQ(m.ids(), ids);
  EXPECT_EQ(walk(m), ids);
  for (auto [id, value] : m) EXPECT_EQ(value, "v" + std::to_string(id));
}

TEST(IdMap, RefusesDuplicateAndFindsByIdOnly) {
  IdMap<std::string> m;
  EXPECT_TRUE(m.insert(2, "castle"));
  // A refused insert must leave the first value in place, not overwrite it.
  EXPECT_FALSE(m.insert(2, "house"));
  ASSERT_NE(m.find(2), nullptr);
  EXPECT_EQ(*m.find(2), "castle");
  EXPECT_EQ(m.size(), 1u);
  EXPECT_EQ(m.find(3), nullptr);
  EXPECT_FALSE(m.contains(3));
  EXPECT_FALSE(m.erase(3));
  const IdMap<std::string>& cm = m;
  ASSERT_NE(cm.find(2), nullptr);
  EXPECT_EQ(*cm.find(2), "castle");
}

TEST(IdMap, WalkChangesValuesInPlace) {
  IdMap<int> m;
  for (int64_t id = 2; id < 6; ++id) m.insert(id, 0);
  // The binding copies the pair that the iterator yields, but value still refers to the stored
  // int, so the assignment reaches the map: id 4 ends up with 40.
  for (auto [id, value] : m) value = static_cast<int>(id * 10);
  EXPECT_EQ(*m.find(4), 40);
}

TEST(IdMap, EraseDuringWalkSkipsAndKeepsValuesAlive) {
  // A unique_ptr cannot be copied, so this also requires that the map moves its values when it
  // stores and compacts them.
  IdMap<std::unique_ptr<std::string>> m;
  for (int64_t id = 1; id <= 6; ++id) m.insert(id, std::make_unique<std::string>(std::to_string(id)));
  std::vector<int64_t> seen;
  for (auto [id, value] : m) {
    seen.push_back(id);
    if (id == 2) {
      // Erase itself and one entry further on: the held value must survive
      // until compact(), and 5 must not be visited.
      EXPECT_TRUE(m.erase(2));
      EXPECT_TRUE(m.erase(5));
      EXPECT_EQ(*value, "2");
    }
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 4, 6}));
  // size() counts live entries only: six inserted less two erased, with the two slots still held
  // as tombstones.
  EXPECT_EQ(m.size(), 4u);
  EXPECT_EQ(m.tombstones(), 2u);
  EXPECT_FALSE(m.contains(5));
  EXPECT_EQ(m.find(2), nullptr);
  m.compact();
  EXPECT_EQ(m.tombstones(), 0u);
  EXPECT_EQ(m.ids(), (std::vector<int64_t>{1, 3, 4, 6}));
  // The index is rebuilt against the new slots.
  ASSERT_NE(m.find(6), nullptr);
  EXPECT_EQ(**m.find(6), "6");
}

TEST(IdMap, InsertDuringWalkIsSeenByTheNextWalk) {
  IdMap<std::string> m;
  m.insert(1, "a");
  m.insert(2, "b");
  std::vector<int64_t> seen;
  for (auto [id, value] : m) {
    seen.push_back(id);
    // Many inserts to force the storage to grow under the held reference.
    if (id == 1) {
      // 300 further entries join the first two, which gives the 302 expected below.
      for (int64_t k = 100; k < 400; ++k) m.insert(k, "new");
      EXPECT_EQ(value, "a");
    }
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(m.size(), 302u);
  EXPECT_EQ(walk(m).size(), 302u);
  // A hand-written loop that re-reads end() also stops at its start size.
  size_t n = 0;
  for (auto it = m.begin(); it != m.end(); ++it) {
    // This makes 303 entries, yet the loop still counts 302, although it calls end() before each
    // step.
    if (n == 0) m.insert(9999, "late");
    ++n;
  }
  EXPECT_EQ(n, 302u);
}

TEST(IdMap, ReinsertAfterEraseGoesToTheEnd) {
  IdMap<std::string> m;
  m.insert(1, "a");
  m.insert(2, "b");
  m.erase(1);
  // The erased slot is not reused: the id gets a new entry at the end, and the order 2, 1 must
  // hold both before and after compact().
  EXPECT_TRUE(m.insert(1, "again"));
  EXPECT_EQ(m.ids(), (std::vector<int64_t>{2, 1}));
  m.compact();
  EXPECT_EQ(m.ids(), (std::vector<int64_t>{2, 1}));
  EXPECT_EQ(*m.find(1), "again");
}

TEST(IdMap, ClearAndEmptyWalks) {
  IdMap<std::string> m;
  EXPECT_TRUE(m.empty());
  EXPECT_TRUE(walk(m).empty());
  m.insert(1, "a");
  m.insert(2, "b");
  m.erase(1);
  m.erase(2);
  // Nothing but tombstones is left here, so the walk has to skip them all without yielding an
  // entry.
  EXPECT_TRUE(walk(m).empty());
  m.insert(3, "c");
  m.clear();
  EXPECT_TRUE(m.empty());
  // The entries 1 and 2 were erased without a compact() call; clear() must drop what they left as
  // well.
  EXPECT_EQ(m.tombstones(), 0u);
  EXPECT_FALSE(m.contains(3));
  EXPECT_TRUE(m.insert(3, "c"));
}

}  // namespace
}  // namespace ewt
