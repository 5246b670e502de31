// The arena's chunk rules, interning by address, the text buffer's growth, and the heap's budget:
// how it follows from the bounds of the memory, and that the funnel keeps within it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "api/driver.h"
#include "base/state.h"
#include "base/trap.h"
#include "eval/builtins.h"
#include "front/keywords.h"
#include "memory/arena.h"
#include "memory/heap.h"
#include "memory/names.h"
#include "memory/text_buffer.h"

namespace {

struct MemoryTest : testing::Test {
    void SetUp() override { begin_run_state(nullptr, nullptr); }
    void TearDown() override {
        heap_budget = NO_MEMORY_BOUND;
        end_run_state();
        EXPECT_EQ(heap_live_blocks(), 0);
        EXPECT_EQ(heap_held_bytes(), 0u);
    }
};

// Runs grow and returns true when it raised "out of memory".
template <typename F> bool raises_out_of_memory(F grow) {
    try {
        grow();
    } catch (const Unwind& unwind) {
        EXPECT_EQ(unwind.code, UNWIND_ERROR);
        EXPECT_NE(std::strstr(InterpState.error_text, "out of memory"), nullptr);
        return true;
    }
    return false;
}

constexpr uint64_t MIB = uint64_t{1} << 20;
constexpr uint64_t GIB = uint64_t{1} << 30;
constexpr uint64_t NONE = NO_MEMORY_BOUND;

TEST(HeapBudget, FollowsTheLeastBound) {
    struct Case {
        MemoryBounds bounds; // physical, container, address space left
        uint64_t budget;
    } cases[] = {
        {{NONE, NONE, NONE}, NONE},
        // Half of the physical memory, of a container's limit, whichever is less.
        {{16 * GIB, NONE, NONE}, 8 * GIB},
        {{16 * GIB, 512 * MIB, NONE}, 256 * MIB},
        {{1 * GIB, 4 * GIB, NONE}, 512 * MIB},
        {{NONE, 3, NONE}, 1},
        // Seven eighths of the address space left, when that is less.
        {{16 * GIB, NONE, 64 * MIB}, 56 * MIB},
        {{16 * GIB, 100 * MIB, 64 * MIB}, 50 * MIB},
        {{16 * GIB, 128 * MIB, 64 * MIB}, 56 * MIB},
        {{NONE, NONE, 8}, 7},
        {{NONE, NONE, 0}, 0},
        // Bounds near the top of the range neither overflow nor turn into "no bound".
        {{NONE - 1, NONE, NONE}, (NONE - 1) / 2},
        {{NONE, NONE, NONE - 1}, (NONE - 1) / 8 * 7 + 5}, // 2^64 - 2 is 6 mod 8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(heap_budget_for(&c.bounds), c.budget)
            << c.bounds.physical << " " << c.bounds.container << " " << c.bounds.address_left;
    }
}

TEST_F(MemoryTest, FunnelKeepsWithinTheBudget) {
    // Arena chunks: taken until the next one would pass the budget, which is then never passed.
    heap_budget = heap_held_bytes() + 20 * ARENA_CHUNK_SIZE;
    EXPECT_TRUE(raises_out_of_memory([] {
        for (int i = 0; i < 100; i++) {
            arena_alloc(ARENA_CHUNK_SIZE / 2);
        }
    }));
    EXPECT_LE(heap_held_bytes(), heap_budget);
    EXPECT_GT(heap_held_bytes() + 2 * ARENA_CHUNK_SIZE, heap_budget) << "refused too early";

    // A growing block counts with its old copy: a buffer of 300 KiB in a block of 512 KiB that
    // takes 300 KiB more needs a block of 1 MiB, and while it moves both blocks are held, so the
    // whole 1 MiB must fit beside what is held, although afterwards only 512 KiB more is.
    heap_budget = NO_MEMORY_BOUND;
    end_run_state();
    begin_run_state(nullptr, nullptr);
    TextBuffer buffer = {};
    std::string piece(300 * 1024, 'x');
    text_append(&buffer, piece.data(), piece.size()); // a block of 512 KiB
    ASSERT_EQ(buffer.capacity, 512u * 1024);
    heap_budget = heap_held_bytes() + 1024 * 1024 - 1;
    EXPECT_TRUE(raises_out_of_memory([&] { text_append(&buffer, piece.data(), piece.size()); }));
    EXPECT_EQ(buffer.length, piece.size()) << "the contents are kept";
    EXPECT_EQ(buffer.capacity, 512u * 1024);
    heap_budget = heap_held_bytes() + 1024 * 1024;
    EXPECT_FALSE(raises_out_of_memory([&] { text_append(&buffer, piece.data(), piece.size()); }));
    EXPECT_EQ(buffer.capacity, 1024u * 1024);
    EXPECT_LE(heap_held_bytes(), heap_budget);
    text_buffer_release(&buffer);

    // A request larger than any budget, or than the system can be asked for, is refused.
    heap_budget = NO_MEMORY_BOUND;
    EXPECT_EQ(heap_resize(nullptr, UINT64_MAX - 8), nullptr);
    uint64_t held = heap_held_bytes();
    void* block = heap_resize(nullptr, 100);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(heap_held_bytes(), held + 100);
    block = heap_resize(block, 40);
    EXPECT_EQ(heap_held_bytes(), held + 40);
    heap_free(block);
    EXPECT_EQ(heap_held_bytes(), held);
}

TEST_F(MemoryTest, ArenaChunkRules) {
    // Use up the chunk that the run's names started, so the next request opens a fresh one.
    arena_alloc(InterpState.arena.remaining);
    arena_alloc(8);
    void* first_chunk = InterpState.arena.chunks;
    EXPECT_EQ(InterpState.arena.remaining, ARENA_CHUNK_SIZE - 8);

    // An allocation that fits exactly leaves nothing and starts no chunk.
    arena_alloc(InterpState.arena.remaining);
    EXPECT_EQ(InterpState.arena.remaining, 0u);
    EXPECT_EQ(InterpState.arena.chunks, first_chunk);

    // A large request gets a chunk of its own size; the next small one a fresh ordinary chunk.
    arena_alloc(8);
    void* second_chunk = InterpState.arena.chunks;
    EXPECT_NE(second_chunk, first_chunk);
    char* big = static_cast<char*>(arena_alloc(ARENA_CHUNK_SIZE + 64));
    EXPECT_EQ(InterpState.arena.remaining, 0u);
    EXPECT_NE(InterpState.arena.chunks, second_chunk);
    arena_alloc(8);
    EXPECT_EQ(InterpState.arena.remaining, ARENA_CHUNK_SIZE - 8);

    // Every allocation reads as zeros, and arena_copy terminates its copy.
    for (uint64_t i = 0; i < ARENA_CHUNK_SIZE + 64; i++) {
        ASSERT_EQ(big[i], 0);
    }
    char* copy = arena_copy("abcdef", 3);
    EXPECT_STREQ(copy, "abc");
}

TEST_F(MemoryTest, InterningIsByAddress) {
    Name abc = intern_name("abc", 3);
    EXPECT_EQ(intern_name("abcdef", 3), abc);
    Name ab = intern_name("abc", 2);
    EXPECT_NE(ab, abc);
    EXPECT_STREQ(ab, "ab");
    EXPECT_NE(intern_name("ABC", 3), abc);
    Name empty = intern_name("", 0);
    EXPECT_EQ(intern_name("x", 0), empty);
    EXPECT_STREQ(empty, "");
    // Keywords and built-in names are interned and tagged at the start of a run; a name that
    // only shares a prefix with one is not tagged.
    EXPECT_EQ(intern_name("while", 5), keyword_name(KW_WHILE));
    EXPECT_EQ(name_keyword(intern_name("while", 5)), KW_WHILE);
    EXPECT_EQ(name_builtin(intern_name("len", 3)), BUILTIN_LEN);
    EXPECT_EQ(name_keyword(intern_name("len", 3)), -1);
    EXPECT_TRUE(is_keyword(intern_name("exit", 4)));
    EXPECT_FALSE(is_keyword(intern_name("exi", 3)));
    EXPECT_FALSE(is_keyword(intern_name("state", 5)));
    EXPECT_EQ(name_builtin(intern_name("state", 5)), -1);
    EXPECT_EQ(name_length(intern_name("abcdef", 6)), 6);
}

TEST_F(MemoryTest, TextBufferGrowth) {
    TextBuffer buffer = {};
    text_append(&buffer, "", 0);
    EXPECT_EQ(buffer.capacity, 256u);
    EXPECT_EQ(buffer.length, 0u);
    EXPECT_STREQ(buffer.data, "");
    text_buffer_release(&buffer);

    char bytes[300];
    std::memset(bytes, 'x', sizeof bytes);
    text_append(&buffer, bytes, 300);
    EXPECT_EQ(buffer.capacity, 512u);
    EXPECT_EQ(buffer.length, 300u);
    EXPECT_EQ(buffer.data[300], '\0');
    text_append(&buffer, bytes, 300);
    EXPECT_EQ(buffer.capacity, 1024u);
    EXPECT_EQ(std::strlen(buffer.data), 600u);
    text_buffer_release(&buffer);
}

TEST_F(MemoryTest, RefusedBlockRaisesOutOfMemory) {
    InterpState.cur_file = "t.nuv";
    InterpState.cur_line = 4;
    arena_alloc(InterpState.arena.remaining);
    heap_fail_countdown = 1;
    try {
        arena_alloc(8);
        FAIL() << "no error";
    } catch (const Unwind& unwind) {
        EXPECT_EQ(unwind.code, UNWIND_ERROR);
    }
    heap_fail_countdown = 0;
    EXPECT_STREQ(InterpState.error_text, "t.nuv:4: out of memory");
}

} // namespace
