// Checks the documents against the interpreter, so that they cannot drift from it.
//
//   nuv_doc_check examples DOC.md EDITION NUV_EN NUV_KO MESSAGES_EN MESSAGES_KO [CHECK_EN CHECK_KO]
//       Runs every example of DOC.md and compares its output with the one shown beside it; the
//       catalogue listings of both editions tell error lines and usage lines. With the checkers
//       (nuv-check of each edition), also checks that no program shown as working gives a hint,
//       and runs the checkers' console lines.
//   nuv_doc_check messages DOC.md LISTING_TOOL...
//       Checks that DOC.md has one entry for each line that the listing tools print (the message
//       catalogue of one edition, and its hint catalogue), and no other entry.
//
// Examples. A ```nuv block holds one source file. Its name is taken from its header line
// ("app hello:" is hello.nuv, "module cart:" is cart.nuv) unless the fence says file=NAME, as in
// ```nuv file=while.nuv. The nuv blocks since the last check form one program; the next check
// block runs it in a fresh folder holding just those files:
//   - ```output: runs the app file (the block whose header says app, or the only block, or the
//     file named by run=NAME on the fence) with the document's edition, from the program's
//     folder, and compares standard output exactly. The exit status must be 1 when the last line
//     is an error line and 0 otherwise. An output without an error line is the same in both
//     editions, so the other edition must print it too.
//   - ```console: lines "$ nuv ARGS" (English edition) or "$ nuv-ko ARGS" (Korean edition) are
//     commands, each followed by exactly the output it prints; so are "$ nuv-check ARGS" and
//     "$ nuv-ko-check ARGS" for the checkers, whose exit status is 1 whenever they print a line.
//   - A program followed by an output block without an error line works as it should: its
//     edition's checker, run on the app file as the output block runs it, must print nothing.
// Every nuv block must be followed by a check block, so no example goes unchecked.
//
// Messages. An entry is a heading "### `TEXT`" outside code blocks: TEXT, between the first and
// the last backquote, is the message exactly as the catalogue writes it, placeholders included.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Longest time one example may run.
constexpr double RUN_TIMEOUT_SECONDS = 10.0;

struct Block {
    std::string language;                     // first word of the fence's info string
    std::map<std::string, std::string> attrs; // key=value words after it
    std::vector<std::string> lines;           // the lines inside the fence
    int line = 0;                             // line number of the opening fence in the document
};

struct Run {
    std::string out; // standard output
    std::string err; // standard error
    int status = -1; // exit status, -1 when killed or not started
    bool timed_out = false;
};

std::vector<std::string> read_lines(const std::string& path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = static_cast<bool>(in);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// The fenced blocks of a document, and the lines outside them (with their numbers).
void split_document(const std::vector<std::string>& lines, std::vector<Block>* blocks,
                    std::vector<std::pair<int, std::string>>* prose) {
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].rfind("```", 0) != 0) {
            prose->push_back({static_cast<int>(i + 1), lines[i]});
            continue;
        }
        Block block;
        block.line = static_cast<int>(i + 1);
        std::istringstream info(lines[i].substr(3));
        std::string word;
        info >> block.language;
        while (info >> word) {
            size_t eq = word.find('=');
            block.attrs[word.substr(0, eq)] = eq == std::string::npos ? "" : word.substr(eq + 1);
        }
        for (i++; i < lines.size() && lines[i] != "```"; i++) {
            block.lines.push_back(lines[i]);
        }
        blocks->push_back(block);
    }
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The file name that a source block's header line gives ("app hello:" gives hello.nuv), or ""
// when its first line of code is no header.
std::string name_from_header(const std::vector<std::string>& lines, bool* is_app) {
    for (const std::string& line : lines) {
        std::string code = line.substr(0, line.find('#'));
        std::istringstream words(code);
        std::string kind, name, rest;
        if (!(words >> kind)) {
            continue; // blank or comment only
        }
        size_t at = code.find(':');
        if ((kind != "app" && kind != "module") || at == std::string::npos) {
            return "";
        }
        std::istringstream middle(code.substr(0, at));
        middle >> kind >> name >> rest;
        if (name.empty() || !rest.empty()) {
            return "";
        }
        *is_app = kind == "app";
        return name + ".nuv";
    }
    return "";
}

