// The one reader of the language tests (tests/README.md): runs a test against one edition of nuv
// and compares its standard output and exit status with what the test expects, and answers for
// every other tool that needs to know the tests.
//
//   nuv_test_runner NUV EDITION TEST              run TEST (a program, or TABLE:ROW) with NUV
//   nuv_test_runner NUV EDITION --usage [ARGS]    run NUV with ARGS, expect the usage line
//   nuv_test_runner list [--counts] FOLDER...     every test under the folders, one a line
//   nuv_test_runner expect EDITION TEST           the lines TEST expects in EDITION
//   nuv_test_runner write-row TABLE:ROW FOLDER    the row's program, written as FOLDER/t.nuv
//   nuv_test_runner ctest --prefix PREFIX --root ROOT [--property NAME VALUE]... FOLDER...
//                         -- COMMAND...
//       a CTest script with one test per test under the folders, named PREFIX/PATH (the path
//       relative to ROOT), running COMMAND TEST, with the properties given
//
// Each may be preceded by --messages EN KO: the catalogue listings of the English and the Korean
// edition (tests/tools/messages.cpp), programs or files holding their output. By default they
// are the programs nuv_messages_en and nuv_messages_ko beside this one. With --counts, each test
// is followed by its numbers of expected English lines (each expect-nothing counted as one),
// error lines among them and lines written for the Korean edition, separated by tabs.
//
// NUV_TEST_WRAPPER (words separated by blanks) is put in front of the command, for example a
// memory checker or Wine; NUV_TEST_TIMEOUT sets the timeout in seconds (default 10).
// NUV_TEST_LINE_ENDS=crlf expects every line of standard output to end in CR LF, as a Windows
// program's text output does, and compares the lines without the CR.
// NUV_TEST_STATUS=output expects exit status 1 whenever any output line is expected, not only
// after an error line: the rule of nuv-check, which says nothing and exits with 0 only for a
// program without hints.
#include "catalogue.h"
#include "ctest_script.h"
#include "expectation.h"
#include "format.h"
#include "process.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The catalogue listings given or found, loaded when first needed.
struct Listings {
    std::string en_path, ko_path;
    Catalogue en, ko;
    bool en_loaded = false, ko_loaded = false;
};

// The command line after the options that every form takes.
struct Arguments {
    std::vector<std::string> words;
    Listings listings;
};

constexpr const char* usage_text =
    "usage: nuv_test_runner [--messages EN KO] NUV EDITION TEST | NUV EDITION --usage [ARGS]\n"
    "       nuv_test_runner [--messages EN KO] list [--counts] FOLDER...\n"
    "       nuv_test_runner [--messages EN KO] expect EDITION TEST\n"
    "       nuv_test_runner write-row TABLE:ROW FOLDER\n"
    "       nuv_test_runner ctest --prefix PREFIX --root ROOT [--property NAME VALUE]... "
    "FOLDER... -- COMMAND...\n";

int usage() {
    std::fputs(usage_text, stderr);
    return 2;
}

std::string own_folder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = n > 0 ? std::string(path, static_cast<size_t>(n)) : "";
    return self.substr(0, self.rfind('/') + 1);
}

Arguments parse_arguments(int argc, char** argv) {
    Arguments arguments;
    int first = 1;
    if (argc > 3 && std::strcmp(argv[1], "--messages") == 0) {
        arguments.listings.en_path = argv[2];
        arguments.listings.ko_path = argv[3];
        first = 4;
    } else {
        arguments.listings.en_path = own_folder() + "nuv_messages_en";
        arguments.listings.ko_path = own_folder() + "nuv_messages_ko";
    }
    arguments.words.assign(argv + first, argv + argc);
    return arguments;
}

// The catalogue of an edition, loaded on first use; null, with *problem, when it cannot be.
const Catalogue* catalogue(Listings* listings, const std::string& edition, std::string* problem) {
    bool ko = edition == "ko";
    bool& loaded = ko ? listings->ko_loaded : listings->en_loaded;
    Catalogue& result = ko ? listings->ko : listings->en;
    if (!loaded && !load_catalogue(ko ? listings->ko_path : listings->en_path, &result, problem)) {
        return nullptr;
    }
    loaded = true;
    return &result;
}

