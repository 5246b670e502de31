// The English message and hint catalogue. Linked into the English edition and its checker only.
#include "base/hints.h"
#include "base/messages.h"

#include <iterator>

namespace {

// In MessageId order; the static_assert below keeps the two in step.
const char* const message_texts[] = {
    /* MSG_BREAK_OUTSIDE_LOOP */ "break and continue can only be used inside a loop",
    /* MSG_OUT_OF_MEMORY */ "out of memory",
    /* MSG_TAB_IN_INDENTATION */ "tabs are not allowed in indentation",
    /* MSG_INDENTATION_NOT_MULTIPLE */ "indentation must be a multiple of 4 spaces",
    /* MSG_CANNOT_OPEN_FILE */ "cannot open the file",
    /* MSG_FILE_NOT_FOUND */ "file %s not found",
    /* MSG_BAD_FILE_NAME */
    "a file name must start with a letter and use only letters, digits and _",
    /* MSG_BAD_HEADER */ "the first line must be \"%s %s:\"",
    /* MSG_NOTHING_OUTSIDE */ "nothing may be written outside the %s",
    /* MSG_PARAMETER_CLASHES_INIT */ "argument name '%s' clashes with an init name",
    /* MSG_QUOTE_NOT_CLOSED */ "the quote is not closed",
    /* MSG_ONLY_ASCII_OUTSIDE_QUOTES */
    "outside quotes only letters, digits and symbols are allowed",
    /* MSG_UNKNOWN_CHARACTER */ "unknown character '%c'",
    /* MSG_UNEXPECTED_TEXT */ "unexpected text at the end of the line",
    /* MSG_TOO_MANY_VALUES */ "at most %d values can be passed at once",
    /* MSG_EXPECTED */ "'%s' expected",
    /* MSG_NAME_EXPECTED */ "a name is expected here",
    /* MSG_CANNOT_BE_USED_HERE */ "'%s' cannot be used here",
    /* MSG_VALUE_EXPECTED */ "a value is expected here",
    /* MSG_INDENTED_TOO_DEEP */ "indented too deep",
    /* MSG_ELSE_WITHOUT_IF */ "else can only follow if",
    /* MSG_FOR_NEEDS_EQUALS_OR_IN */ "for NAME must be followed by '=' or 'in'",
    /* MSG_ONE_NAME_LEFT_OF_EQUALS */ "only one variable name may be left of =",
    /* MSG_BODY_NEEDED */ "an indented body is needed below this line",
    /* MSG_LOAD_NOT_AT_TOP_LEVEL */ "load can only be used at the top level of an app or module",
    /* MSG_LOAD_NEEDS_NUV_FILE */ "load needs a .nuv file name",
    /* MSG_INIT_IS_MODULE_NAME */ "init name '%s' is the module's own name",
    /* MSG_INIT_IS_BUILTIN */ "init name '%s' clashes with a built-in function",
    /* MSG_INIT_CLASHES_INIT */ "init name '%s' clashes with another init",
    /* MSG_TRIGGER_INSIDE_INIT */ "trigger cannot be used inside an init",
    /* MSG_NONE_NOT_ALLOWED_HERE */
    "none cannot be used here (none can only be compared or assigned)",
    /* MSG_INDEX_NEEDS_LIST_OR_TEXT */ "[index] works only on lists or text",
    /* MSG_INDEX_OUT_OF_RANGE */ "index %ld is out of range (length %ld, indexes start at 0)",
    /* MSG_STOPPED */ "stopped",
    /* MSG_CALCULATE_WITH_NONE */ "cannot calculate with none",
    /* MSG_DIVISION_BY_ZERO */ "division by zero",
    /* MSG_MODULE_NOT_A_VALUE */ "module name '%s' alone is not a value",
    /* MSG_NO_MODULE_OR_INIT */ "there is no module or init named '%s' (a module needs load)",
    /* MSG_NO_INIT */ "there is no init named '%s'",
    /* MSG_WRONG_VALUE_COUNT */ "'%s' takes %d values but got %d",
    /* MSG_CALLS_TOO_DEEP */ "init calls nested too deep (check for endless self-calls)",
    /* MSG_INDEX_NOT_WHOLE */ "[index] must be a whole number 0 or more",
    /* MSG_NEEDS_NUMBER */ "this calculation needs a number",
    /* MSG_NONE_AS_CONDITION */ "none cannot be used as a condition",
    /* MSG_SQRT_OF_NEGATIVE */ "cannot take the square root of a negative number",
    /* MSG_NEEDS_AT_LEAST */ "'%s' needs at least %d values",
    /* MSG_NO_WHOLE_NUMBER_IN_RANGE */ "there is no whole number in the random range",
    /* MSG_LEN_NEEDS_TEXT_OR_LIST */ "len works only on text or lists",
    /* MSG_NUM_NEEDS_TEXT_OR_NUMBER */ "num works only on text or numbers",
    /* MSG_FIRST_VALUE_NOT_LIST */ "the first value of '%s' must be a list",
    /* MSG_MODULE_NAME_AS_VARIABLE */ "'%s' is a module name and cannot be a variable",
    /* MSG_INIT_NAME_AS_VARIABLE */ "'%s' is an init name and cannot be a variable",
    /* MSG_NONE_PRINTED */ "none cannot be printed",
    /* MSG_TEXT_CHARACTER_ASSIGNED */
    "a single character inside text cannot be changed (only lists)",
    /* MSG_WAIT_NEEDS_NUMBER */ "wait needs a number 0 or more",
    /* MSG_FOR_IN_NEEDS_LIST_OR_TEXT */ "for ... in needs a list or text",
    /* MSG_RETURN_OUTSIDE_INIT */ "return can only be used inside an init",
    /* MSG_MODULE_NAME_CLASH */ "module name '%s' clashes with a name already in use",
    /* MSG_EXPRESSION_TOO_DEEP */ "expression nested too deep",
    /* MSG_STACK_EXHAUSTED */ "the program nests too deep for the available stack",
    /* MSG_ALREADY_RUNNING */ "another program is already running (one run at a time)",
};

static_assert(std::size(message_texts) == MSG_COUNT, "catalogue out of step with MessageId");

// The hint texts, in HintId order; the static_assert below keeps the two in step. A text written
// in two pieces stands in parentheses, which tells the compiler that the pieces are one text.
const char* const hint_texts[] = {
    /* HINT_NEVER_SET */ "nothing gives '%s' a value before this line, so it is none",
    /* HINT_SET_ONLY_IN_INIT */
    ("'%s' is given a value only inside init '%s', where it belongs to that init alone, so here "
     "it is none"),
    /* HINT_MODULE_NEVER_SETS */ "module '%s' never gives '%s' a value, so it is none",
    /* HINT_BUILTIN_NOT_CALLED */
    "'%s' is a built-in function; without parentheses it is read as a variable, which is none",
    /* HINT_NEVER_READ */ "'%s' is given a value here but never read",
    /* HINT_VALUE_ALONE */
    "after '%s', %s is compared with nothing; each side of '%s' must be a whole comparison",
    /* HINT_THOUSANDS_SEPARATOR */
    "the comma in %s separates two values; numbers are written without thousands separators",
    /* HINT_TEXT_JOINED */ "%s is a text, not a number, so + joins instead of adding",
    /* HINT_VARIABLE_TEXT_JOINED */
    "'%s' holds the text %s, not a number, so + joins instead of adding",
    /* HINT_TEXT_COMPARED */ "%s is a text, and a text is never equal to a number",
    /* HINT_VARIABLE_TEXT_COMPARED */
    "'%s' holds the text %s, and a text is never equal to a number",
    /* HINT_LIST_COMPARED */
    ("this comparison is always %s: == and != ask whether two lists are the same list, and a "
     "list written here is a new one"),
    /* HINT_NEVER_RUNS */ "this line never runs: the '%s' before it always leaves first",
    /* HINT_TRIGGER_NEVER_CHANGES */
    "the condition of this trigger reads no variable, so it never changes",
    /* HINT_FOR_NEVER_COUNTS */ "for counts up by 1, so from %s to %s its block never runs",
    /* HINT_NO_VALUE_RETURNED */
    "init '%s' gives no value (it has no return with a value), so this is none",
    /* HINT_ADD_GIVES_NONE */ "add puts the value into the list and gives none, so this is none",
    /* HINT_VALUE_UNUSED */
    "this line works out a value but does not keep it: nothing is stored or printed",
    /* HINT_NESTED_INIT_BY_NAME */
    "'%s' is written inside init '%s' and is reached only by its dotted path",
    /* HINT_SUGGEST_NAME */ "did you mean '%s'?",
    /* HINT_SUGGEST_WRITE */ "write: %s",
    /* HINT_SUGGEST_SHARE */
    "to use it outside, give it a first value outside the init, before the call",
    /* HINT_SUGGEST_NUMBER */
    "write numbers without quotes, or turn a text into a number with num",
    /* HINT_SUGGEST_RETURN */ "end the init with return and the value",
    /* HINT_SUGGEST_ADD_ALONE */ "write add(...) on a line of its own",
    /* HINT_SUGGEST_COUNT_DOWN */
    "to count down, count up and work out the number from the counter",
    /* HINT_SUGGEST_EMPTY_LIST */ "to test for an empty list, write len(...) == 0",
    /* HINT_SUGGEST_UNQUOTE */ "a name in quotes is a text: write %s without quotes",
};

static_assert(std::size(hint_texts) == HINT_COUNT, "hint catalogue out of step with HintId");

} // namespace

const char* message_text(MessageId id) { return message_texts[id]; }

const char* hint_text(HintId id) { return hint_texts[id]; }

const char* const catalogue_usage = "usage: nuv FILENAME.nuv";
const char* const catalogue_error_prefix = "error ";
const char* const catalogue_legacy_encoding = "WINDOWS-1252";
const char* const catalogue_hint_prefix = "hint: ";
const char* const catalogue_check_usage = "usage: nuv-check FILENAME.nuv";
