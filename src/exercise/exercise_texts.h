// The texts of the exercise checker (nuv-exercise), identified by ExerciseTextId. Each edition
// links exactly one catalogue of them (src/catalogue/exercise_en.cpp or exercise_ko.cpp), kept
// apart from the interpreter's message catalogue; nothing selects a language at run time.
#pragma once

#include <cstdint>

// Identifiers of the checker's texts. Both catalogues list their texts in exactly this order and
// check their length against EXT_COUNT at compile time. The texts are printf formats; the two
// texts of one entry take the same arguments in the same order.
enum ExerciseTextId : int32_t {
    // The command line.
    EXT_USAGE,        // the usage text, several lines
    EXT_BAD_SECONDS,  // --seconds without a number above 0
    EXT_NO_SUCH_PATH, // %s: a program or folder that does not exist
    EXT_CANNOT_READ,  // %s: the exercise file cannot be read
    EXT_CANNOT_WRITE, // %s: the folder for the model solution cannot be made
    EXT_FORMAT_AT,    // %s:%d: %s, a fault of an exercise file at a line
    EXT_FORMAT_IN,    // %s: %s, a fault of a whole exercise file
    // Faults of an exercise file (the last %s of EXT_FORMAT_AT or EXT_FORMAT_IN).
    EXT_UNKNOWN_SECTION, // a line at the left margin that starts no section
    EXT_OUTSIDE_SECTION, // an indented line before the first section
    EXT_NOT_INDENTED,    // a line of a section that is not indented by 4 spaces
    EXT_TAB,             // a tab in front of a line
    EXT_BAD_FILE_NAME,   // a file name that is not NAME.nuv
    EXT_SECTION_TWICE,   // the same section twice
    EXT_EMPTY_SECTION,   // a title, task or file with nothing in it
    EXT_NO_TITLE,        // no title line at all
    EXT_NO_TITLE_IN,     // %s: a language with sections but no title
    EXT_NO_TASK,         // %s: a language with a title and no task
    EXT_NO_EXPECTED,     // %s: a language without expected output
    EXT_NO_FILE,         // no start or solution file is named
    EXT_SOLUTION_NO_APP, // %s %s: the model solution of a language lacks the app file
    // One check (the learner's own program).
    EXT_EXERCISE_HEADING,   // %s: the exercise's title
    EXT_PASSED,             // the output is exactly as expected
    EXT_DIFFERENT,          // %d: the first line of the output that is not as expected
    EXT_STOPPED_WITH_ERROR, // %d: the line of the output where the program's error stands
    EXT_ENDED_EARLY,        // %d %d: lines printed, lines expected
    EXT_TOO_MANY_LINES,     // %d: the first line that should not be there
    EXT_TIMED_OUT,          // %s: the time limit in seconds
    EXT_LABEL_EXPECTED,     // %s: the expected line, quoted
    EXT_LABEL_PRINTED,      // %s: the printed line, quoted
    EXT_LABEL_ERROR,        // %s: the error line as printed, not quoted
    EXT_ONLY_SPACES,        // the two lines differ only in spaces
    EXT_NOTHING_PRINTED,    // the program printed nothing at all
    // The table of a folder of programs.
    EXT_FOLDER_HEADING,     // %s %d %s: the title, programs, the time limit in seconds
    EXT_NO_PROGRAMS,        // %s: a folder without programs or subfolders
    EXT_COLUMN_LEARNER,     // heading of the first column
    EXT_COLUMN_RESULT,      // heading of the second column
    EXT_ROW_PASSED,         // a program that passed
    EXT_ROW_DIFFERENT,      // %d: the first line not as expected
    EXT_ROW_ERROR,          // %s: the program's error, without the error prefix
    EXT_ROW_ENDED_EARLY,    // %d: the first expected line that was not printed
    EXT_ROW_TOO_MANY_LINES, // %d: the first line that should not be there
    EXT_ROW_TIMED_OUT,      // %s: the time limit in seconds
    EXT_ROW_NO_PROGRAM,     // %s: the app file missing from a learner's folder
    EXT_SUMMARY,            // %d %d: passed, programs
    // The exercise shown (no program given).
    EXT_START_FILE,      // %s: the name of a start file
    EXT_NO_START_FILE,   // %s: the app file the learner writes from nothing
    EXT_SOLUTION_PASSES, // %s: the language of a model solution that passes
    EXT_SOLUTION_FAILS,  // %s: the language of a model solution that does not pass
    EXT_COUNT
};

// The text of id in this build's language; never null.
const char* exercise_text(ExerciseTextId id);

// The language of this build's texts ("en" or "ko"): the exercise's texts, start files and
// expected output are chosen in it.
extern const char* const exercise_language;
