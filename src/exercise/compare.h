// Comparing a program's output with the output an exercise expects, line by line as the program
// prints, so that a check can stop the program at its first wrong line instead of waiting for its
// end. The outcome names the first line that differs, with the texts a learner needs to see.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// How a check ended.
enum CheckOutcome {
    CHECK_PASSED,         // every expected line printed, nothing more, and the program ended
    CHECK_DIFFERENT,      // a printed line differs from the expected one at the same place
    CHECK_ENDED_EARLY,    // the program ended before printing every expected line
    CHECK_TOO_MANY_LINES, // the program printed a line after the last expected one
    CHECK_TIMED_OUT,      // the program was stopped at the time limit, its output right so far
    CHECK_NO_PROGRAM      // there was no program to run
};

// The result of one check.
struct CheckResult {
    CheckOutcome outcome; // how it ended
    int32_t line;         // 1-based output line of the difference (CHECK_DIFFERENT,
                          // CHECK_ENDED_EARLY, CHECK_TOO_MANY_LINES); lines printed otherwise
    std::string expected; // the expected line there (CHECK_DIFFERENT, CHECK_ENDED_EARLY)
    std::string printed;  // the printed line there (CHECK_DIFFERENT, CHECK_TOO_MANY_LINES)
    bool printed_error;   // the printed line is the program's error line
    std::string error;    // that error without the edition's prefix ("hello.nuv:3: ...")
};

// A comparison under way.
struct Comparison {
    const std::vector<std::string>* expected; // the expected lines; outlives the comparison
    int32_t lines_taken;                      // output lines compared so far
    bool decided;                             // a difference was found; later lines are ignored
    CheckResult result;                       // the result, final once decided or ended
};

// Starts comparing output with expected, which must stay alive until comparison_end.
void comparison_begin(Comparison* comparison, const std::vector<std::string>* expected);

// Takes one printed line (without its line end). error_text is null for a line the program
// printed, and for its error line the error without the prefix that line starts with. Returns
// true when this line decided the comparison (a difference), after which further lines are
// ignored.
bool comparison_take_line(Comparison* comparison, const std::string& line, const char* error_text);

// Ends the comparison once the program has ended (stopped_at_time_limit: it was stopped because
// its time ran out). Returns the result.
CheckResult comparison_end(Comparison* comparison, bool stopped_at_time_limit);

// True when the two lines are the same once every space is taken out of both, and differ
// otherwise: a learner's line with a space too many or too few.
bool lines_differ_only_in_spaces(const std::string& a, const std::string& b);
