// The console on Linux and other POSIX systems. There is no console code page: terminals take
// UTF-8 as it is. Standard output is written with writev, a line in one write, and a full pipe
// or terminal is waited for. A reader that goes away (nuv prog.nuv | head -1) makes writes fail
// instead of killing the process, so that the run ends through its own cleanup. The screen is
// cleared with the terminal's escape sequence, and only on a terminal. The run gets a thread
// whose stack takes a share of the memory the process may use, and shares the main thread's heap.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Known once a system header has been read.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "host/console.h"
#include "memory/heap.h"
#include "platform/platform.h"

namespace {

// Stack of the thread that runs the program, out of what the address-space and data-size limits
// leave unmapped when the run starts (ulimit -v, ulimit -d; platform_memory_bounds): an eighth of
// it, at most 256 MB, but at least 256 KB, or half of it where 256 KB is more than half. The
// stack is reserved whole and counts against both limits, and the run's data gets a share of
// what is left after it (memory/heap.h), so both grow with the limit: a program that runs under
// one limit runs under every larger one. The deepest nesting the language allows needs a few MB
// (the stack guard stops a program that nests deeper than its stack allows), the programs of a
// classroom far less. Under the smallest limits the thread is still made, with a stack that a
// larger limit never makes smaller: the run falls back to the main thread, whose growth the
// guard cannot measure against a limit, only where nothing can run anyway.
constexpr uint64_t RUN_STACK_MAX = uint64_t{256} << 20;
constexpr uint64_t RUN_STACK_LEAST = uint64_t{256} << 10;
constexpr uint64_t RUN_STACK_SHARE = 8;

// Home the cursor and clear the screen, for a terminal.
constexpr char CLEAR_SCREEN_SEQUENCE[] = "\x1b[H\x1b[2J";

// Pieces of one line: its texts and the line end.
constexpr int32_t MAX_LINE_PIECES = 8;

} // namespace

uint32_t console_begin() {
    signal(SIGPIPE, SIG_IGN);
    return 0;
}

void console_end(uint32_t) {}

// File names are bytes here, and the argument is passed on as the process received it.
const char* console_program_path(int, char** argv) { return argv[1]; }

const char* console_argument(int, char** argv, int index) { return argv[index]; }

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

bool console_write_line(const char* const* texts, int32_t count) {
    iovec pieces[MAX_LINE_PIECES + 1];
    int32_t used = 0;
    for (int32_t i = 0; i < count && i < MAX_LINE_PIECES; i++) {
        pieces[used++] = {const_cast<char*>(texts[i]), std::strlen(texts[i])};
    }
    pieces[used++] = {const_cast<char*>("\n"), 1};
    return write_all(pieces, used);
}

// Nothing is buffered, so there is nothing to flush on either side of the clearing.
bool console_clear_screen() {
    if (!isatty(STDOUT_FILENO)) {
        return true;
    }
    iovec piece = {const_cast<char*>(CLEAR_SCREEN_SEQUENCE), sizeof CLEAR_SCREEN_SEQUENCE - 1};
    return write_all(&piece, 1);
}

static size_t run_stack_size() {
    MemoryBounds bounds = {NO_MEMORY_BOUND, NO_MEMORY_BOUND, NO_MEMORY_BOUND};
    platform_memory_bounds(&bounds);
    uint64_t left = bounds.address_left;
    uint64_t least = RUN_STACK_LEAST < left / 2 ? RUN_STACK_LEAST : left / 2;
    uint64_t share = left / RUN_STACK_SHARE > least ? left / RUN_STACK_SHARE : least;
    return static_cast<size_t>(share < RUN_STACK_MAX ? share : RUN_STACK_MAX);
}

static void* run_thread(void* argument) {
    RunRequest* request = static_cast<RunRequest*>(argument);
    request->result = run_program(request->path, request->output, nullptr);
    return nullptr;
}

// glibc gives every thread that allocates an arena of its own, reserving 64 MB of address space
// for it (128 MB while it looks for an aligned place). Under an address-space limit these
// reservations either fail, and then every allocation of the thread gets a mapping of its own of
// at least a page, or take a large and, through address randomisation, varying share of the
// limit. With a single arena the run thread's heap grows where the main thread's does, in small
// steps; the main thread allocates nothing while the run is under way.
static void share_one_heap() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

int32_t console_run_program(const char* path, OutputFn output) {
    RunRequest request = {path, output, 1};
    share_one_heap();
    pthread_attr_t attributes;
    pthread_t thread;
    if (pthread_attr_init(&attributes) != 0) {
        return run_program(path, output, nullptr);
    }
    bool started = pthread_attr_setstacksize(&attributes, run_stack_size()) == 0 &&
                   pthread_create(&thread, &attributes, run_thread, &request) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        return run_program(path, output, nullptr);
    }
    pthread_join(thread, nullptr);
    return request.result;
}