// The lines test expects in edition; false, with *problem, when they cannot be told.
bool expectation_of(const TestSource& source, const std::string& edition, Listings* listings,
                    Expectation* result, std::string* problem) {
    if (!source.problem.empty()) {
        *problem = source.problem;
        return false;
    }
    const Catalogue* en = catalogue(listings, "en", problem);
    const Catalogue* ko = edition == "ko" ? catalogue(listings, "ko", problem) : nullptr;
    if (en == nullptr || (edition == "ko" && ko == nullptr)) {
        return false;
    }
    Written written = written_expectations(source, *en, ko);
    return expected_output(written, edition, *en, ko, result, problem);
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

double timeout_seconds() {
    const char* text = std::getenv("NUV_TEST_TIMEOUT");
    return text != nullptr ? std::atof(text) : 10.0;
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

// A path that still names the same file from another folder.
std::string absolute(const std::string& path) {
    return path.find('/') == std::string::npos ? path : std::filesystem::absolute(path).string();
}

// Runs the program under test: nuv with args, behind the wrapper, with the expected line ends.
Outcome run_nuv(const std::string& nuv, const std::vector<std::string>& args,
                const std::string& dir) {
    std::vector<std::string> command = wrapper_words();
    command.push_back(absolute(nuv));
    command.insert(command.end(), args.begin(), args.end());
    Outcome got = run_command(command, dir, timeout_seconds());
    const char* line_ends = std::getenv("NUV_TEST_LINE_ENDS");
    if (line_ends != nullptr && std::strcmp(line_ends, "crlf") == 0) {
        drop_carriage_returns(&got);
    }
    return got;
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

// Writes a row's program as folder/t.nuv; false when it cannot.
bool write_program(const std::string& folder, const std::string& text) {
    std::string path = folder + "/t.nuv";
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out.flush()) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

// A new folder of its own for a row's program.
std::string make_row_folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/nuv-row-XXXXXX";
    std::vector<char> folder(pattern.begin(), pattern.end());
    folder.push_back('\0');
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return folder.data();
}

// Runs a test with nuv and compares. A row is written out as a program of its own in a folder
// of its own; a program is run where it is, from elsewhere than its folder, so that modules are
// found through the program's own path.
int run_test(const std::string& nuv, const std::string& edition, const std::string& test_text,
             Listings* listings) {
    TestId test = parse_test_id(test_text);
    TestSource source = read_test(test);
    Expectation expectation;
    std::string problem;
    if (!expectation_of(source, edition, listings, &expectation, &problem)) {
        std::printf("FAIL %s: %s\n", test_text.c_str(), problem.c_str());
        return 1;
    }
    std::string path = std::filesystem::absolute(test.path).string(), folder;
    if (!test.row.empty()) {
        folder = make_row_folder();
        path = folder + "/t.nuv";
        if (!write_program(folder, source.text)) {
            return 2;
        }
    }
    Outcome got = run_nuv(nuv, {path}, "/");
    const char* status_rule = std::getenv("NUV_TEST_STATUS");
    bool fails_on_output = status_rule != nullptr && std::strcmp(status_rule, "output") == 0;
    int status =
        expectation.error_index >= 0 || (fails_on_output && !expectation.lines.empty()) ? 1 : 0;
    int result = report(test_text, expectation.lines, got, status);
    if (result != 0 && !test.row.empty()) {
        std::printf("  the row's program t.nuv:\n%s", source.text.c_str());
    }
    if (!folder.empty()) {
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }
    return result;
}

// Runs nuv with args, which must print the edition's usage line and exit with status 1.
int run_usage(const std::string& nuv, const std::string& edition,
              const std::vector<std::string>& args, Listings* listings) {
    std::string problem;
    const Catalogue* catalogue_of_edition = catalogue(listings, edition, &problem);
    if (catalogue_of_edition == nullptr) {
        std::printf("FAIL usage: %s\n", problem.c_str());
        return 1;
    }
    return report("usage", {catalogue_of_edition->usage}, run_nuv(nuv, args, ""), 1);
}

// The tests under the folders; false after saying why they cannot be listed.
bool tests_under(const std::vector<std::string>& folders, std::vector<TestId>* tests) {
    std::string problem;
    for (const std::string& folder : folders) {
        if (!list_tests(folder, tests, &problem)) {
            std::fprintf(stderr, "nuv_test_runner: %s\n", problem.c_str());
            return false;
        }
    }
    return true;
}

// The numbers that the case counter adds up, after a test's name.
bool print_counts(const TestId& test, Listings* listings) {
    std::string problem;
    const Catalogue* en = catalogue(listings, "en", &problem);
    if (en == nullptr) {
        std::fprintf(stderr, "nuv_test_runner: %s\n", problem.c_str());
        return false;
    }
    Catalogue ko_lines_only;
    Written written = written_expectations(read_test(test), *en, &ko_lines_only);
    const Expectation& english = written.english;
    std::printf("%s\t%zu\t%d\t%zu\n", test_id_text(test).c_str(),
                english.lines.size() + static_cast<size_t>(english.nothing),
                english.error_index >= 0 ? 1 : 0, written.korean.lines.size());
    return true;
}

int list_command(const std::vector<std::string>& words, Listings* listings) {
    bool counts = !words.empty() && words[0] == "--counts";
    std::vector<std::string> folders(words.begin() + (counts ? 1 : 0), words.end());
    std::vector<TestId> tests;
    if (folders.empty()) {
        return usage();
    }
    if (!tests_under(folders, &tests)) {
        return 1;
    }
    for (const TestId& test : tests) {
        if (!counts) {
            std::printf("%s\n", test_id_text(test).c_str());
        } else if (!print_counts(test, listings)) {
            return 1;
        }
    }
    return 0;
}

int expect_command(const std::vector<std::string>& words, Listings* listings) {
    if (words.size() != 2 || (words[0] != "en" && words[0] != "ko")) {
        return usage();
    }
    TestId test = parse_test_id(words[1]);
    Expectation expectation;
    std::string problem;
    if (!expectation_of(read_test(test), words[0], listings, &expectation, &problem)) {
        std::fprintf(stderr, "nuv_test_runner: %s: %s\n", words[1].c_str(), problem.c_str());
        return 1;
    }
    for (const std::string& line : expectation.lines) {
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int write_row_command(const std::vector<std::string>& words) {
    if (words.size() != 2) {
        return usage();
    }
    TestId test = parse_test_id(words[0]);
    TestSource source = read_test(test);
    if (test.row.empty() || !source.problem.empty()) {
        std::fprintf(stderr, "nuv_test_runner: %s: %s\n", words[0].c_str(),
                     test.row.empty() ? "not a table row" : source.problem.c_str());
        return 1;
    }
    return write_program(words[1], source.text) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Arguments arguments = parse_arguments(argc, argv);
    std::vector<std::string>& words = arguments.words;
    if (words.empty()) {
        return usage();
    }
    std::vector<std::string> rest(words.begin() + 1, words.end());
    if (words[0] == "list") {
        return list_command(rest, &arguments.listings);
    }
    if (words[0] == "expect") {
        return expect_command(rest, &arguments.listings);
    }
    if (words[0] == "write-row") {
        return write_row_command(rest);
    }
    if (words[0] == "ctest") {
        CtestScript script;
        if (!parse_ctest_script(rest, &script)) {
            return usage();
        }
        return write_ctest_script(script) ? 0 : 1;
    }
    if (words.size() >= 3 && words[2] == "--usage") {
        std::vector<std::string> args(words.begin() + 3, words.end());
        return run_usage(words[0], words[1], args, &arguments.listings);
    }
    if (words.size() != 3) {
        return usage();
    }
    return run_test(words[0], words[1], words[2], &arguments.listings);
}
