// The source front end driven directly: the tokenizer's edge cases, interning through the
// tokenizer, the line table cut from a text, and what the reader makes of a file's bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "api/driver.h"
#include "base/state.h"
#include "base/trap.h"
#include "front/keywords.h"
#include "front/source.h"
#include "front/tokenizer.h"
#include "memory/arena.h"
#include "memory/heap.h"
#include "platform/platform.h"
#include "support.h"

namespace {

struct FrontTest : testing::Test {
    void SetUp() override {
        begin_run_state(nullptr, nullptr);
        InterpState.cur_file = "t.nuv";
        InterpState.cur_line = 7;
    }
    void TearDown() override {
        heap_fail_countdown = 0;
        end_run_state();
        EXPECT_EQ(heap_live_blocks(), 0);
    }
};

// The error text of the unwind that step raises, or "no error".
template <typename Step> std::string error_of(Step step) {
    try {
        step();
    } catch (const Unwind& unwind) {
        EXPECT_EQ(unwind.code, UNWIND_ERROR);
        return InterpState.error_text;
    }
    return "no error";
}

// The tokens of the current line, one word each: "name:x", "sym:==", "num:1.5", "text:a b", "end".
std::string describe_tokens() {
    std::string out;
    for (int32_t i = 0; i < InterpState.token_count; i++) {
        const Token& t = InterpState.tokens[i];
        if (!out.empty()) {
            out += ' ';
        }
        char number[40];
        switch (t.kind) {
        case TOK_END:
            out += "end";
            break;
        case TOK_NAME:
            out += std::string("name:") + t.text;
            break;
        case TOK_TEXT:
            out += std::string("text:") + t.text;
            break;
        case TOK_SYMBOL:
            out += "sym:" + symbol_text(t.symbol);
            break;
        case TOK_NUMBER:
            std::snprintf(number, sizeof number, "%.15g", t.number);
            out += std::string("num:") + number;
            break;
        }
    }
    return out;
}

std::string tokens_of(const std::string& line) {
    tokenize_line(line.c_str());
    return describe_tokens();
}

TEST_F(FrontTest, TokenizerCases) {
    struct Case {
        std::string line;
        std::string tokens;
    };
    const std::string seventy_digits = "1" + std::string(69, '0');
    const Case cases[] = {
        {"x==1", "name:x sym:== num:1 end"},
        {"x = = 1", "name:x sym:= sym:= num:1 end"},
        {"a===b", "name:a sym:== sym:= name:b end"},
        {"a<=b a>=b a!=b", "name:a sym:<= name:b name:a sym:>= name:b name:a sym:!= name:b end"},
        {"=< <> +=", "sym:= sym:< sym:< sym:> sym:+ sym:= end"},
        {"+ - * / % ( ) [ ] < > = , . :", "sym:+ sym:- sym:* sym:/ sym:% sym:( sym:) sym:[ sym:] "
                                          "sym:< sym:> sym:= sym:, sym:. sym:: end"},
        {"[1]<>=,.:", "sym:[ num:1 sym:] sym:< sym:>= sym:, sym:. sym:: end"},
        {"3. ", "num:3 sym:. end"},
        {"1.2.3", "num:1.2 sym:. num:3 end"},
        {".5", "sym:. num:5 end"},
        {"1e5", "num:1 name:e5 end"},
        {"007", "num:7 end"},
        {"3abc", "num:3 name:abc end"},
        {"2.50x", "num:2.5 name:x end"},
        // Only the first 63 digits are converted; the next token starts after the seventieth.
        {seventy_digits + "x", "num:1e+62 name:x end"},
        {std::string(62, '0') + "1.5", "num:1 end"},
        {"\"a\\\"b\"", "text:a\"b end"},
        {"\"x\\ny\\tz\\\\w\\q\"", "text:x\ny\tz\\wq end"},
        {"\"\"", "text: end"},
        {"\"# 한 \xFF\"", "text:# 한 \xFF end"},
        {"\"a\"\"b\"", "text:a text:b end"},
        {"_x1 Print", "name:_x1 name:Print end"},
        {"a\tb \t c", "name:a name:b name:c end"},
        {"print(len(\"ab\"), 1)",
         "name:print sym:( name:len sym:( text:ab sym:) sym:, num:1 sym:) end"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tokens_of(c.line), c.tokens) << "line: " << c.line;
        EXPECT_EQ(InterpState.token_pos, 0);
    }
}

TEST_F(FrontTest, TokenizerErrors) {
    struct Case {
        std::string line;
        std::string error;
    };
    const Case cases[] = {
        {"a ! b", "t.nuv:7: unknown character '!'"},
        {"a $", "t.nuv:7: unknown character '$'"},
        {"x = \"abc", "t.nuv:7: the quote is not closed"},
        {"x = \"abc\\\"", "t.nuv:7: the quote is not closed"},
        {"x = \"abc\\", "t.nuv:7: the quote is not closed"},
        // The line ends at its NUL even when a quote lies beyond it.
        {std::string("x = \"ab\\\0\"", 10), "t.nuv:7: the quote is not closed"},
        {"x = 한", "t.nuv:7: outside quotes only letters, digits and symbols are allowed"},
        {"x\r", "t.nuv:7: unknown character '\r'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of([&] { tokenize_line(c.line.c_str()); }), c.error) << "line: " << c.line;
    }
}

TEST_F(FrontTest, TokenArrayGrowsKeepingEarlierTokens) {
    std::string line;
    for (int32_t i = 0; i < 64; i++) {
        line += std::to_string(i) + " ";
    }
    tokenize_line(line.c_str());
    ASSERT_EQ(InterpState.token_count, 65);
    EXPECT_EQ(InterpState.token_capacity, 128);
    for (int32_t i = 0; i < 64; i++) {
        EXPECT_EQ(InterpState.tokens[i].kind, TOK_NUMBER);
        EXPECT_EQ(InterpState.tokens[i].number, i);
    }
    EXPECT_EQ(InterpState.tokens[64].kind, TOK_END);

    // The next line starts the array afresh and keeps its size.
    EXPECT_EQ(tokens_of("a"), "name:a end");
    EXPECT_EQ(InterpState.token_capacity, 128);
}

TEST_F(FrontTest, NamesAreInternedAndTextsAreNot) {
    tokenize_line("abc abc abcd Print print \"abc\"");
    const Token* t = InterpState.tokens;
    EXPECT_EQ(t[0].text, t[1].text);
    EXPECT_EQ(t[0].text, intern_name("abcdef", 3));
    EXPECT_NE(t[2].text, t[0].text);
    EXPECT_NE(t[3].text, keyword_name(KW_PRINT));
    EXPECT_EQ(t[4].text, keyword_name(KW_PRINT));
    EXPECT_STREQ(t[5].text, "abc");
    EXPECT_NE(t[5].text, t[0].text);

    // A text literal outlives the token array: the next line does not touch it.
    const char* text = t[5].text;
    tokenize_line("\"zzz\" x");
    EXPECT_STREQ(text, "abc");
}

// The line table of the current file, one entry each: "line:level:text", joined by '|'.
std::string describe_lines() {
    std::string out;
    for (int32_t i = 0; i < InterpState.line_count; i++) {
        const SourceLine& entry = InterpState.lines[i];
        if (i > 0) {
            out += '|';
        }
        out += std::to_string(entry.line) + ":" + std::to_string(entry.level) + ":" + entry.text;
    }
    return out;
}

std::string lines_of(const std::string& text) {
    build_line_table(arena_copy(text.data(), text.size()));
    return describe_lines();
}

TEST_F(FrontTest, LineTable) {
    struct Case {
        std::string text;
        std::string lines;
    };
    const Case cases[] = {
        {"", ""},
        {"# only\n    # comments\n\n", ""},
        {"app a:\n    x = 1\n        y\n", "1:0:app a:|2:1:x = 1|3:2:y"},
        {"app a:\r\n    x = 1\r\n        y\r\n", "1:0:app a:|2:1:x = 1|3:2:y"},
        {"app a:\n    x = 1", "1:0:app a:|2:1:x = 1"},
        // Blank and comment lines give no entry but count; their indentation is not checked.
        {"\n   # c\n  \n\t\t\n  \t # c\t\napp a:", "6:0:app a:"},
        {"a = 1   # note\t\n", "1:0:a = 1"},
        {"print \"a # b\" # c", "1:0:print \"a # b\""},
        {"print \"a \\\" # b\" # c", "1:0:print \"a \\\" # b\""},
        {"print \"a\\\\\" # c", "1:0:print \"a\\\\\""},
        {"print \"a # b", "1:0:print \"a # b"},
        {"print \"a \\", "1:0:print \"a \\"},
        {"x = 1 \t \r \r\n", "1:0:x = 1"},
        {"\t\r\n  \t\r# c\r\napp a:\r\n", "3:0:app a:"},
        {"a\rb\n", "1:0:a\rb"},
        {"    \r    x", "1:2:\r    x"},
        {"x\t= 1", "1:0:x\t= 1"},
        {std::string("a\0b\nc", 5), "1:0:a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines_of(c.text), c.lines) << "text: " << c.text;
        EXPECT_EQ(InterpState.line_pos, 0);
    }
}

TEST_F(FrontTest, LineTableLeavesTheLastLineCurrent) {
    lines_of("a\n\nb\n  # c");
    EXPECT_EQ(InterpState.cur_line, 4);
}

TEST_F(FrontTest, LineTableErrorsNameTheirPhysicalLine) {
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"app a:\n\n\tprint 1\n", "t.nuv:3: tabs are not allowed in indentation"},
        {"app a:\n    \tx\n", "t.nuv:2: tabs are not allowed in indentation"},
        {"app a:\r\n\r\n  \tx # c\r\n", "t.nuv:3: tabs are not allowed in indentation"},
        {"app a:\n  x\n", "t.nuv:2: indentation must be a multiple of 4 spaces"},
        {"app a:\n     x\n", "t.nuv:2: indentation must be a multiple of 4 spaces"},
        {"app a:\n# c\n      x\n\tx\n", "t.nuv:3: indentation must be a multiple of 4 spaces"},
        {"app a:\n\tx\n  x\n", "t.nuv:2: tabs are not allowed in indentation"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of([&] { lines_of(c.text); }), c.error) << "text: " << c.text;
    }
}

TEST_F(FrontTest, DisplayNameIsTheLastPathComponent) {
    EXPECT_STREQ(display_name_of("dir/sub\\c:x.nuv"), "x.nuv");
    EXPECT_STREQ(display_name_of("a.nuv"), "a.nuv");
    EXPECT_STREQ(display_name_of("dir/"), "");
}

TEST_F(FrontTest, ReadSourceTextOfTheBytes) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"app a:\n", "app a:\n"},
        {"\xEF\xBB\xBF"
         "app a:\n",
         "app a:\n"},
        {"\xEF\xBB"
         "app",
         "\xC3\xAF\xC2\xBB"
         "app"}, // not a byte-order mark, and not UTF-8
        {"\xEF\xBB\xBF", ""},
        {"", ""},
        {std::string("ab\0cd", 5), "ab"},
        {"print \"caf\xC3\xA9\"", "print \"caf\xC3\xA9\""},
        // Not UTF-8: read in the legacy encoding (the English edition's).
        {"print \"caf\xE9\"", "print \"caf\xC3\xA9\""},
        {"\xEF\xBB\xBF"
         "\xE9t\xE9",
         "\xC3\xA9t\xC3\xA9"},
        // A byte that Windows-1252 leaves undefined becomes the control character of the same
        // value, as Windows converts it, and the rest of the text is converted all the same.
        {"x \x81\xE9", "x \xC2\x81\xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::string path = write_program("bytes.nuv", c.bytes);
        const char* text = read_source(path.c_str());
        ASSERT_NE(text, nullptr) << "bytes: " << c.bytes;
        EXPECT_EQ(std::string(text), c.text) << "bytes: " << c.bytes;
    }
}

