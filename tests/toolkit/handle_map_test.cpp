// The application's hash table against std::unordered_map: inserts, finds
// and erases in a long random sequence over few slots, so runs wrap around
// the end of the table and erasing has to move entries back.

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

#include "toolkit/handle_map.h"

namespace {

using toolkit::HandleMap;

TEST(HandleMap, AgreesWithAStandardMapThroughInsertsAndErases) {
    HandleMap<unsigned, int> table(8);
    std::unordered_map<unsigned, int> expected;
    std::mt19937 random(12345);
    for (int step = 0; step < 20000; ++step) {
        // Few distinct keys keep the table crowded; some steps grow it.
        const unsigned key = random() % (step < 10000 ? 24 : 200);
        switch (random() % 3) {
        case 0:
            table[key] = step;
            expected[key] = step;
            break;
        case 1:
            EXPECT_EQ(table.erase(key), expected.erase(key) == 1);
            break;
        default:
            break;
        }
        ASSERT_EQ(table.size(), expected.size());
        for (unsigned probe = 0; probe < 24; ++probe) {
            const int* found = table.find(probe);
            const auto it = expected.find(probe);
            ASSERT_EQ(found != nullptr, it != expected.end()) << "key " << probe << " at step " << step;
            if (found != nullptr) {
                ASSERT_EQ(*found, it->second);
            }
        }
    }
    EXPECT_EQ(table.keys().size(), expected.size());
}

TEST(HandleMap, PointerKeysAndMissingKeys) {
    int a = 0;
    int b = 0;
    HandleMap<int*, int> table;
    EXPECT_TRUE(table.empty());
    table[&a] = 1;
    EXPECT_TRUE(table.contains(&a));
    EXPECT_FALSE(table.contains(&b));
    EXPECT_FALSE(table.erase(&b));
    EXPECT_EQ(table.at(&a), 1);
    EXPECT_THROW(table.at(&b), std::out_of_range);
    EXPECT_TRUE(table.erase(&a));
    EXPECT_TRUE(table.empty());
}

}  // namespace
