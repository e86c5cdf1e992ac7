// The solver breaks ties by the order in which its maps walk their entries,
// so these tests pin that order down: slot = key mod capacity, linear
// probing with wrap-around, growth re-inserting in old slot order, and
// backward-shift erasing.

#include <gtest/gtest.h>

#include <vector>

#include "toolkit/symbol_map.h"

namespace solver {
namespace {

std::vector<Symbol> keysInOrder(const SymbolMap<int>& map) {
    std::vector<Symbol> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

SymbolMap<int> mapWith(const std::vector<Symbol>& keys) {
    SymbolMap<int> map;
    for (Symbol key : keys) map[key] = static_cast<int>(key & 0xFFFF);
    return map;
}

TEST(SymbolMap, WalksSlotsNotInsertionOrder) {
    // 0x40000001 is a slack symbol with id 1: the kind bits do not count, so
    // its home is slot 1 and plain symbol 1 has to probe on to slot 2; 2
    // then finds slots 2 and 3 taken and lands in 4, after 3.
    SymbolMap<int> map = mapWith({5, 3, 0x40000001, 1, 2});
    EXPECT_EQ(keysInOrder(map), (std::vector<Symbol>{0x40000001, 1, 3, 2, 5}));
    EXPECT_EQ(map.capacity(), 64u);
    for (Symbol key : {5u, 3u, 0x40000001u, 1u, 2u}) EXPECT_TRUE(map.contains(key)) << key;
    EXPECT_FALSE(map.contains(4));
    EXPECT_FALSE(map.contains(0));
}

TEST(SymbolMap, ProbingWrapsPastTheLastSlot) {
    SymbolMap<int> map = mapWith({63, 127, 191});  // all three have home slot 63
    EXPECT_EQ(keysInOrder(map), (std::vector<Symbol>{127, 191, 63}));
    EXPECT_EQ(*map.find(191), 191);
}

TEST(SymbolMap, DoublesBeforeInsertingTheFortyFourthKey) {
    SymbolMap<int> map;
    for (Symbol key = 1; key <= 43; ++key) map[key] = 0;
    EXPECT_EQ(map.capacity(), 64u);  // 43 x 3 = 129 > 128 only now counts
    map[44] = 0;
    EXPECT_EQ(map.capacity(), 128u);
    EXPECT_EQ(map.size(), 44u);
    map[44] = 1;  // an existing key never grows the map
    EXPECT_EQ(map.size(), 44u);
}

TEST(SymbolMap, GrowthReinsertsInOldSlotOrder) {
    // In 64 slots: 63 sits at 63, 127 wraps to 0 and 191 to 1. Walked in slot
    // order, 191 is re-inserted before 63, so in 128 slots it takes their
    // common home 63 and pushes 63 to 64.
    std::vector<Symbol> keys = {63, 127, 191};
    for (Symbol key = 2; key <= 41; ++key) keys.push_back(key);
    SymbolMap<int> map = mapWith(keys);
    ASSERT_EQ(map.capacity(), 64u);
    map[42] = 0;
    ASSERT_EQ(map.capacity(), 128u);

    std::vector<Symbol> expected;
    for (Symbol key = 2; key <= 42; ++key) expected.push_back(key);
    expected.insert(expected.end(), {191, 63, 127});
    EXPECT_EQ(keysInOrder(map), expected);
    for (Symbol key : expected) EXPECT_TRUE(map.contains(key)) << key;
    EXPECT_FALSE(map.contains(255));  // home 127, run wraps to 0 and ends
    EXPECT_TRUE(map.erase(191));
    EXPECT_EQ(*map.find(63), 63);
}

struct EraseCase {
    const char* name;
    std::vector<Symbol> keys;
    Symbol erased;
    std::vector<Symbol> orderAfter;
};

class SymbolMapErase : public testing::TestWithParam<EraseCase> {};

TEST_P(SymbolMapErase, ShiftsTheProbeRunBack) {
    const EraseCase& c = GetParam();
    SymbolMap<int> map = mapWith(c.keys);
    EXPECT_TRUE(map.erase(c.erased));
    EXPECT_FALSE(map.contains(c.erased));
    EXPECT_EQ(keysInOrder(map), c.orderAfter);
    for (Symbol key : c.orderAfter) {
        ASSERT_NE(map.find(key), nullptr) << key;
        EXPECT_EQ(*map.find(key), static_cast<int>(key & 0xFFFF));
    }
    EXPECT_EQ(map.size(), c.orderAfter.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, SymbolMapErase,
                         testing::Values(
                             // 65 and 129 share home 1, 2 was pushed from its home 2 to slot 4:
                             // all three move back one slot.
                             EraseCase{"WholeRunMovesBack", {1, 65, 129, 2}, 1, {65, 129, 2}},
                             // 3 sits in its own home slot 3 and must not move into slot 2.
                             EraseCase{"EntryAtHomeStays", {1, 65, 3}, 1, {65, 3}},
                             // The run wraps: 127 (home 63) moves back to 63, 64 (home 0) to 0.
                             EraseCase{"AcrossTheWrap", {63, 127, 64}, 63, {64, 127}},
                             // Erasing the last entry of a run moves nothing.
                             EraseCase{"EndOfRun", {1, 65, 129}, 129, {1, 65}}),
                         [](const testing::TestParamInfo<EraseCase>& info) { return info.param.name; });

TEST(SymbolMap, ErasingAnAbsentKeyChangesNothing) {
    SymbolMap<int> map = mapWith({1, 65});
    EXPECT_FALSE(map.erase(129));
    EXPECT_FALSE(map.erase(0));
    EXPECT_EQ(keysInOrder(map), (std::vector<Symbol>{1, 65}));
}

TEST(SymbolMap, CopiesWalkInTheOriginalsOrder) {
    SymbolMap<int> original = mapWith({63, 127, 5});
    SymbolMap<int> copy = original;
    EXPECT_EQ(keysInOrder(copy), keysInOrder(original));
    copy.erase(63);
    EXPECT_EQ(keysInOrder(original), (std::vector<Symbol>{127, 5, 63}));

    SymbolMap<int> moved = std::move(copy);
    EXPECT_EQ(keysInOrder(moved), (std::vector<Symbol>{5, 127}));  // 127 moved back to 63
    EXPECT_TRUE(copy.empty());                                     // NOLINT: a moved-from map is empty and usable
    copy[7] = 7;
    EXPECT_EQ(keysInOrder(copy), (std::vector<Symbol>{7}));
}

}  // namespace
}  // namespace solver
