// What the exercise checker says, in this build's language: the verdict of one check for the
// learner, a row of the class table for the teacher, the table itself, and the faults of an
// exercise file. Every function returns lines without line ends, for the console to write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exercise/compare.h"
#include "exercise/exercise.h"

// One learner's line of the class table.
struct TableRow {
    std::string learner; // the program's name without .nuv, or the learner's folder name
    CheckResult result;  // the check of that learner's program
    std::string app;     // the app file looked for in a learner's folder (CHECK_NO_PROGRAM)
};

// The text of id formatted with the arguments, as printf would.
std::string exercise_format(ExerciseTextId id, ...);

// A time limit in seconds as the texts show it: "5", "0.5".
std::string seconds_text(double seconds);

// The verdict on one program, for the learner who wrote it: passed, or the first line that is
// not as expected with the expected and the printed text, or why it could not be compared.
std::vector<std::string> report_check(const CheckResult& result, double seconds);

// The result column of a learner's row: a few words.
std::string report_row(const TableRow& row, double seconds);

// The class table, written a row at a time as the programs are checked: the width of its first
// column for the learners' names, its heading, one line per learner with the columns lined up as
// a console shows them (a Korean syllable takes two columns), and how many passed.
int32_t table_width(const std::vector<std::string>& learners);
std::string report_table_heading(int32_t width);
std::string report_table_line(const TableRow& row, int32_t width, double seconds);
std::string report_summary(int32_t passed, int32_t programs);

// A fault of the exercise file named file.
std::string report_fault(const std::string& file, const ExerciseFault& fault);

// Columns that text takes on a console: two for each wide character (Hangul, CJK), one for
// every other character.
int32_t display_width(const std::string& text);
