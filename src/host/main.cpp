// The console host: checks the command line, runs the one program with its output going to
// standard output, and turns the run's result into the exit status. The run gets a thread of its
// own with a large stack, so that deeply nested programs have room before the interpreter's
// stack guard stops them; under an address-space limit the stack takes a share of the limit.
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "nuv.h"
#include "run/messages.h"

// Stack of the thread that runs the program: an eighth of the address space that the process may
// use, between 1 MB and 256 MB. The deepest nesting the language allows needs a few MB, and the
// stack is reserved whole, so under a limit (ulimit -v) a fixed large stack would leave less for
// the program's data under a larger limit than a small one does. Both grow with the limit: a
// program that runs under one limit runs under every larger one.
constexpr size_t RUN_STACK_MAX = size_t{256} << 20;
constexpr size_t RUN_STACK_MIN = size_t{1} << 20;
constexpr rlim_t RUN_STACK_SHARE = 8;

static size_t run_stack_size() {
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return RUN_STACK_MAX;
    }
    rlim_t share = limit.rlim_cur / RUN_STACK_SHARE;
    if (share > RUN_STACK_MAX) {
        return RUN_STACK_MAX;
    }
    return share < RUN_STACK_MIN ? RUN_STACK_MIN : static_cast<size_t>(share);
}

// Home the cursor and clear the screen, for a terminal.
static const char CLEAR_SCREEN_SEQUENCE[] = "\x1b[H\x1b[2J";

static void write_line(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// On a terminal the screen is cleared; when output goes to a file or a pipe nothing is written.
static void clear_screen() {
    std::fflush(stdout);
    if (isatty(STDOUT_FILENO)) {
        std::fwrite(CLEAR_SCREEN_SEQUENCE, 1, sizeof CLEAR_SCREEN_SEQUENCE - 1, stdout);
        std::fflush(stdout);
    }
}

// The host's output callback: everything goes to standard output, flushed at once.
static void console_output(const char* text, int32_t kind, void*) {
    if (kind == OUTPUT_ERROR) {
        std::fwrite(catalogue_error_prefix, 1, std::strlen(catalogue_error_prefix), stdout);
        write_line(text);
    } else if (kind == OUTPUT_CLEAR) {
        clear_screen();
    } else {
        write_line(text);
    }
}

// What the run thread is given and gives back.
struct RunRequest {
    const char* path; // the app file as given on the command line
    int32_t result;   // run_program's result
};

static void* run_thread(void* argument) {
    RunRequest* request = static_cast<RunRequest*>(argument);
    request->result = run_program(request->path, console_output, nullptr);
    return nullptr;
}

// Runs the program on a thread with a large stack; on the calling thread if none can be made.
static int32_t run_with_large_stack(const char* path) {
    RunRequest request = {path, 1};
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) != 0) {
        return run_program(path, console_output, nullptr);
    }
    bool started = pthread_attr_setstacksize(&attributes, run_stack_size()) == 0 &&
                   pthread_create(&thread, &attributes, run_thread, &request) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        return run_program(path, console_output, nullptr);
    }
    pthread_join(thread, nullptr);
    return request.result;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fwrite(catalogue_usage, 1, std::strlen(catalogue_usage), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        return 1;
    }
    return run_with_large_stack(argv[1]);
}
