/*
 * Checks a growable array of pointers whose count and capacity are 16-bit: how it grows, edits,
 * copies and moves, and who deletes the elements. Elements report their destruction to a counter
 * in the fixture, so a test can tell a deleted element from one merely taken out. Tests that need
 * to count blocks or make growth fail declare a heap of their own, and declare it before the array
 * so that the array is gone before the heap is.
 */
#include "toolkit/runtime/PtrArray.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/toolkit/runtime/RuntimeTestHelpers.h"

namespace quillet {
namespace {

using testing::FailingHeap;

// Element that counts its destructions in a caller's counter.
struct Element : HeapObject {
  Element(int v, int* deaths) : value(v), deaths(deaths) {}
  ~Element() { ++*deaths; }
  int value;
  // Points to a counter owned by the caller, which has to outlive the element.
  int* deaths;
};

class PtrArrayTest : public ::testing::Test {
 protected:
  // The caller owns the result until an owning array takes it.
  Element* Make(int value) { return new Element(value, &deaths); }
  std::vector<int> Values(const PtrArray<Element>& array) {
    std::vector<int> values;
    for (uint16_t i = 0; i < array.Count(); ++i) values.push_back(array.Item(i)->value);
    return values;
  }
  int deaths = 0;
};

TEST_F(PtrArrayTest, GrowsByTenSlots) {
  struct Case {
    uint16_t initial;
    int adds;
    uint16_t capacity;
  };
  // Full arrays grow by ten from whatever they have: the eleventh add turns 10 into 20, and the
  // fourth add after an initial 3 gives 13. With no adds nothing is reserved.
  const Case cases[] = {
      {0, 1, 10}, {0, 10, 10}, {0, 11, 20}, {0, 21, 30}, {3, 3, 3}, {3, 4, 13}, {0, 0, 0},
  };
  // One address is added repeatedly, which shows that duplicates are accepted. The array must not
  // own it, as it lives on the stack.
  int dummy = 0;
  for (const auto& c : cases) {
    PtrArray<int> array(false, c.initial);
    for (int i = 0; i < c.adds; ++i) ASSERT_EQ(array.Add(&dummy), &dummy);
    EXPECT_EQ(array.Count(), c.adds);
    EXPECT_EQ(array.Capacity(), c.capacity) << c.initial << " + " << c.adds;
  }
}

TEST_F(PtrArrayTest, AddInsertAndLookUp) {
  PtrArray<Element> array(true);
  Element* b = array.Add(Make(2));
  // The contents go from 2 to 1,2 and then 1,2,4, since an index equal to the count appends. The
  // next insert at 2 pushes the 4 back, and 500 lies past the end, so 5 is appended.
  array.InsertAt(0, Make(1));
  array.InsertAt(2, Make(4));
  array.InsertAt(2, Make(3));
  array.InsertAt(500, Make(5));
  EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(array.Add(nullptr), nullptr);
  EXPECT_EQ(array.InsertAt(0, nullptr), nullptr);
  EXPECT_EQ(array.Count(), 5);
  EXPECT_EQ(array.IndexOf(b), 1);
  EXPECT_EQ(array[1], b);
  EXPECT_EQ(array.Item(5), nullptr);
  // Lives on the stack, so Remove on this owning array must not delete an element it does not
  // find.
  Element stranger(0, &deaths);
  EXPECT_EQ(array.IndexOf(&stranger), -1);
  EXPECT_EQ(array.Remove(&stranger), nullptr);
  EXPECT_EQ(array.Detach(&stranger), nullptr);
}

TEST_F(PtrArrayTest, OwnershipDecidesWhoDeletes) {
  {
    PtrArray<Element> owning(true);
    Element* a = owning.Add(Make(1));
    Element* b = owning.Add(Make(2));
    Element* c = owning.Add(Make(3));
    owning.Add(Make(4));

    EXPECT_EQ(owning.RemoveAt(0), a);  // never deletes
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(owning.RemoveAt(9), nullptr);
    EXPECT_EQ(owning.Detach(b), b);  // never deletes
    EXPECT_EQ(deaths, 0);
    // Null from Remove has two meanings: the element was deleted, as here, or it was not in the
    // array.
    EXPECT_EQ(owning.Remove(c), nullptr);  // owning: deleted
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(Values(owning), (std::vector<int>{4}));
    // Both left the array undeleted, so they belong to the test again. The counter is then reset
    // to see just what the destructor deletes.
    delete a;
    delete b;
    deaths = 0;
  }
  EXPECT_EQ(deaths, 1);  // the destructor deleted the last one

  deaths = 0;
  PtrArray<Element> borrowing(false);
  Element* x = borrowing.Add(Make(1));
  EXPECT_EQ(borrowing.Remove(x), x);
  EXPECT_EQ(deaths, 0);
  borrowing.Add(x);
  borrowing.Clear();
  EXPECT_EQ(deaths, 0);
  delete x;

  deaths = 0;
  PtrArray<Element> cleared(true);
  for (int i = 0; i < 12; ++i) cleared.Add(Make(i));
  cleared.Clear();
  EXPECT_EQ(deaths, 12);
  EXPECT_EQ(cleared.Count(), 0);
  // Twelve adds took the capacity to 20, and Clear deletes the elements but keeps the slots.
  EXPECT_EQ(cleared.Capacity(), 20);
}

TEST_F(PtrArrayTest, SetCapacityBelowCountDropsWithoutDeleting) {
  std::vector<Element*> made;
  {
    PtrArray<Element> array(true);
    for (int i = 0; i < 5; ++i) made.push_back(array.Add(Make(i)));
    // The three elements beyond the new capacity are dropped undeleted even by an owning array;
    // without the pointers saved in made they would leak.
    ASSERT_TRUE(array.SetCapacity(2));
    EXPECT_EQ(array.Count(), 2);
    EXPECT_EQ(array.Capacity(), 2);
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 1}));
    ASSERT_TRUE(array.SetCapacity(0));
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Items(), nullptr);
    array.Add(made[0]);  // grows again from nothing
    EXPECT_EQ(array.Capacity(), 10);
  }
  EXPECT_EQ(deaths, 1);
  // Starts at 1 because element 0 went back into the array, whose destructor has already deleted
  // it.
  for (int i = 1; i < 5; ++i) delete made[i];
}