TEST_F(FrontTest, ReadSourceRefusesWhatIsNotAFile) {
    std::string path = write_program("present.nuv", "app present:\n");
    std::string folder = path.substr(0, path.size() - std::strlen("present.nuv"));
    EXPECT_EQ(read_source((folder + "absent.nuv").c_str()), nullptr);
    void* chunks = InterpState.arena.chunks;
    uint64_t remaining = InterpState.arena.remaining;
    EXPECT_EQ(read_source((folder + "absent.nuv").c_str()), nullptr);
    EXPECT_EQ(read_source(folder.c_str()), nullptr);
    EXPECT_EQ(InterpState.arena.chunks, chunks); // nothing was allocated
    EXPECT_EQ(InterpState.arena.remaining, remaining);
}

// Descriptors open in this process, to see that the reader closes its file on every path.
int64_t open_descriptors() {
    int64_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        count++;
    }
    return count;
}

// Reads path as a program while a watchdog waits: should the reader block on the FIFO after all,
// the watchdog opens it for writing after a few seconds, so that the test fails instead of hanging.
// Returns whether the reader came back by itself and, in *text, what it returned.
bool read_without_waiting(const std::string& path, const char** text) {
    std::atomic<bool> done = false;
    std::atomic<bool> released = false;
    std::thread watchdog([&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!done) {
            released = true;
            int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                close(fd);
            }
        }
    });
    *text = read_source(path.c_str());
    done = true;
    watchdog.join();
    return !released;
}

