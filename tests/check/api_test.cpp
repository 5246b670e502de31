// The checker through its interface (check/checker.h), for what a program given to nuv-check
// cannot show: the order and the fields of the reports, that the state is left clear (so that a
// run or another check follows), that every heap block is given back however a check ends (a
// refused heap request at any point, a callback that throws), and the kinds' names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/hints.h"
#include "check/checker.h"
#include "memory/heap.h"
#include "nuv.h"

namespace {

namespace fs = std::filesystem;

// One report as the callback received it.
struct Report {
    bool is_error;
    std::string file;
    int32_t line;
    int32_t id;
    std::string text;
    std::string suggestion; // "" for none
};

// Everything one check reported.
struct CheckRecord {
    std::vector<Report> reports;
    int32_t result = -2;
};

void record(const CheckReport* report, void* user) {
    static_cast<std::vector<Report>*>(user)->push_back(
        {report->is_error != 0, report->file, report->line, report->id, report->text,
         report->suggestion != nullptr ? report->suggestion : ""});
}

CheckRecord check(const std::string& path) {
    CheckRecord result;
    result.result = check_program(path.c_str(), record, &result.reports);
    return result;
}

// Writes a file into this test's scratch folder and returns its path.
std::string write_file(const std::string& name, const std::string& text) {
    fs::path folder = fs::temp_directory_path() / ("nuv_check_api_" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << text;
    return (folder / name).string();
}

// The reports as lines, the way nuv-check prints them (without its prefixes).
std::string lines_of(const CheckRecord& record) {
    std::string lines;
    for (const Report& r : record.reports) {
        lines += r.is_error ? "error " + r.text
                            : r.file + ":" + std::to_string(r.line) + ": " + r.text +
                                  (r.suggestion.empty() ? "" : " (" + r.suggestion + ")");
        lines += "\n";
    }
    return lines;
}

const char* const APP = "app shop:\n"
                        "    load prices.nuv\n"
                        "    total = 0\n"
                        "    totl = total + prices.cost\n"
                        "    print total, prices.cots\n";

const char* const MODULE = "module prices:\n"
                           "    cost = 3\n"
                           "    print 1,000\n";

TEST(CheckApi, HintsInFileAndLineOrderWithTheirFields) {
    write_file("prices.nuv", MODULE);
    CheckRecord record = check(write_file("shop.nuv", APP));
    EXPECT_EQ(record.result, 3);
    ASSERT_EQ(record.reports.size(), 3u);
    EXPECT_EQ(lines_of(record),
              "shop.nuv:4: 'totl' is given a value here but never read (did you mean 'total'?)\n"
              "shop.nuv:5: module 'prices' never gives 'cots' a value, so it is none (did you mean "
              "'cost'?)\n"
              "prices.nuv:3: the comma in 1,000 separates two values; numbers are written without "
              "thousands separators (write: 1000)\n");
    EXPECT_EQ(record.reports[0].id, HINT_NEVER_READ);
    EXPECT_EQ(record.reports[1].id, HINT_MODULE_NEVER_SETS);
    EXPECT_EQ(record.reports[2].id, HINT_THOUSANDS_SEPARATOR);
    EXPECT_FALSE(record.reports[0].is_error);
    EXPECT_EQ(heap_live_blocks(), 0);
}

TEST(CheckApi, AReadingErrorAloneAsARunGivesIt) {
    CheckRecord record =
        check(write_file("broken.nuv", "app broken:\n    print scroe\n    x = (\n"));
    EXPECT_EQ(record.result, -1);
    ASSERT_EQ(record.reports.size(), 1u);
    EXPECT_TRUE(record.reports[0].is_error);
    EXPECT_EQ(record.reports[0].file, "broken.nuv");
    EXPECT_EQ(record.reports[0].line, 3);
    EXPECT_EQ(record.reports[0].id, -1);
    EXPECT_EQ(record.reports[0].text, "broken.nuv:3: a value is expected here");
    EXPECT_EQ(heap_live_blocks(), 0);
}

TEST(CheckApi, ANullPathIsAFileThatCannotBeOpened) {
    std::vector<Report> reports;
    EXPECT_EQ(check_program(nullptr, record, &reports), -1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].file, "?");
    EXPECT_EQ(reports[0].line, 0);
    EXPECT_EQ(reports[0].text, "?: cannot open the file");
    EXPECT_EQ(heap_live_blocks(), 0);
}

// A check leaves the interpreter's state clear: a run follows as if no check had been made, and
// so does another check.
TEST(CheckApi, ARunAndACheckFollowACheck) {
    write_file("prices.nuv", MODULE);
    std::string app = write_file("shop.nuv", APP);
    CheckRecord first = check(app);
    std::vector<std::string> lines;
    int32_t result = run_program(
        app.c_str(),
        [](const char* text, int32_t, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(text);
        },
        &lines);
    EXPECT_EQ(result, 1); // prices.cots is none, and none cannot be printed
    // The module prints 10 in its start and running phases.
    EXPECT_EQ(lines, (std::vector<std::string>{"10", "10", "shop.nuv:5: none cannot be printed"}));
    EXPECT_EQ(lines_of(check(app)), lines_of(first));
    EXPECT_EQ(heap_live_blocks(), 0);
}

TEST(CheckApi, HeapRefusalAtEveryRequestIsReported) {
    write_file("prices.nuv", MODULE);
    std::string app = write_file("shop.nuv", APP);
    CheckRecord normal = check(app);
    for (int64_t n = 1;; n++) {
        heap_fail_countdown = n;
        heap_refusal_count = 0;
        CheckRecord record = check(app);
        bool refused = heap_refusal_count > 0;
        heap_fail_countdown = 0;
        EXPECT_EQ(heap_live_blocks(), 0) << "request " << n;
        if (!refused) {
            EXPECT_EQ(lines_of(record), lines_of(normal));
            break;
        }
        ASSERT_EQ(record.result, -1) << "request " << n;
        ASSERT_EQ(record.reports.size(), 1u) << "request " << n;
        EXPECT_TRUE(record.reports[0].is_error);
        const std::string& text = record.reports[0].text;
        EXPECT_EQ(text.substr(text.size() - 13), "out of memory") << "request " << n;
    }
}

TEST(CheckApi, ACallbackThatThrowsLeavesNothingBehind) {
    write_file("prices.nuv", MODULE);
    std::string app = write_file("shop.nuv", APP);
    auto throwing = [](const CheckReport*, void*) { throw std::runtime_error("enough"); };
    EXPECT_THROW(check_program(app.c_str(), throwing, nullptr), std::runtime_error);
    EXPECT_EQ(heap_live_blocks(), 0);
    std::string broken = write_file("broken.nuv", "app broken:\n    x = (\n");
    EXPECT_THROW(check_program(broken.c_str(), throwing, nullptr), std::runtime_error);
    EXPECT_EQ(heap_live_blocks(), 0);
    EXPECT_EQ(check(app).result, 3);
}

// The deepest nesting the language allows is walked by every pass without trouble.
TEST(CheckApi, TheDeepestNestingIsChecked) {
    std::string program = "app deep:\n";
    std::string indent = "    ";
    for (int level = 2; level <= 100; level++) {
        program += indent + "if true:\n";
        indent += "    ";
    }
    program += indent + "print " + std::string(199, '(') + "nothing" + std::string(199, ')') + "\n";
    CheckRecord record = check(write_file("deep.nuv", program));
    EXPECT_EQ(record.result, 1);
    ASSERT_EQ(record.reports.size(), 1u);
    EXPECT_EQ(record.reports[0].line, 101);
    EXPECT_EQ(record.reports[0].id, HINT_NEVER_SET);
    EXPECT_EQ(heap_live_blocks(), 0);
}

TEST(CheckApi, EveryHintHasAKindOfItsOwn) {
    std::set<std::string> kinds;
    for (int32_t id = 0; id < HINT_FIRST_SUGGESTION; id++) {
        std::string kind = check_hint_kind(id);
        EXPECT_NE(kind, "unknown") << id;
        kinds.insert(kind);
    }
    EXPECT_EQ(kinds.size(), static_cast<size_t>(HINT_FIRST_SUGGESTION));
    EXPECT_STREQ(check_hint_kind(HINT_NEVER_SET), "never-set");
    EXPECT_STREQ(check_hint_kind(HINT_FIRST_SUGGESTION), "unknown");
    EXPECT_STREQ(check_hint_kind(-1), "unknown");
}

} // namespace
