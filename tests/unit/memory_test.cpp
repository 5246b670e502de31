// The arena's chunk rules, interning by address and the text buffer's growth.
#include <gtest/gtest.h>

#include <cstring>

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
        end_run_state();
        EXPECT_EQ(heap_live_blocks(), 0);
    }
};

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