TEST_F(FrontTest, ReadSourceOfDevicesAndFifos) {
    // A character device reads as an empty file.
    const char* empty = nullptr;
    ASSERT_TRUE(read_without_waiting("/dev/null", &empty));
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");

    // A FIFO is refused at once, whether or not a writer holds it open with text waiting.
    std::string present = write_program("present.nuv", "app present:\n");
    std::string fifo = present.substr(0, present.size() - std::strlen("present.nuv")) + "fifo.nuv";
    std::remove(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int64_t descriptors = open_descriptors();
    const char* text = "not read";
    EXPECT_TRUE(read_without_waiting(fifo, &text)) << "the reader waited for a writer";
    EXPECT_EQ(text, nullptr);
    int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, "app fifo:\n", 10), 10);
    text = "not read";
    EXPECT_TRUE(read_without_waiting(fifo, &text)) << "the reader waited on a FIFO with a writer";
    EXPECT_EQ(text, nullptr);
    close(writer);
    EXPECT_EQ(open_descriptors(), descriptors);
    std::remove(fifo.c_str());
}

TEST_F(FrontTest, OutOfMemoryWhileReadingClosesTheFile) {
    std::string huge = write_program("huge.nuv", "");
    ASSERT_EQ(truncate(huge.c_str(), int64_t{1} << 31), 0); // sparse: takes no disk space
    std::string large = write_program("large.nuv", std::string(ARENA_CHUNK_SIZE, 'x'));
    int64_t descriptors = open_descriptors();
    int64_t blocks = heap_live_blocks();

    // Too large to be held as one program: refused before anything is allocated.
    EXPECT_EQ(error_of([&] { read_source(huge.c_str()); }), "t.nuv:7: out of memory");
    EXPECT_EQ(heap_live_blocks(), blocks);
    // The heap refuses the file's block.
    heap_fail_countdown = 1;
    EXPECT_EQ(error_of([&] { read_source(large.c_str()); }), "t.nuv:7: out of memory");
    heap_fail_countdown = 0;
    EXPECT_EQ(open_descriptors(), descriptors);
    std::remove(huge.c_str());
}

TEST_F(FrontTest, RefusedTemporaryBlockLeavesTheTextUnconverted) {
    arena_alloc(8); // the result block then fits the current chunk and takes no heap request
    heap_fail_countdown = 1;
    EXPECT_EQ(platform_convert_legacy("caf\xE9"), nullptr);
    heap_fail_countdown = 0;
    EXPECT_STREQ(platform_convert_legacy("caf\xE9"), "caf\xC3\xA9");
}

} // namespace
