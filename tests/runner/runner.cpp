// Runs one language test against one edition of nuv and compares its standard output and exit
// status with the expectation written in the program (or beside it), or in one row of a table.
// See tests/README.md.
//
//   nuv_test_runner [--messages EN KO] NUV EDITION PROGRAM      run a program, compare
//   nuv_test_runner [--messages EN KO] NUV EDITION TABLE ROW    run one row of a table, compare
//   nuv_test_runner NUV EDITION --usage ARGS                    run nuv with ARGS, expect usage
//
// EN and KO are the programs that list the English and the Korean message catalogue; the Korean
// edition needs them to derive its error line from an English one.
//
// NUV_TEST_WRAPPER (words separated by blanks) is put in front of the command, for example a
// memory checker or Wine; NUV_TEST_TIMEOUT sets the timeout in seconds (default 10).
// NUV_TEST_LINE_ENDS=crlf expects every line of standard output to end in CR LF, as a Windows
// program's text output does, and compares the lines without the CR.
// NUV_TEST_STATUS=output expects exit status 1 whenever any output line is expected, not only
// after an error line: the rule of nuv-check, which says nothing and exits with 0 only for a
// program without hints.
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
#include <set>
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
    std::vector<std::string> lines; // expected output lines, the error line included
    bool found = false;             // any expectation at all
    int error_index = -1;           // the index in lines of the error line, or -1 for none
    std::string error_text;         // the error line without the edition's error prefix
};

// One edition's message catalogue, as its listing program prints it.
struct Catalogue {
    std::vector<std::string> messages; // the error message formats, in message order
    std::string error_prefix;          // what stands before every error line
};

// The program of one table row.
struct Row {
    std::string program; // the text of the file t.nuv
    std::string problem; // why the row cannot be run, or empty
};

// An error text is cut to this many bytes, its location included.
constexpr size_t error_text_bound = 699;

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

// Turns each CR LF of standard output into LF. A LF without a CR before it is a fault of the
// program's line ends, reported like output on standard error so that the test fails.
void drop_carriage_returns(Outcome* outcome) {
    std::string lines;
    lines.reserve(outcome->out.size());
    bool bare = false;
    for (size_t i = 0; i < outcome->out.size(); i++) {
        char c = outcome->out[i];
        if (c == '\r' && i + 1 < outcome->out.size() && outcome->out[i + 1] == '\n') {
            continue;
        }
        if (c == '\n' && (i == 0 || outcome->out[i - 1] != '\r')) {
            bare = true;
        }
        lines += c;
    }
    if (bare) {
        outcome->err += "(a line of standard output ends in LF without CR)\n";
    }
    outcome->out = lines;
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
    const char* line_ends = std::getenv("NUV_TEST_LINE_ENDS");
    if (line_ends != nullptr && std::strcmp(line_ends, "crlf") == 0) {
        drop_carriage_returns(&outcome);
    }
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
        if (is_error) {
            e.error_index = static_cast<int>(e.lines.size());
            e.error_text = text;
        }
        e.lines.push_back(is_error ? error_prefix + text : text);
    }
    return e;
}

// The expectation in the file NAME (NAME.out or NAME.out-ko) beside a program.
bool sidecar_expectation(const std::string& name, const std::string& error_prefix, Expectation* e) {
    bool ok = false;
    std::string text = read_file(name, &ok);
    if (!ok) {
        return false;
    }
    e->found = true;
    e->lines = split_lines(text);
    if (!e->lines.empty() && e->lines.back().rfind(error_prefix, 0) == 0) {
        e->error_index = static_cast<int>(e->lines.size()) - 1;
        e->error_text = e->lines.back().substr(error_prefix.size());
    }
    return true;
}

// Runs a catalogue listing program: every message format, then the usage line and the error
// prefix, one a line.
bool load_catalogue(const std::string& tool, Catalogue* catalogue, std::string* problem) {
    Outcome got = run_command({tool}, "", 10.0);
    std::vector<std::string> lines = split_lines(got.out);
    if (got.status != 0 || lines.size() < 3) {
        *problem = "the catalogue listing " + tool + " failed";
        return false;
    }
    catalogue->error_prefix = lines.back();
    catalogue->messages.assign(lines.begin(), lines.end() - 2);
    return true;
}