TEST_F(PtrArrayTest, CompactAddAllCopyAndSort) {
  PtrArray<Element> first(true);
  for (int v : {5, 3, 9}) first.Add(Make(v));
  ASSERT_TRUE(first.Compact());
  EXPECT_EQ(first.Capacity(), 3);

  // Holds the same pointers as first, so it must not own them, or they would be deleted twice.
  PtrArray<Element> second(false, 2);
  second.Add(first.Item(0));
  second.Add(first.Item(1));
  ASSERT_TRUE(second.AddAll(first));
  // 2 + 3 = 5; a step of ten slots would have given 12.
  EXPECT_EQ(second.Capacity(), 5);  // exactly the sum
  EXPECT_EQ(Values(second), (std::vector<int>{5, 3, 5, 3, 9}));

  PtrArray<Element> copy(first);
  // Copying shares the pointers but not the ownership, so each element still has a single owner.
  EXPECT_FALSE(copy.Owns());
  EXPECT_EQ(copy.Capacity(), 3);
  EXPECT_EQ(copy.Item(2), first.Item(2));

  first.Sort([](const Element* a, const Element* b) { return a->value - b->value; });
  EXPECT_EQ(Values(first), (std::vector<int>{3, 5, 9}));
  EXPECT_EQ(deaths, 0);
}

TEST_F(PtrArrayTest, MoveKeepsOwnership) {
  PtrArray<Element> source(true);
  source.Add(Make(1));
  PtrArray<Element> target(std::move(source));
  EXPECT_EQ(source.Count(), 0);
  EXPECT_TRUE(target.Owns());
  PtrArray<Element> other(false);
  other = std::move(target);
  // Move assignment also replaces the ownership flag: other was created as borrowing and now
  // deletes the element.
  EXPECT_TRUE(other.Owns());
  EXPECT_EQ(other.Count(), 1);
  other.Clear();
  EXPECT_EQ(deaths, 1);
}

TEST_F(PtrArrayTest, PlainBlocksAreReleasedThroughTheHeap) {
  Heap heap;
  {
    PtrArray<char> blocks(true);
    // These are raw heap blocks and not objects derived from HeapObject, so the owning array has
    // to give them back to the heap.
    for (int i = 0; i < 3; ++i) blocks.Add(static_cast<char*>(HeapAllocate(16)));
    EXPECT_EQ(heap.LiveBlocks(), 4u);  // three blocks and the slot buffer
    blocks.Remove(blocks.Item(1));
    EXPECT_EQ(heap.LiveBlocks(), 3u);
  }
  EXPECT_EQ(heap.LiveBlocks(), 0u);
}

TEST_F(PtrArrayTest, FailedGrowthRefusesTheElement) {
  FailingHeap heap;
  PtrArray<int> array;
  int values[11] = {};
  // Fills the first ten slots exactly, so the next add needs memory.
  for (int i = 0; i < 10; ++i) array.Add(&values[i]);
  heap.failing = true;
  EXPECT_EQ(array.Add(&values[10]), nullptr);
  EXPECT_EQ(array.InsertAt(0, &values[10]), nullptr);
  EXPECT_FALSE(array.SetCapacity(30));
  EXPECT_FALSE(array.AddAll(array));
  EXPECT_EQ(array.Count(), 10);
  EXPECT_EQ(array.Capacity(), 10);
  EXPECT_EQ(array.Item(9), &values[9]);
  heap.failing = false;
}

TEST_F(PtrArrayTest, CountStopsAtSixteenBits) {
  PtrArray<int> array(false, 0xFFFF);
  int value = 0;
  for (uint32_t i = 0; i < 0xFFFF; ++i) ASSERT_NE(array.Add(&value), nullptr);
  EXPECT_EQ(array.Add(&value), nullptr);
  EXPECT_EQ(array.Count(), 0xFFFF);
  EXPECT_FALSE(array.AddAll(array));

  // 0xFFF9 is 65529, and ten more would be 65539, beyond the 16-bit limit of 65535. The growth is
  // shortened to six slots instead of being refused.
  PtrArray<int> nearly(false, 0xFFF9);
  for (uint32_t i = 0; i < 0xFFF9; ++i) nearly.Add(&value);
  ASSERT_NE(nearly.Add(&value), nullptr);  // growth is cut at the largest capacity
  EXPECT_EQ(nearly.Capacity(), 0xFFFF);
}

}  // namespace
}  // namespace quillet
