// Runs one language test against one edition of nuv and compares its standard output and exit
// status with the expectation written in the program (or beside it). See tests/README.md.
//
//   nuv_test_runner NUV EDITION PROGRAM     run the program, compare
//   nuv_test_runner NUV EDITION --usage ARGS  run nuv with ARGS, expect the usage line
//
// NUV_TEST_WRAPPER (words separated by blanks) is put in front of the command, for example a
// memory checker; NUV_TEST_TIMEOUT sets the timeout in seconds (default 10).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    std::string out; // standard output
    std::string err; // standard error
    int status = -1; // exit status, or -1 when killed
    bool timed_out = false;
};

struct Expectation {
    std::vector<std::string> lines; // expected output lines
    bool found = false;             // any expectation at all
    bool has_error = false;         // an error line is expected
};

std::string read_file(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> wrapper_words() {
    std::vector<std::string> words;
    const char* wrapper = std::getenv("NUV_TEST_WRAPPER");
    if (wrapper != nullptr) {
        std::istringstream in(wrapper);
        std::string word;
        while (in >> word) {
            words.push_back(word);
        }
    }
    return words;
}

double now_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs argv in directory dir with standard input closed, collecting both outputs.
Outcome run_command(const std::vector<std::string>& argv, const std::string& dir, double timeout) {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    pid_t child = fork();
    if (child == 0) {
        int null_in = open("/dev/null", O_RDONLY);
        dup2(null_in, 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        close(out_pipe[0]);
        close(err_pipe[0]);
        if (!dir.empty() && chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    Outcome outcome;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int open_count = 2;
    double deadline = now_seconds() + timeout;
    char buffer[65536];
    while (open_count > 0) {
        double left = deadline - now_seconds();
        if (left <= 0) {
            outcome.timed_out = true;
            kill(child, SIGKILL);
            break;
        }
        if (poll(fds, 2, static_cast<int>(left * 1000) + 1) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    open_count--;
                } else {
                    (i == 0 ? outcome.out : outcome.err).append(buffer, static_cast<size_t>(n));
                }
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// The expectation comments of one edition: "expect" or "expect-ko" lines.
Expectation inline_expectation(const std::string& source, const std::string& kind,
                               const std::string& error_prefix) {
    Expectation e;
    for (std::string line : split_lines(source)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        size_t hash = line.find('#');
        while (hash != std::string::npos) {
            size_t p = line.find_first_not_of(" \t", hash + 1);
            if (p != std::string::npos && line.compare(p, 6, "expect") == 0) {
                break;
            }
            hash = line.find('#', hash + 1);
        }
        if (hash == std::string::npos) {
            continue;
        }
        std::string rest = line.substr(line.find_first_not_of(" \t", hash + 1));
        if (rest.rfind("expect-nothing", 0) == 0) {
            e.found = true;
            continue;
        }
        std::string plain = kind + ":", error = kind + " error:";
        std::string text;
        bool is_error = false;
        if (rest.rfind(plain, 0) == 0) {
            text = rest.substr(plain.size());
        } else if (rest.rfind(error, 0) == 0) {
            text = rest.substr(error.size());
            is_error = true;
        } else {
            continue;
        }
        if (!text.empty() && text[0] == ' ') {
            text.erase(0, 1);
        }
        e.found = true;
        e.has_error = e.has_error || is_error;
        e.lines.push_back(is_error ? error_prefix + text : text);
    }
    return e;
}

// The expectation of a NAME.out / NAME.out-ko file beside the program.
bool sidecar_expectation(const std::string& base, const std::string& edition,
                         const std::string& error_prefix, Expectation* e) {
    bool ok = false;
    std::string text;
    if (edition == "ko") {
        text = read_file(base + ".out-ko", &ok);
    }
    if (!ok) {
        text = read_file(base + ".out", &ok);
    }
    if (!ok) {
        return false;
    }
    e->found = true;
    e->lines = split_lines(text);
    e->has_error = !e->lines.empty() && e->lines.back().rfind(error_prefix, 0) == 0;
    return true;
}

int report(const std::string& what, const std::vector<std::string>& expected, const Outcome& got,
           int expected_status) {
    std::vector<std::string> actual = split_lines(got.out);
    bool same =
        actual == expected && got.status == expected_status && got.err.empty() && !got.timed_out;
    if (same) {
        return 0;
    }
    std::printf("FAIL %s\n", what.c_str());
    if (got.timed_out) {
        std::printf("  timed out\n");
    }
    std::printf("  exit status: expected %d, got %d\n", expected_status, got.status);
    if (!got.err.empty()) {
        std::printf("  standard error (must stay empty):\n%s\n", got.err.c_str());
    }
    size_t n = expected.size() > actual.size() ? expected.size() : actual.size();
    for (size_t i = 0; i < n; i++) {
        const char* e = i < expected.size() ? expected[i].c_str() : "<nothing>";
        const char* a = i < actual.size() ? actual[i].c_str() : "<nothing>";
        std::printf("  %s line %zu\n    expected: %s\n    actual:   %s\n",
                    std::strcmp(e, a) == 0 ? "  " : "!!", i + 1, e, a);
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: nuv_test_runner NUV EDITION PROGRAM | --usage [ARGS]\n");
        return 2;
    }
    std::string nuv = argv[1], edition = argv[2], program = argv[3];
    std::string error_prefix = edition == "ko" ? "에러 " : "error ";
    const char* timeout_text = std::getenv("NUV_TEST_TIMEOUT");
    double timeout = timeout_text != nullptr ? std::atof(timeout_text) : 10.0;
    std::vector<std::string> command = wrapper_words();
    command.push_back(nuv);

    if (program == "--usage") {
        for (int i = 4; i < argc; i++) {
            command.push_back(argv[i]);
        }
        std::string usage =
            edition == "ko" ? "사용법: nuv 파일이름.nuv" : "usage: nuv FILENAME.nuv";
        Outcome got = run_command(command, "", timeout);
        if (got.out != usage + "\n") {
            std::printf("FAIL usage: got [%s]\n", got.out.c_str());
            return 1;
        }
        return report("usage", {usage}, got, 1);
    }

    std::string base = program.substr(0, program.size() - 4); // without ".nuv"
    Expectation expectation;
    if (!sidecar_expectation(base, edition, error_prefix, &expectation)) {
        bool ok = false;
        std::string source = read_file(program, &ok);
        if (edition == "ko") {
            expectation = inline_expectation(source, "expect-ko", error_prefix);
        }
        if (!expectation.found) {
            expectation = inline_expectation(source, "expect", "error ");
            if (edition == "ko" && expectation.has_error) {
                std::printf("FAIL %s: an error is expected but there is no expect-ko line\n",
                            program.c_str());
                return 1;
            }
        }
    }
    if (!expectation.found) {
        std::printf("FAIL %s: no expectation\n", program.c_str());
        return 1;
    }
    command.push_back(program);
    // Run from elsewhere than the program's folder, so that modules are found through the
    // program's own path.
    Outcome got = run_command(command, "/", timeout);
    return report(program, expectation.lines, got, expectation.has_error ? 1 : 0);
}