// A placeholder of a catalogue format at format[at] ('%'): "%s", "%.Ns", "%d", "%ld" or "%c".
// Returns its conversion letter and sets *end past it and *bound to the byte bound of "%.Ns".
char placeholder_at(const std::string& format, size_t at, size_t* end, size_t* bound) {
    size_t i = at + 1;
    *bound = std::string::npos;
    if (i < format.size() && format[i] == '.') {
        *bound = 0;
        for (i++; i < format.size() && format[i] >= '0' && format[i] <= '9'; i++) {
            *bound = *bound * 10 + static_cast<size_t>(format[i] - '0');
        }
    }
    if (i < format.size() && format[i] == 'l') {
        i++;
    }
    *end = i + 1;
    return i < format.size() ? format[i] : '\0';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Collects in *ways every way in which text[t..] matches format[f..], each placeholder standing
// for any text of its kind: a "%s" for any bytes, a "%d" or "%ld" for a whole number, a "%c"
// for one byte. A way is the list of texts in place of the placeholders, in order.
void match_format(const std::string& format, size_t f, const std::string& text, size_t t,
                  std::vector<std::string>* args, std::vector<std::vector<std::string>>* ways) {
    if (f == format.size()) {
        if (t == text.size()) {
            ways->push_back(*args);
        }
        return;
    }
    if (format[f] != '%') {
        if (t < text.size() && text[t] == format[f]) {
            match_format(format, f + 1, text, t + 1, args, ways);
        }
        return;
    }
    size_t next = 0, bound = 0;
    char conversion = placeholder_at(format, f, &next, &bound);
    size_t last = text.size(); // the furthest end of the text in place of the placeholder
    if (conversion == 's' && bound != std::string::npos && t + bound < last) {
        last = t + bound;
    } else if (conversion == 'c') {
        last = t + 1 <= text.size() ? t + 1 : t;
    } else if (conversion == 'd') {
        size_t digits = t < text.size() && text[t] == '-' ? t + 1 : t;
        while (digits < text.size() && is_digit(text[digits])) {
            digits++;
        }
        last = digits;
    }
    for (size_t end = t; end <= last; end++) {
        std::string arg = text.substr(t, end - t);
        bool fits = conversion == 's' || (conversion == 'c' && arg.size() == 1) ||
                    (conversion == 'd' && !arg.empty() && is_digit(arg.back()));
        if (fits) {
            args->push_back(arg);
            match_format(format, next, text, end, args, ways);
            args->pop_back();
        }
    }
}

// The format with its placeholders replaced by args in order; false when the counts differ.
bool fill_format(const std::string& format, const std::vector<std::string>& args,
                 std::string* out) {
    size_t used = 0;
    for (size_t f = 0; f < format.size();) {
        if (format[f] != '%') {
            out->push_back(format[f++]);
            continue;
        }
        if (used == args.size()) {
            return false;
        }
        size_t bound = 0;
        placeholder_at(format, f, &f, &bound);
        out->append(args[used++]);
    }
    return used == args.size();
}

// The Korean error line that stands for an English error text ("FILE:LINE: MESSAGE" or
// "FILE: MESSAGE"): the English message is looked up in the English catalogue with its
// placeholders as wildcards, and the texts found in their place are filled into the Korean
// message of the same entry, in the same order. The result must be the same whichever entry
// and location matched; otherwise *problem says why there is none.
bool derive_korean(const std::string& english, const Catalogue& en, const Catalogue& ko,
                   std::string* korean, std::string* problem) {
    std::set<std::string> results;
    std::set<std::string> matched;
    for (size_t p = english.find(": "); p != std::string::npos; p = english.find(": ", p + 1)) {
        std::string location = english.substr(0, p + 2), message = english.substr(p + 2);
        for (size_t i = 0; i < en.messages.size() && i < ko.messages.size(); i++) {
            std::vector<std::string> args;
            std::vector<std::vector<std::string>> ways;
            match_format(en.messages[i], 0, message, 0, &args, &ways);
            for (const std::vector<std::string>& way : ways) {
                std::string text = location;
                if (!fill_format(ko.messages[i], way, &text)) {
                    *problem = "the Korean catalogue entry \"" + ko.messages[i] +
                               "\" does not have the placeholders of \"" + en.messages[i] + "\"";
                    return false;
                }
                results.insert(ko.error_prefix + text.substr(0, error_text_bound));
                matched.insert("\"" + en.messages[i] + "\"");
            }
        }
    }
    if (results.size() == 1) {
        *korean = *results.begin();
        return true;
    }
    if (results.empty()) {
        *problem = "no message of the English catalogue matches it";
    } else {
        *problem = "it matches the catalogue in several ways:";
        for (const std::string& m : matched) {
            *problem += " " + m;
        }
    }
    return false;
}

// The row named name of a table. A row starts with "case NAME: LINE", "case NAME:" or
// "file NAME:" at the left margin and runs to the next such line; its lines are the program's,
// under the header "app t:" (with LINE as the first line of the body) for a case, and as the
// whole file for a file row. Blank lines that end a row are left out.
Row table_row(const std::string& table, const std::string& name) {
    Row row;
    bool ok = false;
    std::string text = read_file(table, &ok);
    if (!ok) {
        row.problem = "cannot read the table";
        return row;
    }
    if (!text.empty() && text.back() != '\n') {
        text += '\n'; // the last row ends with the table
    }
    std::vector<std::string> lines = split_lines(text);
    int count = 0;
    bool inside = false;
    std::vector<std::string> program;
    for (size_t number = 1; number <= lines.size(); number++) {
        const std::string& line = lines[number - 1];
        bool is_case = line.rfind("case ", 0) == 0, is_file = line.rfind("file ", 0) == 0;
        if (is_case || is_file) {
            size_t colon = line.find(':');
            std::string row_name = line.substr(5, colon == std::string::npos ? 0 : colon - 5);
            if (row_name.empty() ||
                row_name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                           "abcdefghijklmnopqrstuvwxyz"
                                           "0123456789_") != std::string::npos) {
                row.problem = "line " + std::to_string(number) +
                              ": a row's name is letters, digits and _, followed by a colon";
                return row;
            }
            inside = row_name == name;
            if (inside) {
                count++;
                program.clear();
                if (is_case) {
                    program.push_back("app t:");
                    size_t first = line.find_first_not_of(' ', colon + 1);
                    if (first != std::string::npos) {
                        program.push_back("    " + line.substr(first));
                    }
                }
            }
            continue;
        }
        if (inside) {
            program.push_back(line);
        }
    }
    while (!program.empty() && program.back().find_first_not_of(" \t\r") == std::string::npos) {
        program.pop_back();
    }
    if (count != 1) {
        row.problem = count == 0 ? "no row named " + name : "more than one row named " + name;
    }
    for (const std::string& line : program) {
        row.program += line + "\n";
    }
    return row;
}

