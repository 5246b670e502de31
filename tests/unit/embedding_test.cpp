// The embedding interface: repeated runs in one process, the callback's kinds and texts, stop
// requests from another thread, the stack guard, failures of the heap at every request, and that
// nothing stays allocated after a run, however it ended.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "memory/heap.h"
#include "run/driver.h"
#include "run/state.h"
#include "run/trap.h"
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

} // namespace
