// The random generator's step and range mapping against an independent xorshift64* written out
// here, the seed's dependence on each of its sources, and the growth of list item arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>

#include "api/driver.h"
#include "base/state.h"
#include "base/trap.h"
#include "eval/builtins.h"
#include "eval/values.h"
#include "memory/heap.h"

namespace {

struct EvalStateTest : testing::Test {
    void SetUp() override {
        heap_fail_countdown = 0; // a refusal armed by an earlier test must not reach this one
        begin_run_state(nullptr, nullptr);
    }
    void TearDown() override {
        end_run_state();
        EXPECT_EQ(heap_live_blocks(), 0);
    }
};

// xorshift64* with shifts 12, 25, 27 and the output multiplier 2685821657736338717.
uint64_t reference_step(uint64_t x) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return x;
}

// Top 53 bits of the scrambled output as a fraction of 2^53, scaled onto low..high.
double reference_in_range(uint64_t output, double low, double high) {
    uint64_t scrambled = output * 2685821657736338717ULL;
    double fraction = static_cast<double>(scrambled >> 11) / 9007199254740992.0;
    double r = std::floor((high - low + 1.0) * fraction) + low;
    return r > high ? high : r;
}

constexpr uint64_t FIXED_STATE = 88172645463325252ULL;

TEST_F(EvalStateTest, RandomStepFollowsXorshift) {
    // The first outputs from the fixed state, computed outside this code base.
    InterpState.random_state = FIXED_STATE;
    EXPECT_EQ(random_step(), 0x32BF949CF29152E7ULL);
    EXPECT_EQ(random_step(), 0xF9CA038D661E09B9ULL);
    EXPECT_EQ(random_step(), 0xA3780FE983C997E4ULL);

    InterpState.random_state = FIXED_STATE;
    uint64_t expected = FIXED_STATE;
    for (int i = 0; i < 500; ++i) {
        expected = reference_step(expected);
        ASSERT_EQ(random_step(), expected) << "step " << i;
        ASSERT_EQ(InterpState.random_state, expected);
        ASSERT_NE(expected, 0u);
    }
    EXPECT_EQ(expected, 0x4C3E0EC3F2F86299ULL);
}

TEST_F(EvalStateTest, RandomInRangeMapsOutputs) {
    struct Case {
        double low, high;
        double at_zero, at_max; // results for outputs 0 and UINT64_MAX
    };
    const Case cases[] = {
        {1, 6, 1, 6},
        {2, 2, 2, 2},
        {-3, 3, -3, 2},
        {0, 1e15, 0, 854401316188683.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(random_in_range(0, c.low, c.high), c.at_zero) << c.low << ".." << c.high;
        EXPECT_EQ(random_in_range(UINT64_MAX, c.low, c.high), c.at_max) << c.low << ".." << c.high;
    }
    EXPECT_EQ(random_in_range(0x32BF949CF29152E7ULL, 1, 6), 6);
    EXPECT_EQ(random_in_range(0xF9CA038D661E09B9ULL, 1, 6), 4);
    EXPECT_EQ(random_in_range(0xA3780FE983C997E4ULL, -3, 3), 1);

    // Over many outputs the mapping agrees with the reference and hits every face of a die.
    bool seen[7] = {};
    uint64_t x = FIXED_STATE;
    for (int i = 0; i < 500; ++i) {
        x = reference_step(x);
        double face = random_in_range(x, 1, 6);
        ASSERT_EQ(face, reference_in_range(x, 1, 6));
        ASSERT_EQ(random_in_range(x, -3, 3), reference_in_range(x, -3, 3));
        ASSERT_EQ(random_in_range(x, 2, 2), 2);
        ASSERT_GE(face, 1);
        ASSERT_LE(face, 6);
        seen[static_cast<int>(face)] = true;
    }
    for (int face = 1; face <= 6; ++face) {
        EXPECT_TRUE(seen[face]) << face;
    }
}

TEST_F(EvalStateTest, RandomSeedChangesWithEveryBitOfEverySource) {
    // Clock ticks, a process id, seconds, processor time and a stack address, as seed_random
    // takes them; runs started together differ in a few low bits of some of them.
    const uint64_t sources[] = {1754000000123456789ULL, 987654321012ULL, 4242, 1754000000, 1234,
                                0x7FFFF7A3C000ULL};
    constexpr int32_t count = static_cast<int32_t>(std::size(sources));
    const uint64_t base = random_seed_from(sources, count);
    EXPECT_EQ(random_seed_from(sources, count), base) << "the same sources give the same seed";
    std::set<uint64_t> seeds = {base};
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t bit = 0; bit < 64; ++bit) {
            uint64_t changed[count];
            std::copy(sources, sources + count, changed);
            changed[i] ^= uint64_t{1} << bit;
            uint64_t seed = random_seed_from(changed, count);
            ASSERT_NE(seed, 0u);
            ASSERT_TRUE(seeds.insert(seed).second) << "source " << i << " bit " << bit;
        }
    }
    // Neighbouring process ids start different sequences: no first die roll decides them all.
    bool faces[7] = {};
    for (uint64_t pid = 1000; pid < 1100; ++pid) {
        uint64_t changed[count];
        std::copy(sources, sources + count, changed);
        changed[2] = pid;
        InterpState.random_state = random_seed_from(changed, count);
        faces[static_cast<int>(random_in_range(random_step(), 1, 6))] = true;
    }
    for (int face = 1; face <= 6; ++face) {
        EXPECT_TRUE(faces[face]) << face;
    }
}

TEST_F(EvalStateTest, ListGrowsByDoublingKeepingItems) {
    List* list = list_new();
    const int32_t capacity_after[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int32_t i = 0; i < 9; ++i) {
        list_append(list, make_number(i));
        ASSERT_EQ(list->count, i + 1);
        EXPECT_EQ(list->capacity, capacity_after[i]) << "after item " << i;
    }
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(list->items[i].type, VAL_NUMBER);
        EXPECT_EQ(list->items[i].number, i);
    }
}

TEST_F(EvalStateTest, ListThatCannotDoubleRaisesOutOfMemory) {
    // A full list of 2^30 items would need 2^31 slots, past a signed 32-bit count; the check
    // comes before the item array is touched, so no real items are needed.
    List list = {nullptr, 1 << 30, 1 << 30};
    try {
        list_append(&list, make_none());
        FAIL() << "no error raised";
    } catch (const Unwind& unwind) {
        EXPECT_EQ(unwind.code, UNWIND_ERROR);
        EXPECT_NE(strstr(InterpState.error_text, "out of memory"), nullptr)
            << InterpState.error_text;
    }
    EXPECT_EQ(list.count, 1 << 30);
}

} // namespace