double now_seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Runs argv in dir with standard input empty; output is collected through files in scratch.
Run run_in(const std::vector<std::string>& argv, const fs::path& dir, const fs::path& scratch) {
    Run run;
    std::string out_path = (scratch / "stdout").string(), err_path = (scratch / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    fs::path here = fs::current_path();
    fs::current_path(dir);
    pid_t child = 0;
    int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    fs::current_path(here);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.err = std::string("cannot start ") + args[0] + ": " + std::strerror(spawned);
        return run;
    }
    double deadline = now_seconds() + RUN_TIMEOUT_SECONDS;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (now_seconds() > deadline) {
            run.timed_out = true;
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    run.status = !run.timed_out && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = read_all(out_path);
    run.err = read_all(err_path);
    return run;
}

bool starts_with(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// The catalogue lines that the messages tool prints.
std::vector<std::string> catalogue_lines(const std::string& tool) {
    std::vector<std::string> lines;
    FILE* pipe = popen(("\"" + tool + "\"").c_str(), "r");
    if (pipe == nullptr) {
        return lines;
    }
    std::string current;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(c);
        }
    }
    pclose(pipe);
    return lines;
}

// The lines that end a failed run, in both editions, as the catalogue listings give them.
struct FailureLines {
    std::vector<std::string> error_prefixes; // what starts an error line
    std::vector<std::string> usage_lines;    // the usage line
};

// Reads the error prefix and the usage line, the last two lines of each listing.
bool failure_lines(const std::vector<std::string>& tools, FailureLines* result) {
    for (const std::string& tool : tools) {
        std::vector<std::string> lines = catalogue_lines(tool);
        if (lines.size() < 2) {
            return false;
        }
        result->usage_lines.push_back(lines[lines.size() - 2]);
        result->error_prefixes.push_back(lines.back());
    }
    return true;
}

bool is_error_line(const std::string& line, const FailureLines& failure) {
    for (const std::string& prefix : failure.error_prefixes) {
        if (starts_with(line, prefix)) {
            return true;
        }
    }
    return false;
}

// The exit status that an output ending in this line must come with.
int expected_status(const std::vector<std::string>& lines, const FailureLines& failure,
                    bool is_checker) {
    if (is_checker) {
        return lines.empty() ? 0 : 1;
    }
    if (lines.empty()) {
        return 0;
    }
    const std::string& last = lines.back();
    const std::vector<std::string>& usage = failure.usage_lines;
    bool failed =
        is_error_line(last, failure) || std::find(usage.begin(), usage.end(), last) != usage.end();
    return failed ? 1 : 0;
}

bool has_error_line(const std::vector<std::string>& lines, const FailureLines& failure) {
    for (const std::string& line : lines) {
        if (is_error_line(line, failure)) {
            return true;
        }
    }
    return false;
}

struct Checker {
    std::string doc;      // the document's path, for messages
    std::string edition;  // "en" or "ko": the edition whose output the document shows
    std::string nuv_en;   // the English edition's program
    std::string nuv_ko;   // the Korean edition's program
    std::string check_en; // the English edition's checker, or empty
    std::string check_ko; // the Korean edition's checker, or empty
    fs::path work;        // scratch folder of the whole check
    FailureLines failure; // the error prefixes and usage lines of both editions
    int examples = 0;     // examples run
    int failures = 0;     // examples that failed, and mistakes in the document

    void complain(int line, const std::string& what) {
        std::printf("%s:%d: %s\n", doc.c_str(), line, what.c_str());
        failures++;
    }

    // Compares one run with the output expected from it; says what differs.
    bool compare(int line, const std::string& command, const Run& run,
                 const std::vector<std::string>& expected, bool check_status,
                 bool is_checker = false) {
        examples++;
        std::string want = join_lines(expected);
        int status = expected_status(expected, failure, is_checker);
        bool same = run.out == want && run.err.empty() && !run.timed_out &&
                    (!check_status || run.status == status);
        if (same) {
            return true;
        }
        complain(line, "the example does not run as shown (" + command + ")");
        if (run.timed_out) {
            std::printf("  timed out\n");
        }
        if (check_status && run.status != status) {
            std::printf("  exit status: shown %d, got %d\n", status, run.status);
        }
        if (!run.err.empty()) {
            std::printf("  standard error (must stay empty):\n%s\n", run.err.c_str());
        }
        if (run.out != want) {
            std::printf("  shown:\n%s  printed:\n%s", want.c_str(), run.out.c_str());
        }
        return false;
    }

