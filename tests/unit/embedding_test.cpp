// The embedding interface: repeated runs in one process, the callback's kinds and texts, stop
// requests from another thread, the stack guard, failures of the heap at every request, misuse
// (a second run while one is under way, a null path, a callback that throws), and that nothing
// stays allocated after a run, however it ended.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "api/driver.h"
#include "base/state.h"
#include "base/trap.h"
#include "memory/heap.h"
#include "support.h"

namespace {

std::string lines_of(const RunRecord& record) {
    std::string all;
    for (const OutputCall& call : record.calls) {
        all += std::to_string(call.kind) + ":" + call.text + "\n";
    }
    return all;
}

const char* const MODULE_APP = "app twice:\n"
                               "    load helper.nuv\n"
                               "    x = [1, \"a\", [true]]\n"
                               "    add(x, helper.double(21))\n"
                               "    print x, \" \", len(x)\n"
                               "    trigger x[3] == 42:\n"
                               "        print \"fired\"\n"
                               "    clear\n";
const char* const MODULE_HELPER = "module helper:\n"
                                  "    if state == none:\n"
                                  "        print \"helper final\"\n"
                                  "    else:\n"
                                  "        print \"helper \", state\n"
                                  "    init double(n):\n"
                                  "        return n * 2\n";

TEST(Embedding, TwoRunsInARowAreIdentical) {
    write_program("helper.nuv", MODULE_HELPER);
    std::string path = write_program("twice.nuv", MODULE_APP);
    RunRecord first = run_recorded(path);
    RunRecord second = run_recorded(path);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(lines_of(first), lines_of(second));
    EXPECT_EQ(lines_of(first), "0:helper start\n0:helper running\n0:[1, \"a\", [true], 42] 4\n"
                               "2:\n0:fired\n0:helper final\n");
    EXPECT_EQ(heap_live_blocks(), 0);
}

TEST(Embedding, CallbackKindsAndTexts) {
    std::string path = write_program("kinds.nuv", "app kinds:\n    print \"\"\n    clear\n"
                                                  "    print 1 / 0\n");
    RunRecord record = run_recorded(path);
    EXPECT_EQ(record.result, 1);
    ASSERT_EQ(record.calls.size(), 3u);
    EXPECT_EQ(record.calls[0].kind, OUTPUT_LINE);
    EXPECT_EQ(record.calls[0].text, "");
    EXPECT_EQ(record.calls[1].kind, OUTPUT_CLEAR);
    EXPECT_EQ(record.calls[1].text, "");
    EXPECT_EQ(record.calls[2].kind, OUTPUT_ERROR);
    EXPECT_EQ(record.calls[2].text, "kinds.nuv:4: division by zero");
}

TEST(Embedding, ErrorTextBounds) {
    begin_run_state(nullptr, nullptr);
    std::string long_file(300, 'f');
    std::string long_name(1000, 'n');
    InterpState.cur_file = long_file.c_str();
    InterpState.cur_line = 12;
    try {
        raise_error(MSG_FILE_NOT_FOUND, long_name.c_str());
    } catch (const Unwind&) {
    }
    std::string text = InterpState.error_text;
    EXPECT_EQ(text.size(), 699u);
    EXPECT_EQ(text.substr(0, 205), std::string(200, 'f') + ":12: ");
    EXPECT_EQ(text.substr(205, 6), "file n");

    InterpState.cur_line = 0;
    try {
        raise_error(MSG_CANNOT_OPEN_FILE);
    } catch (const Unwind&) {
    }
    EXPECT_EQ(std::string(InterpState.error_text),
              std::string(200, 'f') + ": cannot open the file");
    InterpState.cur_file = nullptr;
    try {
        raise_error(MSG_STOPPED);
    } catch (const Unwind&) {
    }
    EXPECT_STREQ(InterpState.error_text, "?: stopped");
    end_run_state();
}

// Runs path while another thread asks it to stop after a short while.
RunRecord run_and_stop(const std::string& path) {
    std::atomic<bool> done = false;
    std::thread stopper([&done] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        while (!done) {
            request_stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    RunRecord record = run_recorded(path);
    done = true;
    stopper.join();
    return record;
}

TEST(Embedding, StopRequests) {
    // A stop requested before the run has no effect on it.
    request_stop();
    std::string quick = write_program("quick.nuv", "app quick:\n    repeat 3:\n        x = 1\n"
                                                   "    print \"done\"\n");
    RunRecord unaffected = run_recorded(quick);
    EXPECT_EQ(unaffected.result, 0);
    EXPECT_EQ(lines_of(unaffected), "0:done\n");

    struct Case {
        const char* name;
        const char* text;
        const char* error;
    } cases[] = {
        {"endless.nuv", "app endless:\n    print \"go\"\n    while true:\n        x = 1\n",
         "endless.nuv:4: stopped"},
        {"sleepy.nuv", "app sleepy:\n    print \"go\"\n    wait 3600\n", "sleepy.nuv:3: stopped"},
        // A text form of 775 MB, which takes seconds to write: the stop ends it much sooner.
        {"printing.nuv",
         "app printing:\n    a = [1]\n    repeat 17:\n        a = [a, a, a]\n    print \"go\"\n"
         "    print a\n",
         "printing.nuv:6: stopped"},
        {"recursive.nuv",
         "app recursive:\n    print \"go\"\n    init f:\n        x = 1\n    while true:\n"
         "        f()\n",
         nullptr},
    };
    for (const Case& c : cases) {
        RunRecord record = run_and_stop(write_program(c.name, c.text));
        EXPECT_EQ(record.result, 1) << c.name;
        ASSERT_EQ(record.calls.size(), 2u) << c.name;
        EXPECT_EQ(record.calls[0].text, "go");
        EXPECT_EQ(record.calls[1].kind, OUTPUT_ERROR);
        std::string error = record.calls[1].text;
        EXPECT_NE(error.find("stopped"), std::string::npos) << error;
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(heap_live_blocks(), 0) << c.name;
    }
}

// 200 nested init calls, each made from inside an expression nested 100 levels deep.
std::string deep_program() {
    std::string minuses;
    for (int i = 0; i < 100; i++) {
        minuses += "-";
    }
    return "app deep:\n    init f(n):\n        if n < 200:\n            return " + minuses +
           "f(n + 1)\n        return n\n    print f(1)\n";
}

struct ThreadRun {
    std::string path; // the program
    RunRecord record; // what it reported
};

void* run_on_thread(void* argument) {
    ThreadRun* run = static_cast<ThreadRun*>(argument);
    run->record = run_recorded(run->path);
    return nullptr;
}

RunRecord run_with_stack(const std::string& path, size_t stack_size) {
    ThreadRun run{path, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack_size);
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, &attributes, run_on_thread, &run), 0);
    pthread_attr_destroy(&attributes);
    pthread_join(thread, nullptr);
    return run.record;
}

TEST(Embedding, DeepRecursionFitsOrEndsCleanly) {
    std::string path = write_program("deep.nuv", deep_program());
    RunRecord roomy = run_with_stack(path, 256u << 20);
    EXPECT_EQ(lines_of(roomy), "0:200\n");
    // On a small stack the run ends with a clear error instead of a crash.
    RunRecord cramped = run_with_stack(path, 512u << 10);
    EXPECT_EQ(cramped.result, 1);
    ASSERT_FALSE(cramped.calls.empty());
    EXPECT_EQ(cramped.calls.back().kind, OUTPUT_ERROR);
    EXPECT_NE(cramped.calls.back().text.find("the program nests too deep for the available stack"),
              std::string::npos);
    EXPECT_EQ(heap_live_blocks(), 0);
}

// text repeated count times.
std::string repeated(const std::string& text, int count) {
    std::string all;
    for (int i = 0; i < count; i++) {
        all += text;
    }
    return all;
}

// Chains of 150,000 terms on one line, and a chain of 30,000 terms at each of 200 nested calls,
// on the 8 MB stack of a usual main thread: evaluation recursed once per operator of a chain and
// crashed here; now each gives its value.
TEST(Embedding, LongChainsOnAnEightMegabyteStack) {
    struct ChainCase {
        const char* name;    // the program's file
        std::string body;    // its lines after the app header
        const char* printed; // its output
    };
    const ChainCase cases[] = {
        {"sum.nuv", "    x = 1" + repeated("+1", 149999) + "\n    print x\n", "0:150000\n"},
        {"logic.nuv",
         "    y = true\n    print y" + repeated(" and y", 149999) + repeated(" or y", 10) + "\n",
         "0:true\n"},
        {"index.nuv",
         "    l = [7]\n    l[0] = l\n    print len(l" + repeated("[0]", 150000) + ")\n", "0:1\n"},
        {"calls.nuv",
         "    init f(n):\n        if n == 0:\n            return 0\n        return f(n - 1)" +
             repeated("+1", 30000) + "\n    print f(199)\n",
         "0:5970000\n"},
    };
    for (const ChainCase& c : cases) {
        std::string stem = std::string(c.name).substr(0, std::strlen(c.name) - 4);
        std::string path = write_program(c.name, "app " + stem + ":\n" + c.body);
        RunRecord record = run_with_stack(path, 8u << 20);
        EXPECT_EQ(record.result, 0) << c.name;
        EXPECT_EQ(lines_of(record), c.printed) << c.name;
        EXPECT_EQ(heap_live_blocks(), 0) << c.name;
    }
}

TEST(Embedding, EveryWayARunEndsReleasesEverything) {
    write_program("phases.nuv", "module phases:\n    if state == none:\n        exit\n");
    const char* programs[] = {
        "app ends:\n    load phases.nuv\n    x = [1, 2]\n    print x\n",
        "app ends:\n    load phases.nuv\n    init f(a):\n        b = a\n        exit\n"
        "    print f(1)\n",
        "app ends:\n    init f(a):\n        return a / 0\n    print f(1)\n",
        "app ends:\n    trigger true:\n        exit\n    x = 1\n",
        "app ends:\n    print (\n",
    };
    for (const char* program : programs) {
        RunRecord record = run_recorded(write_program("ends.nuv", program));
        EXPECT_EQ(heap_live_blocks(), 0) << program;
    }
}

TEST(Embedding, HeapRefusalAtEveryRequestIsReported) {
    write_program("helper.nuv", MODULE_HELPER);
    std::string path = write_program("twice.nuv", MODULE_APP);
    RunRecord normal = run_recorded(path);
    ASSERT_EQ(normal.result, 0);
    for (int64_t n = 1;; n++) {
        heap_fail_countdown = n;
        heap_refusal_count = 0;
        RunRecord record = run_recorded(path);
        bool refused = heap_refusal_count > 0;
        heap_fail_countdown = 0;
        EXPECT_EQ(heap_live_blocks(), 0) << "request " << n;
        if (!refused) {
            EXPECT_EQ(lines_of(record), lines_of(normal));
            break;
        }
        ASSERT_EQ(record.result, 1) << "request " << n;
        EXPECT_EQ(record.calls.back().kind, OUTPUT_ERROR);
        std::string error = record.calls.back().text;
        EXPECT_EQ(error.substr(error.size() - 13), "out of memory") << error;
        ASSERT_LT(n, 1000);
    }
}

const char* const ENDLESS_APP = "app endless:\n    print \"go\"\n    while true:\n        x = 1\n";
const char* const QUICK_APP = "app quick:\n    x = [1, \"a\"]\n    print x\n    print len(x)\n";

// Lets a test wait until the program on another thread has printed its first line.
struct Started {
    std::atomic<bool> seen = false; // the first line arrived
    std::vector<OutputCall> calls;  // everything the run reported
};

void record_start(const char* text, int32_t kind, void* user) {
    Started* started = static_cast<Started*>(user);
    started->calls.push_back({text, kind});
    started->seen = true;
}

TEST(Embedding, SecondRunFromAnotherThreadIsRefused) {
    std::string endless = write_program("endless.nuv", ENDLESS_APP);
    std::string quick = write_program("quick.nuv", QUICK_APP);
    Started started;
    int32_t first_result = -1;
    std::thread first([&] { first_result = run_program(endless.c_str(), record_start, &started); });
    while (!started.seen) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    RunRecord refused = run_recorded(quick);
    RunRecord refused_null;
    refused_null.result = run_program(nullptr, record_output, &refused_null.calls);
    EXPECT_EQ(refused.result, 1);
    EXPECT_EQ(lines_of(refused), "1:quick.nuv: another program is already running (one run at a "
                                 "time)\n");
    EXPECT_EQ(refused_null.result, 1);
    EXPECT_EQ(lines_of(refused_null), "1:?: another program is already running (one run at a "
                                      "time)\n");
    // The first run went on unharmed until it was asked to stop.
    request_stop();
    first.join();
    EXPECT_EQ(first_result, 1);
    RunRecord first_record{started.calls, first_result};
    EXPECT_EQ(lines_of(first_record), "0:go\n1:endless.nuv:4: stopped\n");
    EXPECT_EQ(heap_live_blocks(), 0);
    // Once it is over, the next run starts.
    EXPECT_EQ(lines_of(run_recorded(quick)), "0:[1, \"a\"]\n0:2\n");
}

// Two threads start runs at the same moment, again and again: each call either runs the program
// whole or is refused whole, and at least one of each pair runs.
TEST(Embedding, RacingRunsEachRunWholeOrAreRefused) {
    std::string quick = write_program("quick.nuv", QUICK_APP);
    const std::string whole = "0:[1, \"a\"]\n0:2\n";
    const std::string refusal =
        "1:quick.nuv: another program is already running (one run at a time)\n";
    for (int round = 0; round < 200; round++) {
        std::atomic<int> ready = 0;
        RunRecord records[2];
        auto race = [&](RunRecord* record) {
            ready++;
            while (ready < 2) {
            }
            *record = run_recorded(quick);
        };
        std::thread other(race, &records[1]);
        race(&records[0]);
        other.join();
        int32_t ran = 0;
        for (const RunRecord& record : records) {
            std::string lines = lines_of(record);
            if (lines == whole) {
                EXPECT_EQ(record.result, 0);
                ran++;
            } else {
                EXPECT_EQ(lines, refusal) << "round " << round;
                EXPECT_EQ(record.result, 1);
            }
        }
        EXPECT_GE(ran, 1) << "round " << round;
    }
    EXPECT_EQ(heap_live_blocks(), 0);
}

// What the callback of a run does when a line arrives: starts another run from inside the call.
struct Reentry {
    std::string path;              // the program the callback tries to run
    RunRecord inner;               // what that attempt reported
    std::vector<OutputCall> outer; // what the run under way reported
};

void record_and_reenter(const char* text, int32_t kind, void* user) {
    Reentry* reentry = static_cast<Reentry*>(user);
    reentry->outer.push_back({text, kind});
    if (reentry->inner.result < 0) {
        reentry->inner.result =
            run_program(reentry->path.c_str(), record_output, &reentry->inner.calls);
    }
}

TEST(Embedding, RunFromInsideTheCallbackIsRefused) {
    write_program("helper.nuv", MODULE_HELPER);
    std::string path = write_program("twice.nuv", MODULE_APP);
    RunRecord normal = run_recorded(path);
    Reentry reentry{write_program("quick.nuv", QUICK_APP), {}, {}};
    int32_t result = run_program(path.c_str(), record_and_reenter, &reentry);
    EXPECT_EQ(reentry.inner.result, 1);
    EXPECT_EQ(lines_of(reentry.inner),
              "1:quick.nuv: another program is already running (one run at a time)\n");
    // The run under way went on exactly as without the attempt.
    EXPECT_EQ(result, normal.result);
    EXPECT_EQ(lines_of(RunRecord{reentry.outer, result}), lines_of(normal));
    EXPECT_EQ(heap_live_blocks(), 0);
}

TEST(Embedding, PathsThatNameNoProgram) {
    std::string folder =
        std::filesystem::path(write_program("quick.nuv", QUICK_APP)).parent_path().string();
    std::filesystem::create_directories(folder + "/folder.nuv");
    struct Case {
        const char* path;  // null, or a path inside the scratch folder when it starts with '.'
        const char* error; // the one output call expected
    } cases[] = {
        {nullptr, "?: cannot open the file"},
        {"/dev/null", "null:1: the first line must be \"app null:\""},
        {"./folder.nuv", "folder.nuv: cannot open the file"},
        {"./absent.nuv", "absent.nuv: cannot open the file"},
    };
    for (const Case& c : cases) {
        std::string path = c.path == nullptr || c.path[0] != '.' ? "" : folder + (c.path + 1);
        const char* given = c.path == nullptr ? nullptr : c.path[0] == '.' ? path.c_str() : c.path;
        RunRecord record;
        record.result = run_program(given, record_output, &record.calls);
        EXPECT_EQ(record.result, 1) << c.error;
        EXPECT_EQ(lines_of(record), "1:" + std::string(c.error) + "\n");
        EXPECT_EQ(heap_live_blocks(), 0) << c.error;
    }
}

// A callback that throws at its nth call (counting from 1) and records the calls before it.
struct Thrower {
    int32_t throw_at;              // the call that throws
    std::vector<OutputCall> calls; // the calls that did not
};

void record_or_throw(const char* text, int32_t kind, void* user) {
    Thrower* thrower = static_cast<Thrower*>(user);
    if (static_cast<int32_t>(thrower->calls.size()) + 1 == thrower->throw_at) {
        throw std::runtime_error("host gave up at: " + std::string(text));
    }
    thrower->calls.push_back({text, kind});
}

// The callback throws at every call of a run in turn: in the app, inside init calls, modules'
// phases and a trigger, at a clear-screen request and at the error report. Each time the
// exception reaches the caller, nothing stays allocated, and the next run is as if none had
// thrown.
TEST(Embedding, ThrowingCallbackEndsTheRunCleanly) {
    write_program("helper.nuv", MODULE_HELPER);
    std::string path = write_program("twice.nuv", std::string(MODULE_APP) +
                                                      "    init deep(n):\n        if n > 0:\n"
                                                      "            return deep(n - 1)\n"
                                                      "        print \"deep\"\n        return 0\n"
                                                      "    x = deep(5)\n    print 1 / 0\n");
    RunRecord normal = run_recorded(path);
    ASSERT_EQ(normal.result, 1);
    ASSERT_EQ(lines_of(normal), "0:helper start\n0:helper running\n0:[1, \"a\", [true], 42] 4\n"
                                "2:\n0:fired\n0:deep\n1:twice.nuv:15: division by zero\n");
    for (int32_t n = 1; n <= static_cast<int32_t>(normal.calls.size()); n++) {
        Thrower thrower{n, {}};
        EXPECT_THROW(run_program(path.c_str(), record_or_throw, &thrower), std::runtime_error)
            << "call " << n;
        EXPECT_EQ(thrower.calls.size(), static_cast<size_t>(n - 1));
        EXPECT_EQ(heap_live_blocks(), 0) << "call " << n;
        EXPECT_EQ(InterpState.arena.chunks, nullptr);
        EXPECT_EQ(InterpState.call_depth, 0);
        EXPECT_EQ(lines_of(run_recorded(path)), lines_of(normal)) << "after call " << n;
    }
}

} // namespace
