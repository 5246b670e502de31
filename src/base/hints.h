// The hint catalogue: the texts that the checker (nuv-check) shows for mistakes that the language
// accepts without an error, identified by a HintId. Like the messages (base/messages.h), each
// edition's catalogue source holds them in its own language, and code refers to them only through
// these identifiers. The interpreter itself never shows a hint.
#pragma once

#include <cstdint>

// Identifiers of the hint texts. Both catalogues list their texts in exactly this order; each
// checks its own length against HINT_COUNT at compile time. The texts are printf formats, and the
// two texts of one entry take the same arguments in the same order. The hints come first, then
// the suggestions, which follow a hint's text in parentheses.
enum HintId : int32_t {
    HINT_NEVER_SET,            // a name read where nothing can have given it a value: the name
    HINT_SET_ONLY_IN_INIT,     // the same, for a name that only an init's own lines set: name, init
    HINT_MODULE_NEVER_SETS,    // a dotted read of a module variable that the module never sets:
                               // module, name
    HINT_BUILTIN_NOT_CALLED,   // a built-in function's name read as a variable: the name
    HINT_NEVER_READ,           // a variable given a value and never read: the name
    HINT_VALUE_ALONE,          // x == A or B with B a text or number alone: or/and, B, or/and
    HINT_THOUSANDS_SEPARATOR,  // 1,000 written for a thousand: the digits as written
    HINT_TEXT_JOINED,          // "12" + 1: the text as written
    HINT_VARIABLE_TEXT_JOINED, // age + 1 where age only ever holds "12": the name, the text
    HINT_TEXT_COMPARED,        // "5" == 5: the text as written
    HINT_VARIABLE_TEXT_COMPARED, // age == 12 where age only ever holds "12": the name, the text
    HINT_LIST_COMPARED,          // x == [] (always false) or x != [] (always true): false or true
    HINT_NEVER_RUNS,             // a statement after return, break, continue or exit: the keyword
    HINT_TRIGGER_NEVER_CHANGES,  // a trigger whose condition reads no variable and calls nothing
    HINT_FOR_NEVER_COUNTS,       // for i = 10 to 1: the first and the last number
    HINT_NO_VALUE_RETURNED,      // the value of an init without a return of a value is used: init
    HINT_ADD_GIVES_NONE,         // the value of add(...) is used
    HINT_VALUE_UNUSED,           // a line that works out a value and keeps it nowhere
    HINT_NESTED_INIT_BY_NAME,    // a nested init called by its own name alone: name, outer init
    HINT_SUGGEST_NAME,           // suggestion: did you mean this name?
    HINT_SUGGEST_WRITE,          // suggestion: write this instead
    HINT_SUGGEST_SHARE,          // suggestion: give the variable its first value outside the init
    HINT_SUGGEST_NUMBER,         // suggestion: a number without quotes, or num()
    HINT_SUGGEST_RETURN,         // suggestion: end the init with return and a value
    HINT_SUGGEST_ADD_ALONE,      // suggestion: add(...) on a line of its own
    HINT_SUGGEST_COUNT_DOWN,     // suggestion: how to count down
    HINT_SUGGEST_EMPTY_LIST,     // suggestion: how to test for an empty list
    HINT_SUGGEST_UNQUOTE,        // suggestion: a name in quotes is a text: the name
    HINT_COUNT
};

// The first suggestion; every identifier from here to HINT_COUNT is one.
constexpr HintId HINT_FIRST_SUGGESTION = HINT_SUGGEST_NAME;

// The text of a hint or suggestion in this build's edition; never null.
const char* hint_text(HintId id);

// The word that starts a hint's text on the console, ending in one space ("hint: ").
extern const char* const catalogue_hint_prefix;

// The usage line of the checker's console program, without a line end.
extern const char* const catalogue_check_usage;