    // Writes the program's files into a fresh folder; returns the file to run ("" if unclear).
    std::string write_program(const std::vector<Block>& sources, const Block& check,
                              const fs::path& dir) {
        fs::create_directories(dir);
        std::string app;
        int apps = 0;
        for (const Block& source : sources) {
            bool is_app = false;
            std::string name = name_from_header(source.lines, &is_app);
            auto named = source.attrs.find("file");
            if (named != source.attrs.end()) {
                name = named->second;
            }
            if (name.empty()) {
                complain(source.line, "no header line to name the file by: add file=NAME.nuv");
                continue;
            }
            std::ofstream(dir / name, std::ios::binary) << join_lines(source.lines);
            if (is_app) {
                app = name;
                apps++;
            }
        }
        auto run = check.attrs.find("run");
        if (run != check.attrs.end()) {
            return run->second;
        }
        if (apps == 0 && sources.size() == 1) {
            auto named = sources[0].attrs.find("file");
            return named != sources[0].attrs.end() ? named->second : "";
        }
        if (apps != 1) {
            complain(check.line, "the program has " + std::to_string(apps) +
                                     " app files: say which one runs with run=NAME.nuv");
            return "";
        }
        return app;
    }

    void check_output(const std::vector<Block>& sources, const Block& check, const fs::path& dir) {
        if (sources.empty()) {
            complain(check.line, "an output block must follow the program it shows");
            return;
        }
        std::string file = write_program(sources, check, dir);
        if (file.empty()) {
            return;
        }
        const std::string& own = edition == "ko" ? nuv_ko : nuv_en;
        std::string label = "nuv" + std::string(edition == "ko" ? "-ko " : " ") + file;
        bool same = compare(check.line, label, run_in({own, file}, dir, work), check.lines, true);
        const std::string& checker = edition == "ko" ? check_ko : check_en;
        if (!checker.empty() && !has_error_line(check.lines, failure)) {
            std::string check_label =
                "nuv" + std::string(edition == "ko" ? "-ko" : "") + "-check " + file;
            compare(check.line, check_label + ": a working program gives no hint",
                    run_in({checker, file}, dir, work), {}, true, true);
        }
        if (same && !has_error_line(check.lines, failure)) {
            const std::string& other = edition == "ko" ? nuv_en : nuv_ko;
            std::string other_label =
                "nuv" + std::string(edition == "ko" ? " " : "-ko ") + file + ", other edition";
            compare(check.line, other_label, run_in({other, file}, dir, work), check.lines, true);
        }
    }

    void check_console(const std::vector<Block>& sources, const Block& check, const fs::path& dir) {
        if (!sources.empty()) {
            write_program(sources, check, dir);
        }
        fs::create_directories(dir);
        size_t i = 0;
        while (i < check.lines.size()) {
            int line = check.line + 1 + static_cast<int>(i);
            std::string command = check.lines[i];
            std::istringstream words(command);
            std::string dollar, program, word;
            words >> dollar >> program;
            std::vector<std::string> argv;
            const std::string* tool = program == "nuv"            ? &nuv_en
                                      : program == "nuv-ko"       ? &nuv_ko
                                      : program == "nuv-check"    ? &check_en
                                      : program == "nuv-ko-check" ? &check_ko
                                                                  : nullptr;
            if (dollar != "$" || tool == nullptr || tool->empty()) {
                complain(line, "a console block holds \"$ nuv ...\" or \"$ nuv-ko ...\" lines "
                               "(and \"$ nuv-check ...\" or \"$ nuv-ko-check ...\" with the "
                               "checkers given), each followed by its output");
                return;
            }
            argv.push_back(*tool);
            while (words >> word) {
                argv.push_back(word);
            }
            std::vector<std::string> expected;
            for (i++; i < check.lines.size() && !starts_with(check.lines[i], "$ "); i++) {
                expected.push_back(check.lines[i]);
            }
            bool is_checker = program == "nuv-check" || program == "nuv-ko-check";
            compare(line, command.substr(2), run_in(argv, dir, work), expected, true, is_checker);
        }
    }

    void check_examples(const std::vector<Block>& blocks) {
        std::vector<Block> sources;
        int group = 0;
        for (const Block& block : blocks) {
            if (block.language == "nuv") {
                sources.push_back(block);
                continue;
            }
            if (block.language != "output" && block.language != "console") {
                continue;
            }
            fs::path dir = work / ("example" + std::to_string(++group));
            if (block.language == "output") {
                check_output(sources, block, dir);
            } else {
                check_console(sources, block, dir);
            }
            sources.clear();
        }
        for (const Block& source : sources) {
            complain(source.line, "no output or console block shows what this program prints");
        }
    }
};

