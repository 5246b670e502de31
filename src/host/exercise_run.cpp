// Runs a program under a time limit and compares its output as it is printed.
#include "host/exercise_run.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "base/messages.h"
#include "host/console.h"
#include "nuv.h"

namespace {

// The run's output callback gets no pointer of its own from the console host, so the one run
// under way keeps its comparison here.
Comparison* comparison_in_progress = nullptr;

// Set by the watchdog when the time is up, before it asks the run to stop; the "stopped" error
// that follows is then not the program's own.
std::atomic<bool> time_is_up{false};

// The watchdog's clock: it waits until the run is over or the time is up.
struct Watchdog {
    std::mutex lock;                  // guards run_over
    std::condition_variable run_ends; // signalled when run_over is set
    bool run_over;                    // the run has returned
};

void take_line(const std::string& line, const char* error_text) {
    if (comparison_take_line(comparison_in_progress, line, error_text)) {
        request_stop();
    }
}

// Takes each line of a printed text, which may hold line breaks of its own.
void take_printed(const char* text) {
    std::string printed = text;
    size_t at = 0;
    for (size_t end; (end = printed.find('\n', at)) != std::string::npos; at = end + 1) {
        take_line(printed.substr(at, end - at), nullptr);
    }
    take_line(printed.substr(at), nullptr);
}

void compare_output(const char* text, int32_t kind, void*) {
    if (kind == OUTPUT_LINE) {
        take_printed(text);
    } else if (kind == OUTPUT_ERROR && !time_is_up.load()) {
        take_line(std::string(catalogue_error_prefix) + text, text);
    }
}

void watch(Watchdog* watchdog, double seconds) {
    std::unique_lock<std::mutex> held(watchdog->lock);
    auto limit = std::chrono::duration<double>(seconds);
    if (!watchdog->run_ends.wait_for(held, limit, [watchdog] { return watchdog->run_over; })) {
        time_is_up.store(true);
        request_stop();
    }
}

} // namespace

CheckResult run_and_compare(const std::string& path, const std::vector<std::string>& expected,
                            double seconds) {
    Comparison comparison;
    comparison_begin(&comparison, &expected);
    comparison_in_progress = &comparison;
    time_is_up.store(false);
    Watchdog watchdog;
    watchdog.run_over = false;
    std::thread watcher(watch, &watchdog, seconds);
    int32_t result = console_run_program(path.c_str(), compare_output);
    {
        std::lock_guard<std::mutex> held(watchdog.lock);
        watchdog.run_over = true;
    }
    watchdog.run_ends.notify_one();
    watcher.join();
    comparison_in_progress = nullptr;
    return comparison_end(&comparison, time_is_up.load() && result != 0);
}
