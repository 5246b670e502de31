// libFuzzer target: runs generated programs through run_program and checks what every run reports.
//
// Each input is run three ways, each in a scratch folder of this process:
//   1. the raw bytes as a whole app file (named after its header when it has one, so that the
//      programs of the seed corpus get past the file-name check);
//   2. its lines indented under "app fuzzapp:", after a load of the fixed module fuzzmod.nuv, so
//      that most inputs get past the header check;
//   3. its lines indented under "module fuzzin:", loaded by a fixed app together with fuzzmod.nuv,
//      so that they run in a module's start, running and final phases.
// Every run happens on a thread with the console host's large stack; the calling thread watches
// it as a watchdog and asks it to stop after a short time, so endless loops and long waits end with
// "stopped". The output callback keeps no output; it checks the output contract and, after the run,
// that the result matches what was reported and that the heap holds nothing of the run. A broken
// invariant aborts with a description, which libFuzzer reports as a crash with the input.
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "api/driver.h"
#include "base/state.h"
#include "base/trap.h"
#include "memory/heap.h"
#include "nuv.h"

namespace {

// Stack of the run thread: the same as the console host gives a run.
constexpr size_t RUN_STACK_SIZE = 256u * 1024 * 1024;

// How long a run may go on before the watchdog asks it to stop (milliseconds); overridden by
// NUV_FUZZ_STOP_MS.
constexpr long DEFAULT_STOP_AFTER_MS = 200;

// How long a run may take to end once it was asked to stop before it counts as a hang.
constexpr long STOP_GRACE_MS = 10000;

// The longest error text raise_error can build (its buffer less the terminating NUL).
constexpr size_t MAX_ERROR_TEXT = 699;

// The fixed module that the wrapped runs load: inits (one nested), a list and a trigger.
const char* const FIXED_MODULE = "module fuzzmod:\n"
                                 "    if state == \"start\":\n"
                                 "        count = 0\n"
                                 "        items = [1, \"two\", [3, none], true]\n"
                                 "        trigger count > 2 until 1000:\n"
                                 "            print \"fuzzmod count \", count\n"
                                 "    init twice(n):\n"
                                 "        return n * 2\n"
                                 "    init bump:\n"
                                 "        count = count + 1\n"
                                 "        return count\n"
                                 "    init outer(a, b):\n"
                                 "        init inner(c):\n"
                                 "            return c + 1\n"
                                 "        return outer.inner(a) + b\n"
                                 "    if state == none:\n"
                                 "        print \"fuzzmod final \", count, \" \", items\n";

// The app that loads the input as a module and then lets triggers and modules work a little.
const char* const MODULE_HOST = "app fuzzhost:\n"
                                "    load fuzzmod.nuv fuzzin.nuv\n"
                                "    repeat 3:\n"
                                "        x = fuzzmod.bump()\n"
                                "    print fuzzin.state\n";

// What one run's callback has seen.
struct RunCheck {
    const char* mode;          // which of the three ways, for messages
    bool source_is_utf8;       // the input is valid UTF-8, so every printed line must be too
    int32_t errors;            // OUTPUT_ERROR calls
    int64_t calls;             // all calls
    int64_t calls_after_error; // calls that came after an OUTPUT_ERROR
    std::string error;         // the error text, when there was one
};

// Scratch folders of this process: the wrapped runs use the first, raw runs its "raw" subfolder.
std::string scratch_dir;
std::string raw_dir;
long stop_after_ms = DEFAULT_STOP_AFTER_MS;

[[noreturn]] void fail(const RunCheck& check, const char* what) {
    std::fprintf(stderr, "\nnuv fuzz invariant broken (%s run): %s\n", check.mode, what);
    if (!check.error.empty()) {
        std::fprintf(stderr, "error text: %s\n", check.error.c_str());
    }
    std::abort();
}

// True when text holds only complete, shortest-form UTF-8 sequences of scalar values.
bool is_valid_utf8(const unsigned char* text, size_t length) {
    size_t i = 0;
    while (i < length) {
        unsigned char lead = text[i];
        size_t extra;
        uint32_t code;
        if (lead < 0x80) {
            i++;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07u;
        } else {
            return false;
        }
        if (length - i <= extra) {
            return false;
        }
        for (size_t k = 1; k <= extra; k++) {
            if ((text[i + k] & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (text[i + k] & 0x3Fu);
        }
        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// The output callback: keeps nothing, checks the contract of every call.
void check_output(const char* text, int32_t kind, void* user) {
    RunCheck& check = *static_cast<RunCheck*>(user);
    check.calls++;
    if (check.errors > 0) {
        check.calls_after_error++;
    }
    if (text == nullptr) {
        fail(check, "output text is null");
    }
    size_t length = std::strlen(text); // reads up to the NUL: the sanitizer sees a missing one
    switch (kind) {
    case OUTPUT_LINE:
        // A source that is not UTF-8 and cannot be converted runs unconverted, so only a UTF-8
        // source promises UTF-8 lines.
        if (check.source_is_utf8 &&
            !is_valid_utf8(reinterpret_cast<const unsigned char*>(text), length)) {
            fail(check, "a printed line is not valid UTF-8");
        }
        break;
    case OUTPUT_ERROR:
        check.errors++;
        check.error.assign(text, length);
        if (check.errors > 1) {
            fail(check, "more than one OUTPUT_ERROR in one run");
        }
        if (length == 0 || length > MAX_ERROR_TEXT) {
            fail(check, "error text empty or longer than 699 bytes");
        }
        if (std::strstr(text, ": ") == nullptr) {
            fail(check, "error text without the file prefix");
        }
        break;
    case OUTPUT_CLEAR:
        if (length != 0) {
            fail(check, "a clear-screen request with a text");
        }
        break;
    default:
        fail(check, "unknown output kind");
    }
}

// The run thread: one for the whole process, with the console host's large stack, so that runs
// do not pay for making a thread. The calling thread hands it a job and watches the clock.
struct RunWorker {
    pthread_mutex_t lock;  // guards the fields below
    pthread_cond_t posted; // a job was posted, or one was finished
    const char* path;      // the app file of the posted job; null when none is waiting
    RunCheck* check;       // the callback's record of the posted job
    int32_t result;        // run_program's result of the finished job
    bool done;             // the posted job is finished
};

RunWorker worker = {
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, nullptr, nullptr, -1, false};

void* run_worker(void*) {
    pthread_mutex_lock(&worker.lock);
    for (;;) {
        while (worker.path == nullptr) {
            pthread_cond_wait(&worker.posted, &worker.lock);
        }
        const char* path = worker.path;
        RunCheck* check = worker.check;
        pthread_mutex_unlock(&worker.lock);
        int32_t result = run_program(path, check_output, check);
        pthread_mutex_lock(&worker.lock);
        worker.path = nullptr;
        worker.result = result;
        worker.done = true;
        pthread_cond_broadcast(&worker.posted);
    }
}

void start_worker() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, RUN_STACK_SIZE);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, run_worker, nullptr) != 0) {
        std::fprintf(stderr, "nuv fuzz: cannot start the run thread\n");
        std::abort();
    }
    pthread_attr_destroy(&attributes);
    pthread_detach(thread);
}

timespec deadline_after(long ms) {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += (ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec++;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

// Waits (lock held) until the posted job is done or the deadline passes; true when done.
bool wait_for_run(long ms) {
    timespec deadline = deadline_after(ms);
    while (!worker.done) {
        if (pthread_cond_timedwait(&worker.posted, &worker.lock, &deadline) == ETIMEDOUT) {
            return worker.done;
        }
    }
    return true;
}

// Runs the app at path on the run thread, stopping it after stop_after_ms, and checks the run as
// a whole.
void run_checked(const std::string& path, const char* mode, bool source_is_utf8) {
    RunCheck check = {mode, source_is_utf8, 0, 0, 0, {}};
    pthread_mutex_lock(&worker.lock);
    worker.path = path.c_str();
    worker.check = &check;
    worker.done = false;
    pthread_cond_broadcast(&worker.posted);
    bool stop_requested = false;
    if (!wait_for_run(stop_after_ms)) {
        // request_stop is safe from any thread; a request that comes after the run ended is
        // cleared by the next run's start.
        request_stop();
        stop_requested = true;
        if (!wait_for_run(STOP_GRACE_MS)) {
            fail(check, "the run did not end within 10 s of a stop request");
        }
    }
    int32_t result = worker.result;
    pthread_mutex_unlock(&worker.lock);
    if (result != 0 && result != 1) {
        fail(check, "run_program returned neither 0 nor 1");
    }
    if ((result == 1) != (check.errors == 1)) {
        fail(check, "the result does not match the errors reported");
    }
    if (check.calls_after_error > 0) {
        fail(check, "output after the error");
    }
    const char* stopped = message_text(MSG_STOPPED);
    size_t stopped_length = std::strlen(stopped);
    if (!stop_requested && check.error.size() > stopped_length + 2 &&
        check.error.compare(check.error.size() - stopped_length - 2, std::string::npos,
                            std::string(": ") + stopped) == 0) {
        fail(check, "\"stopped\" without a stop request");
    }
    if (heap_live_blocks() != 0) {
        fail(check, "heap blocks still live after the run");
    }
}

void write_file(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "nuv fuzz: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        std::abort();
    }
}

// The input's lines, each indented by four spaces under header (line ends kept as they were).
std::string indented_under(const char* header, const uint8_t* data, size_t size) {
    std::string text = header;
    text += "\n    ";
    for (size_t i = 0; i < size; i++) {
        text += static_cast<char>(data[i]);
        if (data[i] == '\n' && i + 1 < size) {
            text += "    ";
        }
    }
    return text;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The file name for a raw run: the stem of an "app NAME:" first line when the input starts with
// one (after blank and comment lines), so that seed programs keep their own names; else fuzz.nuv.
std::string raw_file_name(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size < 4096 ? size : 4096);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line =
            text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] != '#') {
            if (line.compare(0, 4, "app ") != 0) {
                break;
            }
            size_t start = line.find_first_not_of(' ', 4);
            size_t stop = start;
            while (stop < line.size() && stop - start < 64 &&
                   (is_ascii_letter(line[stop]) ||
                    (stop > start &&
                     (line[stop] == '_' || (line[stop] >= '0' && line[stop] <= '9'))))) {
                stop++;
            }
            std::string stem = start == std::string::npos ? "" : line.substr(start, stop - start);
            if (!stem.empty() && stem != "fuzzmod") {
                return stem + ".nuv";
            }
            break;
        }
        if (end == std::string::npos) {
            break;
        }
        pos = end + 1;
    }
    return "fuzz.nuv";
}

