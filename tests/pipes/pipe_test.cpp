// Runs nuv with its standard output going somewhere awkward and checks that no output is lost and
// that no run hangs:
//
//   nuv_pipe_test NUV DIR slow-reader    a non-blocking pipe drained slowly: every one of the
//                                        100002 lines of many_lines.nuv arrives, status 0
//   nuv_pipe_test NUV DIR reader-gone    a pipe whose reader leaves after the first line of
//                                        endless.nuv: nuv ends by itself with status 1
//   nuv_pipe_test NUV DIR full-disk      /dev/full, where every write fails: endless.nuv ends by
//                                        itself with status 1
//
// In every case nuv must end within 60 seconds (it is killed then), not by a signal, and write
// nothing to standard error.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr int TIME_LIMIT_SECONDS = 60;

struct Child {
    pid_t pid;      // the nuv process
    int error_read; // read end of its standard error
};

// Starts nuv on program with standard output on output_fd and standard input closed.
Child start(const std::string& nuv, const std::string& program, int output_fd) {
    int error_pipe[2];
    if (pipe2(error_pipe, O_CLOEXEC) != 0) {
        std::perror("pipe2");
        std::exit(2);
    }
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_DFL); // as a shell starts it, not as this test ignores it
        dup2(output_fd, STDOUT_FILENO);
        dup2(error_pipe[1], STDERR_FILENO);
        int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        execl(nuv.c_str(), nuv.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(error_pipe[1]);
    return Child{pid, error_pipe[0]};
}

// Waits for the child to end, killing it when the time limit passes. Returns a description of
// what went wrong, or "" when it exited with expected_status and wrote nothing to standard error.
std::string finish(Child child, int expected_status, std::chrono::steady_clock::time_point start) {
    int status = 0;
    bool killed = false;
    while (waitpid(child.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(TIME_LIMIT_SECONDS)) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char error_text[300] = {};
    ssize_t error_bytes = read(child.error_read, error_text, sizeof error_text - 1);
    close(child.error_read);
    if (killed) {
        return "still running after " + std::to_string(TIME_LIMIT_SECONDS) + " s";
    }
    if (WIFSIGNALED(status)) {
        return "ended by signal " + std::to_string(WTERMSIG(status));
    }
    if (WEXITSTATUS(status) != expected_status) {
        return "exit status " + std::to_string(WEXITSTATUS(status)) + ", expected " +
               std::to_string(expected_status);
    }
    if (error_bytes > 0) {
        return std::string("standard error: ") + error_text;
    }
    return "";
}

// The 100002 lines of many_lines.nuv.
std::string many_lines_output() {
    std::string expected = "first\n";
    for (int i = 1; i <= 100000; i++) {
        expected += std::to_string(i) + "\n";
    }
    return expected + "last\n";
}

std::string slow_reader(const std::string& nuv, const std::string& dir) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0 || fcntl(fds[1], F_SETFL, O_NONBLOCK) != 0) {
        return "cannot make the pipe";
    }
    auto start_time = std::chrono::steady_clock::now();
    Child child = start(nuv, dir + "/many_lines.nuv", fds[1]);
    close(fds[1]);
    // Much slower than nuv writes, so that the pipe is full most of the time.
    std::string got;
    char piece[4096];
    ssize_t n;
    while ((n = read(fds[0], piece, sizeof piece)) > 0) {
        got.append(piece, static_cast<size_t>(n));
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    close(fds[0]);
    std::string problem = finish(child, 0, start_time);
    if (!problem.empty()) {
        return problem;
    }
    std::string expected = many_lines_output();
    if (got != expected) {
        size_t lines = 0;
        for (char c : got) {
            lines += c == '\n';
        }
        return "output differs: " + std::to_string(lines) + " lines, " +
               std::to_string(got.size()) + " bytes of " + std::to_string(expected.size());
    }
    return "";
}

std::string reader_gone(const std::string& nuv, const std::string& dir) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return "cannot make the pipe";
    }
    auto start_time = std::chrono::steady_clock::now();
    Child child = start(nuv, dir + "/endless.nuv", fds[1]);
    close(fds[1]);
    // Like head -1: one line, then the reader is gone.
    std::string first;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        first += c;
    }
    close(fds[0]);
    if (first != "again") {
        return "first line '" + first + "'";
    }
    return finish(child, 1, start_time);
}

std::string full_disk(const std::string& nuv, const std::string& dir) {
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) {
        return "cannot open /dev/full";
    }
    auto start_time = std::chrono::steady_clock::now();
    Child child = start(nuv, dir + "/endless.nuv", full);
    close(full);
    return finish(child, 1, start_time);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: nuv_pipe_test NUV DIR slow-reader|reader-gone|full-disk\n");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    std::string nuv = argv[1];
    std::string dir = argv[2];
    std::string which = argv[3];
    std::string problem;
    if (which == "slow-reader") {
        problem = slow_reader(nuv, dir);
    } else if (which == "reader-gone") {
        problem = reader_gone(nuv, dir);
    } else if (which == "full-disk") {
        problem = full_disk(nuv, dir);
    } else {
        std::fprintf(stderr, "unknown case %s\n", which.c_str());
        return 2;
    }
    if (!problem.empty()) {
        std::printf("FAIL %s: %s\n", which.c_str(), problem.c_str());
        return 1;
    }
    std::printf("ok   %s\n", which.c_str());
    return 0;
}