// Writes text as the file t.nuv in a new folder of its own; returns the file's path.
std::string write_row_file(const std::string& text) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/nuv-row-XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    std::string path = std::string(folder.data()) + "/t.nuv";
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) {
        std::perror(path.c_str());
        std::exit(2);
    }
    return path;
}

void remove_row_file(const std::string& path) {
    std::remove(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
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

// The programs that list the English and the Korean catalogue, if given.
struct Listings {
    std::string en_tool, ko_tool; // the catalogue listing programs, or empty
};

// The Korean expectation of a test. Written Korean lines (explicit) are taken as they are, but
// their error line must also agree with the one derived from the English error line wherever
// that can be derived. Without them the English lines stand, with the error line derived.
bool korean_expectation(const Expectation& english, const Expectation& written,
                        const Listings& tools, Expectation* result, std::string* problem) {
    *result = written.found ? written : english;
    if (english.error_index < 0) {
        if (!written.found || written.error_index < 0) {
            return true;
        }
        *problem = "the Korean lines expect an error but the English lines do not";
        return false;
    }
    if (tools.en_tool.empty() || tools.ko_tool.empty()) {
        if (written.found) {
            return true;
        }
        *problem = "an error is expected: the Korean line needs the catalogue listings "
                   "(--messages EN KO) or an expect-ko line";
        return false;
    }
    Catalogue en, ko;
    if (!load_catalogue(tools.en_tool, &en, problem) ||
        !load_catalogue(tools.ko_tool, &ko, problem)) {
        return false;
    }
    std::string derived;
    if (!derive_korean(english.error_text, en, ko, &derived, problem)) {
        if (written.found) {
            return true; // a message the catalogue cannot explain, such as a cut one
        }
        *problem = "cannot derive the Korean error line from \"" + english.error_text +
                   "\": " + *problem + "; write an expect-ko line";
        return false;
    }
    if (!written.found) {
        result->lines[static_cast<size_t>(english.error_index)] = derived;
        return true;
    }
    if (written.error_index < 0 ||
        written.lines[static_cast<size_t>(written.error_index)] != derived) {
        *problem = "the written Korean error line differs from the one derived from the "
                   "English line: " +
                   derived;
        return false;
    }
    return true;
}

// Runs the program at path (the test program itself, or a table row written out) and compares
// its output with the expectation of the edition; what names the test in messages.
int check_program(const std::string& program, const std::string& path, const std::string& source,
                  const std::string& what, const std::string& edition, const Listings& tools,
                  std::vector<std::string> command, double timeout) {
    bool is_row = path != program;
    Expectation english, written;
    std::string base = program.substr(0, program.size() - 4); // without ".nuv"
    bool sidecar = !is_row && sidecar_expectation(base + ".out", "error ", &english);
    if (sidecar && edition == "ko") {
        sidecar_expectation(base + ".out-ko", "에러 ", &written);
    }
    if (!sidecar) {
        english = inline_expectation(source, "expect", "error ");
        if (edition == "ko") {
            written = inline_expectation(source, "expect-ko", "에러 ");
        }
    }
    Expectation expectation = english;
    std::string problem;
    if (edition == "ko" && !korean_expectation(english, written, tools, &expectation, &problem)) {
        std::printf("FAIL %s: %s\n", what.c_str(), problem.c_str());
        return 1;
    }
    if (!expectation.found) {
        std::printf("FAIL %s: no expectation\n", what.c_str());
        return 1;
    }
    command.push_back(path);
    // Run from elsewhere than the program's folder, so that modules are found through the
    // program's own path.
    Outcome got = run_command(command, "/", timeout);
    const char* status_rule = std::getenv("NUV_TEST_STATUS");
    bool fails_on_output = status_rule != nullptr && std::strcmp(status_rule, "output") == 0;
    int status =
        expectation.error_index >= 0 || (fails_on_output && !expectation.lines.empty()) ? 1 : 0;
    int result = report(what, expectation.lines, got, status);
    if (result != 0 && is_row) {
        std::printf("  the row's program t.nuv:\n%s", source.c_str());
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    Listings tools;
    int first = 1;
    if (argc > 3 && std::strcmp(argv[1], "--messages") == 0) {
        tools.en_tool = argv[2];
        tools.ko_tool = argv[3];
        first = 4;
    }
    if (argc - first < 3) {
        std::fprintf(stderr, "usage: nuv_test_runner [--messages EN KO] NUV EDITION "
                             "PROGRAM | TABLE ROW | --usage [ARGS]\n");
        return 2;
    }
    std::string nuv = argv[first], edition = argv[first + 1], program = argv[first + 2];
    const char* timeout_text = std::getenv("NUV_TEST_TIMEOUT");
    double timeout = timeout_text != nullptr ? std::atof(timeout_text) : 10.0;
    std::vector<std::string> command = wrapper_words();
    command.push_back(nuv);

    if (program == "--usage") {
        for (int i = first + 3; i < argc; i++) {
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

    // A table row is written out as a program of its own; a program is run where it is.
    std::string what = program, path = program, source;
    bool is_row = argc - first > 3;
    if (is_row) {
        std::string name = argv[first + 3];
        what = program + ":" + name;
        Row row = table_row(program, name);
        if (!row.problem.empty()) {
            std::printf("FAIL %s: %s\n", what.c_str(), row.problem.c_str());
            return 1;
        }
        source = row.program;
        path = write_row_file(source);
    } else {
        bool ok = false;
        source = read_file(program, &ok);
    }
    int result = check_program(program, path, source, what, edition, tools, command, timeout);
    if (is_row) {
        remove_row_file(path);
    }
    return result;
}