// A program's absolute path, or empty for none.
std::string absolute_or_empty(const std::string& path) {
    return path.empty() ? path : fs::absolute(path).string();
}

int check_examples(const std::string& doc, const std::string& edition, const std::string& nuv_en,
                   const std::string& nuv_ko, const std::vector<std::string>& listings,
                   const std::string& check_en, const std::string& check_ko) {
    bool ok = false;
    std::vector<std::string> lines = read_lines(doc, &ok);
    FailureLines failure;
    if (!ok || !failure_lines(listings, &failure)) {
        std::printf("cannot read %s or the catalogue listings\n", doc.c_str());
        return 1;
    }
    std::vector<Block> blocks;
    std::vector<std::pair<int, std::string>> prose;
    split_document(lines, &blocks, &prose);

    char scratch[] = "/tmp/nuv_doc_check.XXXXXX";
    if (mkdtemp(scratch) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    Checker checker{doc,
                    edition,
                    fs::absolute(nuv_en).string(),
                    fs::absolute(nuv_ko).string(),
                    absolute_or_empty(check_en),
                    absolute_or_empty(check_ko),
                    fs::path(scratch),
                    failure};
    checker.check_examples(blocks);
    fs::remove_all(scratch);
    std::printf("%s: %d examples run, %d problems\n", doc.c_str(), checker.examples,
                checker.failures);
    return checker.failures == 0 && checker.examples > 0 ? 0 : 1;
}

int check_messages(const std::string& doc, const std::vector<std::string>& tools) {
    bool ok = false;
    std::vector<std::string> lines = read_lines(doc, &ok);
    std::vector<std::string> catalogue;
    for (const std::string& tool : tools) {
        std::vector<std::string> listed = catalogue_lines(tool);
        if (listed.empty()) {
            ok = false;
        }
        catalogue.insert(catalogue.end(), listed.begin(), listed.end());
    }
    if (!ok || catalogue.empty()) {
        std::printf("cannot read %s or a catalogue listing\n", doc.c_str());
        return 1;
    }
    std::vector<Block> blocks;
    std::vector<std::pair<int, std::string>> prose;
    split_document(lines, &blocks, &prose);

    std::map<std::string, int> entries; // message -> line of its heading
    int problems = 0;
    for (const auto& [number, line] : prose) {
        size_t first = line.find('`'), last = line.rfind('`');
        if (!starts_with(line, "### `") || last != line.size() - 1 || last == first) {
            continue;
        }
        std::string text = line.substr(first + 1, last - first - 1);
        if (entries.count(text) != 0) {
            std::printf("%s:%d: \"%s\" has an entry already at line %d\n", doc.c_str(), number,
                        text.c_str(), entries[text]);
            problems++;
        }
        entries[text] = number;
    }
    std::set<std::string> known(catalogue.begin(), catalogue.end());
    for (const std::string& message : catalogue) {
        if (entries.count(message) == 0) {
            std::printf("%s: the catalogue has \"%s\", which has no entry here: add a heading\n"
                        "  ### `%s`\n  saying what causes it in a program and how to fix it\n",
                        doc.c_str(), message.c_str(), message.c_str());
            problems++;
        }
    }
    for (const auto& [text, number] : entries) {
        if (known.count(text) == 0) {
            std::printf("%s:%d: \"%s\" is not in the catalogue (changed or removed?)\n",
                        doc.c_str(), number, text.c_str());
            problems++;
        }
    }
    std::printf("%s: %zu catalogue entries, %zu documented, %d problems\n", doc.c_str(),
                catalogue.size(), entries.size(), problems);
    return problems == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "examples" && (argc == 8 || argc == 10)) {
        return check_examples(argv[2], argv[3], argv[4], argv[5], {argv[6], argv[7]},
                              argc == 10 ? argv[8] : "", argc == 10 ? argv[9] : "");
    }
    if (mode == "messages" && argc >= 4) {
        return check_messages(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    }
    std::fprintf(stderr, "usage: nuv_doc_check examples DOC.md EDITION NUV_EN NUV_KO MESSAGES_EN "
                         "MESSAGES_KO [CHECK_EN CHECK_KO]\n"
                         "       nuv_doc_check messages DOC.md LISTING_TOOL...\n");
    return 2;
}
