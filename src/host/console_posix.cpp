// The console on Linux and other POSIX systems. There is no console code page: terminals take
// UTF-8 as it is. Standard output is written with writev, a line in one write, and a full pipe
// or terminal is waited for. A reader that goes away (nuv prog.nuv | head -1) makes writes fail
// instead of killing the process, so that the run ends through its own cleanup. The screen is
// cleared with the terminal's escape sequence, and only on a terminal. The run gets a thread
// whose stack takes a share of the memory the process may use.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/console.h"

namespace {

// Stack of the thread that runs the program: an eighth of the memory that the process may use,
// between 1 MB and 256 MB. The deepest nesting the language allows needs a few MB, and the stack
// is reserved whole and counts against both the address-space and the data limit (ulimit -v,
// ulimit -d), so a fixed large stack would leave less for the program's data under a larger limit
// than a small one does. Both grow with the limit: a program that runs under one limit runs under
// every larger one.
constexpr size_t RUN_STACK_MAX = size_t{256} << 20;
constexpr size_t RUN_STACK_MIN = size_t{1} << 20;
constexpr rlim_t RUN_STACK_SHARE = 8;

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

static void* run_thread(void* argument) {
    RunRequest* request = static_cast<RunRequest*>(argument);
    request->result = run_program(request->path, request->output, nullptr);
    return nullptr;
}

int32_t console_run_program(const char* path, OutputFn output) {
    RunRequest request = {path, output, 1};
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
