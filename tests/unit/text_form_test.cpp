// The text form of lists at the edge of the longest text, where a program would need gigabytes
// of output to arrive: the form is measured before it is written, and one byte too many is refused
// with "out of memory" before anything is written, whatever numbers, texts and shared lists make
// up the form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "api/driver.h"
#include "base/limits.h"
#include "base/state.h"
#include "base/trap.h"
#include "eval/values.h"
#include "memory/heap.h"

namespace {

struct TextFormTest : testing::Test {
    void SetUp() override {
        begin_run_state(nullptr, nullptr);
        InterpState.cur_file = "t.nuv";
        InterpState.cur_line = 3;
    }
    void TearDown() override {
        end_run_state();
        EXPECT_EQ(heap_live_blocks(), 0);
    }
};

List* list_of(std::initializer_list<Value> items) {
    List* list = list_new();
    for (Value item : items) {
        list_append(list, item);
    }
    return list;
}

Value text_of(const char* text) { return make_text(text, static_cast<uint32_t>(strlen(text))); }

// A buffer that can hold the longest text. Its block is reserved but touched only near its end,
// so it costs no memory; it bypasses the heap funnel and never grows.
struct LongestBuffer {
    TextBuffer buffer = {nullptr, 0, MAX_TEXT_BYTES + 1};
    LongestBuffer() { buffer.data = static_cast<char*>(std::calloc(1, buffer.capacity)); }
    ~LongestBuffer() { std::free(buffer.data); }
};

// Writes the text form of value into the buffer when it already holds all but room bytes of the
// longest text, and returns what was appended, or "out of memory" when it was refused with
// nothing appended.
std::string written_with_room(LongestBuffer* longest, Value value, uint64_t room) {
    TextBuffer* buffer = &longest->buffer;
    uint64_t start = MAX_TEXT_BYTES - room;
    buffer->length = start;
    try {
        value_to_text(buffer, value, false, 0);
    } catch (const Unwind&) {
        EXPECT_STREQ(InterpState.error_text, "t.nuv:3: out of memory");
        EXPECT_EQ(buffer->length, start) << "bytes were appended before the refusal";
        return "out of memory";
    }
    return std::string(buffer->data + start, buffer->length - start);
}

TEST_F(TextFormTest, ListsAtTheLongestText) {
    LongestBuffer longest;
    ASSERT_NE(longest.buffer.data, nullptr);
    List* pair = list_of({make_number(1), text_of("ab")});
    List* self = list_of({make_number(-2.5)});
    list_append(self, make_list(self));
    std::string self_text = "[...]";
    for (int i = 0; i <= TEXT_FORM_MAX_DEPTH; i++) {
        self_text = "[-2.5, " + self_text + "]";
    }
    struct Case {
        Value value;
        std::string text;
    } cases[] = {
        // Numbers and booleans are shorter than their bound: the exact length decides.
        {make_list(list_of({make_number(1), make_number(1), make_number(1), make_number(1)})),
         "[1, 1, 1, 1]"},
        {make_list(list_of({make_number(1e15), make_number(-1.0 / 3), make_number(0.1)})),
         "[1e+15, -0.3333333333, 0.1]"},
        {make_list(list_of({make_bool(true), make_bool(false), make_none()})),
         "[true, false, none]"},
        {make_list(list_of({text_of(""), text_of("x y")})), "[\"\", \"x y\"]"},
        {make_list(list_of({})), "[]"},
        // A list shared at several depths is counted at each.
        {make_list(
             list_of({make_list(pair), make_list(list_of({make_list(pair)})), make_list(pair)})),
         "[[1, \"ab\"], [[1, \"ab\"]], [1, \"ab\"]]"},
        // A list that holds itself, down to the depth limit.
        {make_list(self), self_text},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written_with_room(&longest, c.value, c.text.size()), c.text);
        EXPECT_EQ(written_with_room(&longest, c.value, c.text.size() - 1), "out of memory")
            << c.text;
    }
    // Outside lists, texts are written as they are and only the length decides.
    EXPECT_EQ(written_with_room(&longest, make_number(12.5), 4), "12.5");
    EXPECT_EQ(written_with_room(&longest, make_number(12.5), 3), "out of memory");
}

} // namespace
