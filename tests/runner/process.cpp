// Running a command with standard input closed and a timeout; reading files and lines.
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Runs a command as a child process and gathers its two output streams, and reads files and splits
// text for the callers. run_command makes the pipes and forks; exec_child replaces the child,
// while collect drains the pipes in the parent before waitpid fetches the status. The time limit
// rests on this monotonic clock, which changes to the system time do not shift.
double now_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// In the child: standard input closed, the outputs on the pipes, then argv in dir.
[[noreturn]] void exec_child(const std::vector<std::string>& argv, const std::string& dir,
                             const int out_pipe[2], const int err_pipe[2]) {
    // A program that reads its input gets end of file at once instead of waiting for a terminal.
    int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (!dir.empty() && chdir(dir.c_str()) != 0) {
        // _exit skips the flushing of stdio buffers copied from the parent, which would otherwise
        // print their contents twice.
        _exit(127);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    // execvp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);
    // Returns only on failure, which then shows up as exit status 127.
    execvp(args[0], args.data());
    _exit(127);
}

// Reads both pipes until they close or the deadline passes (then the child is killed).
void collect(pid_t child, int out_fd, int err_fd, double timeout, Outcome* outcome) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    int open_count = 2;
    double deadline = now_seconds() + timeout;
    char buffer[65536];
    while (open_count > 0) {
        double left = deadline - now_seconds();
        if (left <= 0) {
            outcome->timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        // Adding 1 rounds up: with 0.4 ms left the cast gives 0, and poll would return at once and
        // spin. A timeout or an interrupted call goes back to the deadline check.
        if (poll(fds, 2, static_cast<int>(left * 1000) + 1) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; i++) {
            // A hang-up can arrive with data still in the pipe, so it is read like any input; the
            // end shows when read returns 0.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    close(fds[i].fd);
                    // poll ignores negative descriptors, and the final loop takes -1 as already
                    // closed.
                    fds[i].fd = -1;
                    open_count--;
                } else {
                    (i == 0 ? outcome->out : outcome->err).append(buffer, static_cast<size_t>(n));
                }
            }
        }
    }
    for (pollfd& p : fds) {
        if (p.fd >= 0) {
            close(p.fd);
        }
    }
}

} // namespace

Outcome run_command(const std::vector<std::string>& argv, const std::string& dir, double timeout) {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    pid_t child = fork();
    if (child == 0) {
        exec_child(argv, dir, out_pipe, err_pipe);
    }
    // While the parent held these write ends, the pipes would never report end of file and each
    // run would last until the timeout.
    close(out_pipe[1]);
    close(err_pipe[1]);
    Outcome outcome;
    collect(child, out_pipe[0], err_pipe[0], timeout, &outcome);
    int status = 0;
    // Also reaps a child killed at the deadline, so no zombie is left.
    waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // "a\nb" gives "a" and "b<no line end>", so output lacking its final newline differs from
        // output that has it. Empty text gives no lines.
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string read_file(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    // *ok was settled by opening the file, so an empty file counts as read and returns an empty
    // string.
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}
