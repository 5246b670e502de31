// The exercise checker, nuv-exercise: reads an exercise and, by the second argument, shows it and
// checks its model solution, checks one learner's program, or checks every program of a class
// folder and writes a table. Programs run in this process, one at a time, each under a time
// limit. Exit status: 0 when everything checked passed, 1 when something did not, 2 when nothing
// could be checked (a wrong command line, an exercise that cannot be read or is not well formed).
#include <cstdlib>
#include <string>
#include <vector>

#include "exercise/exercise.h"
#include "exercise/report.h"
#include "host/console.h"
#include "host/exercise_files.h"
#include "host/exercise_run.h"

namespace {

constexpr double DEFAULT_SECONDS = 5.0;

enum ExitStatus { EXIT_PASSED = 0, EXIT_NOT_PASSED = 1, EXIT_CANNOT_CHECK = 2 };

// What the command line asks for.
struct Request {
    std::string exercise; // the exercise file
    std::string target;   // a program or a class folder; empty to show the exercise
    double seconds;       // the time limit of each program
};

void say(const std::string& line) {
    const char* text = line.c_str();
    console_write_line(&text, 1);
}

void say_lines(const std::vector<std::string>& lines, const std::string& indent) {
    for (const std::string& line : lines) {
        say(line.empty() ? line : indent + line);
    }
}

void say_usage() { say_lines(exercise_split_lines(exercise_text(EXT_USAGE)), ""); }

// A number of seconds above 0 and at most a day, or a value below 0 when text is none.
double seconds_from(const char* text) {
    char* end = nullptr;
    double seconds = std::strtod(text, &end);
    bool whole = end != text && *end == '\0';
    return whole && seconds > 0 && seconds <= 86400 ? seconds : -1;
}

// Reads "[--seconds N] EXERCISE [TARGET]", the option anywhere. Returns false, having said why,
// when the command line is not of that form.
bool read_command_line(int argc, char** argv, Request* request) {
    std::vector<std::string> words;
    request->seconds = DEFAULT_SECONDS;
    for (int i = 1; i < argc; i++) {
        std::string word = console_argument(argc, argv, i);
        if (word != "--seconds") {
            words.push_back(word);
            continue;
        }
        request->seconds = i + 1 < argc ? seconds_from(argv[++i]) : -1;
        if (request->seconds < 0) {
            say(exercise_text(EXT_BAD_SECONDS));
            return false;
        }
    }
    if (words.empty() || words.size() > 2) {
        say_usage();
        return false;
    }
    request->exercise = words[0];
    request->target = words.size() == 2 ? words[1] : "";
    return true;
}

bool load_exercise(const std::string& path, Exercise* exercise) {
    std::string text;
    if (!read_text_file(path, &text)) {
        say(exercise_format(EXT_CANNOT_READ, path.c_str()));
        return false;
    }
    ExerciseFault fault;
    if (!exercise_parse(text, exercise, &fault)) {
        say(report_fault(path, fault));
        return false;
    }
    return true;
}

// Runs a language's model solution from a work folder of its own.
bool solution_passes(const Exercise& exercise, const ExerciseView& view, double seconds,
                     std::vector<std::string>* report) {
    std::string folder = make_work_folder();
    if (folder.empty() || !write_exercise_files(folder, view.solutions)) {
        report->push_back(exercise_format(EXT_CANNOT_WRITE, folder.c_str()));
        remove_work_folder(folder);
        return false;
    }
    CheckResult result = run_and_compare(path_in(folder, exercise.app), view.expected, seconds);
    remove_work_folder(folder);
    *report = report_check(result, seconds);
    return result.outcome == CHECK_PASSED;
}

// Checks the model solution of every language that has one, and says how each went, after a
// blank line when there is any.
bool check_solutions(const Exercise& exercise, double seconds) {
    bool all_pass = true;
    bool first = true;
    for (const std::string& language : exercise_languages(exercise)) {
        ExerciseView view = exercise_view(exercise, language);
        if (view.solutions.empty()) {
            continue;
        }
        std::vector<std::string> report;
        bool passes = solution_passes(exercise, view, seconds, &report);
        if (first) {
            say("");
            first = false;
        }
        say(exercise_format(passes ? EXT_SOLUTION_PASSES : EXT_SOLUTION_FAILS, language.c_str()));
        if (!passes) {
            say_lines(report, "  ");
        }
        all_pass = all_pass && passes;
    }
    return all_pass;
}

// The title, the task and the start files in this build's language, then the model solutions;
// a blank line between any two of them.
int show_exercise(const Exercise& exercise, double seconds) {
    ExerciseView view =
        exercise_view(exercise, exercise_choose_language(exercise, exercise_language));
    say(view.title);
    say("");
    say_lines(exercise_split_lines(view.task), "");
    for (const ExerciseFile& file : view.starts) {
        say("");
        say(exercise_format(EXT_START_FILE, file.name.c_str()));
        say_lines(exercise_split_lines(file.text), "    ");
    }
    if (view.starts.empty()) {
        say("");
        say(exercise_format(EXT_NO_START_FILE, exercise.app.c_str()));
    }
    return check_solutions(exercise, seconds) ? EXIT_PASSED : EXIT_NOT_PASSED;
}

int check_program(const ExerciseView& view, const std::string& program, double seconds) {
    say(exercise_format(EXT_EXERCISE_HEADING, view.title.c_str()));
    CheckResult result = run_and_compare(program, view.expected, seconds);
    say_lines(report_check(result, seconds), "");
    return result.outcome == CHECK_PASSED ? EXIT_PASSED : EXIT_NOT_PASSED;
}

// Checks each learner's program in turn, writing the table a row at a time.
int check_folder(const Exercise& exercise, const ExerciseView& view, const std::string& folder,
                 double seconds) {
    std::vector<Learner> learners = find_learners(folder, exercise.app);
    if (learners.empty()) {
        say(exercise_format(EXT_NO_PROGRAMS, folder.c_str()));
        return EXIT_CANNOT_CHECK;
    }
    std::vector<std::string> names;
    for (const Learner& learner : learners) {
        names.push_back(learner.name);
    }
    int32_t width = table_width(names);
    int32_t count = static_cast<int32_t>(learners.size());
    say(exercise_format(EXT_FOLDER_HEADING, view.title.c_str(), count,
                        seconds_text(seconds).c_str()));
    say("");
    say(report_table_heading(width));
    int32_t passed = 0;
    for (const Learner& learner : learners) {
        TableRow row = {learner.name, {CHECK_NO_PROGRAM, 0, "", "", false, ""}, exercise.app};
        if (!learner.program.empty()) {
            row.result = run_and_compare(learner.program, view.expected, seconds);
        }
        passed += row.result.outcome == CHECK_PASSED ? 1 : 0;
        say(report_table_line(row, width, seconds));
    }
    say("");
    say(report_summary(passed, count));
    return passed == count ? EXIT_PASSED : EXIT_NOT_PASSED;
}

int check(const Request& request) {
    Exercise exercise;
    if (!load_exercise(request.exercise, &exercise)) {
        return EXIT_CANNOT_CHECK;
    }
    if (request.target.empty()) {
        return show_exercise(exercise, request.seconds);
    }
    ExerciseView view =
        exercise_view(exercise, exercise_choose_language(exercise, exercise_language));
    switch (path_kind(request.target)) {
    case PATH_FILE:
        return check_program(view, request.target, request.seconds);
    case PATH_FOLDER:
        return check_folder(exercise, view, request.target, request.seconds);
    case PATH_MISSING:
        break;
    }
    say(exercise_format(EXT_NO_SUCH_PATH, request.target.c_str()));
    return EXIT_CANNOT_CHECK;
}

} // namespace

// The console is switched to UTF-8 output for everything the checker writes, and set back after.
int main(int argc, char** argv) {
    uint32_t remembered_code_page = console_begin();
    Request request;
    int status = read_command_line(argc, argv, &request) ? check(request) : EXIT_CANNOT_CHECK;
    console_end(remembered_code_page);
    return status;
}