void remove_scratch() {
    if (!scratch_dir.empty()) {
        std::string command = "rm -rf '" + scratch_dir + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "nuv fuzz: could not remove %s\n", scratch_dir.c_str());
        }
    }
}

void make_scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/nuv-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "nuv fuzz: cannot make a scratch folder: %s\n", std::strerror(errno));
        std::abort();
    }
    scratch_dir = pattern;
    raw_dir = scratch_dir + "/raw";
    if (mkdir(raw_dir.c_str(), 0700) != 0) {
        std::fprintf(stderr, "nuv fuzz: cannot make %s\n", raw_dir.c_str());
        std::abort();
    }
    write_file(scratch_dir + "/fuzzmod.nuv", FIXED_MODULE);
    write_file(raw_dir + "/fuzzmod.nuv", FIXED_MODULE);
    write_file(scratch_dir + "/fuzzhost.nuv", MODULE_HOST);
    std::atexit(remove_scratch);
}

} // namespace

// Large allocations fail instead of ending the process: a program that doubles a text must end
// with "out of memory" in a fuzz run too, well before the fuzzer's memory limit.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* stop = std::getenv("NUV_FUZZ_STOP_MS");
    if (stop != nullptr && std::atol(stop) > 0) {
        stop_after_ms = std::atol(stop);
    }
    make_scratch();
    start_worker();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bool utf8 = is_valid_utf8(data, size);
    std::string raw_path = raw_dir + "/" + raw_file_name(data, size);
    write_file(raw_path, std::string(reinterpret_cast<const char*>(data), size));
    run_checked(raw_path, "raw", utf8);
    unlink(raw_path.c_str());

    std::string app_path = scratch_dir + "/fuzzapp.nuv";
    write_file(app_path, indented_under("app fuzzapp:\n    load fuzzmod.nuv", data, size));
    run_checked(app_path, "app", utf8);

    write_file(scratch_dir + "/fuzzin.nuv", indented_under("module fuzzin:", data, size));
    run_checked(scratch_dir + "/fuzzhost.nuv", "module", utf8);
    return 0;
}
