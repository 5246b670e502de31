// The English texts of the exercise checker. Linked into the English nuv-exercise only.
#include "exercise/exercise_texts.h"

#include <iterator>

namespace {

// In ExerciseTextId order; the static_assert below keeps the two in step.
const char* const exercise_texts[] = {
    /* EXT_USAGE */
    "usage: nuv-exercise [--seconds N] EXERCISE [PROGRAM.nuv | FOLDER]\n"
    "  nuv-exercise EXERCISE              shows the exercise and checks its model solution\n"
    "  nuv-exercise EXERCISE PROGRAM.nuv  checks one program: passed, or the first line that "
    "differs\n"
    "  nuv-exercise EXERCISE FOLDER       checks every program in FOLDER (one NAME.nuv or one\n"
    "                                     folder per learner) and shows who passed\n"
    "  --seconds N                        stops a program after N seconds (5 if not given)",
    /* EXT_BAD_SECONDS */ "--seconds needs a number of seconds above 0, such as 5 or 0.5",
    /* EXT_NO_SUCH_PATH */ "%s: there is no such file or folder",
    /* EXT_CANNOT_READ */ "%s: the exercise cannot be read",
    /* EXT_CANNOT_WRITE */ "the model solution cannot be written to a temporary folder (%s)",
    /* EXT_FORMAT_AT */ "%s:%d: %s",
    /* EXT_FORMAT_IN */ "%s: %s",
    /* EXT_UNKNOWN_SECTION */
    "a line at the left margin starts a section: \"title LANGUAGE: TEXT\", \"task LANGUAGE:\", "
    "\"start [LANGUAGE] NAME.nuv:\", \"solution [LANGUAGE] NAME.nuv:\" or \"expected "
    "[LANGUAGE]:\" (or it is a comment, starting with #)",
    /* EXT_OUTSIDE_SECTION */
    "this indented line belongs to no section (a title has no lines below it)",
    /* EXT_NOT_INDENTED */ "the lines of a section are indented by 4 spaces",
    /* EXT_TAB */ "a tab in front of a line: indent by 4 spaces",
    /* EXT_BAD_FILE_NAME */
    "'%s' is not a nuv file name (a letter, then letters, digits and _, then .nuv)",
    /* EXT_SECTION_TWICE */ "this section is written twice",
    /* EXT_EMPTY_SECTION */ "this section is empty",
    /* EXT_NO_TITLE */ "the exercise has no title (\"title en: ...\")",
    /* EXT_NO_TITLE_IN */ "sections are written in '%s', but that language has no title",
    /* EXT_NO_TASK */ "there is a title in '%s' but no task in it",
    /* EXT_NO_EXPECTED */ "there is no expected output for '%s'",
    /* EXT_NO_FILE */
    "no file is named: write a \"start NAME.nuv:\" or \"solution NAME.nuv:\" section",
    /* EXT_SOLUTION_NO_APP */ "the model solution in '%s' has no %s, the app",
    /* EXT_EXERCISE_HEADING */ "Exercise: %s",
    /* EXT_PASSED */ "Passed: your program printed exactly the expected output.",
    /* EXT_DIFFERENT */ "Not yet: line %d of the output is not the expected one.",
    /* EXT_STOPPED_WITH_ERROR */
    "Not yet: at line %d of the output, your program stopped with an error.",
    /* EXT_ENDED_EARLY */
    "Not yet: your program ended after line %d of the output, but line %d should follow.",
    /* EXT_TOO_MANY_LINES */
    "Not yet: your program printed more lines than expected; line %d should not be there.",
    /* EXT_TIMED_OUT */
    "Not yet: your program was still running after %s s, so it was stopped. Look for a loop "
    "that never ends.",
    /* EXT_LABEL_EXPECTED */ "expected: %s",
    /* EXT_LABEL_PRINTED */ "printed:  %s",
    /* EXT_LABEL_ERROR */ "printed:  %s",
    /* EXT_ONLY_SPACES */ "(The two lines differ only in spaces.)",
    /* EXT_NOTHING_PRINTED */ "Not yet: your program printed nothing.",
    /* EXT_FOLDER_HEADING */ "Exercise: %s (programs: %d, each stopped after %s s)",
    /* EXT_NO_PROGRAMS */ "%s: there is no .nuv program and no learner's folder in this folder",
    /* EXT_COLUMN_LEARNER */ "learner",
    /* EXT_COLUMN_RESULT */ "result",
    /* EXT_ROW_PASSED */ "passed",
    /* EXT_ROW_DIFFERENT */ "line %d differs",
    /* EXT_ROW_ERROR */ "error %s",
    /* EXT_ROW_ENDED_EARLY */ "ended before line %d",
    /* EXT_ROW_TOO_MANY_LINES */ "too many lines, from line %d",
    /* EXT_ROW_TIMED_OUT */ "still running after %s s",
    /* EXT_ROW_NO_PROGRAM */ "no %s in the folder",
    /* EXT_SUMMARY */ "passed: %d of %d",
    /* EXT_START_FILE */ "Start file %s:",
    /* EXT_NO_START_FILE */ "You write %s from the beginning.",
    /* EXT_SOLUTION_PASSES */ "The model solution (%s) passes.",
    /* EXT_SOLUTION_FAILS */ "The model solution (%s) does not pass:",
};

// The array takes its size from its initialisers, so a text left out or added makes the two counts
// differ and stops the build. A comma forgotten between two entries is caught the same way:
// adjacent literals join into one text, as the pieces of EXT_USAGE do on purpose, and the count
// falls by one. Only the count is compared, so two swapped entries still compile; when an id is
// added or moved, put its text at the same position here and in the Korean table.
static_assert(std::size(exercise_texts) == EXT_COUNT, "texts out of step with ExerciseTextId");

} // namespace

const char* exercise_text(ExerciseTextId id) { return exercise_texts[id]; }

// The Korean catalogue defines this name and exercise_text too, so a program can link only one of
// the two files. A const at namespace scope stays private to its file unless an earlier
// declaration makes it extern, so other files can reach this one only through such a declaration.
// The code matches the one in the EXT_NO_TITLE example, "title en: ..."; change both together.
const char* const exercise_language = "en";
