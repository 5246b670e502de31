// The console host: checks the command line, runs the one program with its output going to
// standard output, and turns the run's result into the exit status. The run gets a thread of its
// own with a large stack, so that deeply nested programs have room before the interpreter's
// stack guard stops them; under an address-space limit the stack takes a share of the limit.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "nuv.h"
#include "run/messages.h"

// Stack of the thread that runs the program: an eighth of the memory that the process may use,
// between 1 MB and 256 MB. The deepest nesting the language allows needs a few MB, and the stack
// is reserved whole and counts against both the address-space and the data limit (ulimit -v,
// ulimit -d), so a fixed large stack would leave less for the program's data under a larger limit
// than a small one does. Both grow with the limit: a program that runs under one limit runs under
// every larger one.
constexpr size_t RUN_STACK_MAX = size_t{256} << 20;
constexpr size_t RUN_STACK_MIN = size_t{1} << 20;
constexpr rlim_t RUN_STACK_SHARE = 8;

// The smaller of the two limits in force; RLIM_INFINITY when neither is set.
static rlim_t memory_limit() {
    const int resources[] = {RLIMIT_AS, RLIMIT_DATA};
    rlim_t smallest = RLIM_INFINITY;
    for (int resource : resources) {
        struct rlimit limit;
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            (smallest == RLIM_INFINITY || limit.rlim_cur < smallest)) {
            smallest = limit.rlim_cur;
        }
    }
    return smallest;
}

static size_t run_stack_size() {
    rlim_t limit = memory_limit();
    if (limit == RLIM_INFINITY) {
        return RUN_STACK_MAX;
    }
    rlim_t share = limit / RUN_STACK_SHARE;
    if (share > RUN_STACK_MAX) {
        return RUN_STACK_MAX;
    }
    return share < RUN_STACK_MIN ? RUN_STACK_MIN : static_cast<size_t>(share);
}

// Home the cursor and clear the screen, for a terminal.
static const char CLEAR_SCREEN_SEQUENCE[] = "\x1b[H\x1b[2J";

// Set once standard output could not be written (its reader has gone, the disk is full): from
// then on nothing more is written, the run has been asked to stop, and the exit status is 1.
// Only the run thread sets it; the main thread reads it after joining that thread.
static bool output_lost = false;

// Writes the pieces to standard output whole. A write cut short goes on where it stopped, and
// when standard output is a non-blocking pipe or terminal that is full, it waits until it can
// take more. Returns false when a write fails for any other reason.
static bool write_all(iovec* pieces, int count) {
    while (count > 0) {
        ssize_t written = writev(STDOUT_FILENO, pieces, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready = {STDOUT_FILENO, POLLOUT, 0};
            poll(&ready, 1, -1);
            continue;
        }
        if (written < 0) {
            return false;
        }
        size_t left = static_cast<size_t>(written);
        while (count > 0 && left >= pieces->iov_len) {
            left -= pieces->iov_len;
            pieces++;
            count--;
        }
        if (count > 0) {
            if (written == 0) {
                return false; // nothing taken although bytes were offered
            }
            pieces->iov_base = static_cast<char*>(pieces->iov_base) + left;
            pieces->iov_len -= left;
        }
    }
    return true;
}

// Writes up to three texts as one piece of output, unless output was lost before. When the write
// fails, the run is stopped: a program printing in an endless loop would otherwise go on for ever
// with nobody to read it.
static void write_output(const char* first, const char* second = "", const char* third = "") {
    if (output_lost) {
        return;
    }
    iovec pieces[3] = {{const_cast<char*>(first), std::strlen(first)},
                       {const_cast<char*>(second), std::strlen(second)},
                       {const_cast<char*>(third), std::strlen(third)}};
    if (!write_all(pieces, 3)) {
        output_lost = true;
        request_stop();
    }
}

// On a terminal the screen is cleared; when output goes to a file or a pipe nothing is written.
static void clear_screen() {
    if (isatty(STDOUT_FILENO)) {
        write_output(CLEAR_SCREEN_SEQUENCE);
    }
}

// The host's output callback: everything goes to standard output at once, a line in one write.
static void console_output(const char* text, int32_t kind, void*) {
    if (kind == OUTPUT_ERROR) {
        write_output(catalogue_error_prefix, text, "\n");
    } else if (kind == OUTPUT_CLEAR) {
        clear_screen();
    } else {
        write_output(text, "\n");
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

// A reader of standard output that goes away (nuv prog.nuv | head -1) makes writes fail instead
// of killing the process, so that the run ends through its own cleanup with status 1.
int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    if (argc != 2) {
        write_output(catalogue_usage, "\n");
        return 1;
    }
    int32_t result = run_with_large_stack(argv[1]);
    return output_lost ? 1 : result;
}
