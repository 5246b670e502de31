// The message catalogue: every text the interpreter shows a user, identified by a MessageId.
// Each edition links exactly one catalogue source (English or Korean); the core refers to
// messages only through these identifiers, so nothing selects an edition at run time.
#pragma once

#include <cstdint>

// Identifiers of the error messages. Both catalogues list their texts in exactly this order;
// each catalogue checks its own length against MSG_COUNT at compile time. The texts are printf
// formats, and the two texts of one entry take the same arguments in the same order.
enum MessageId : int32_t {
    MSG_BREAK_OUTSIDE_LOOP,
    MSG_OUT_OF_MEMORY,
    MSG_TAB_IN_INDENTATION,
    MSG_INDENTATION_NOT_MULTIPLE,
    MSG_CANNOT_OPEN_FILE,
    MSG_FILE_NOT_FOUND,
    MSG_BAD_FILE_NAME,
    MSG_BAD_HEADER,
    MSG_NOTHING_OUTSIDE,
    MSG_PARAMETER_CLASHES_INIT,
    MSG_QUOTE_NOT_CLOSED,
    MSG_ONLY_ASCII_OUTSIDE_QUOTES,
    MSG_UNKNOWN_CHARACTER,
    MSG_UNEXPECTED_TEXT,
    MSG_TOO_MANY_VALUES,
    MSG_EXPECTED,
    MSG_NAME_EXPECTED,
    MSG_CANNOT_BE_USED_HERE,
    MSG_VALUE_EXPECTED,
    MSG_INDENTED_TOO_DEEP,
    MSG_ELSE_WITHOUT_IF,
    MSG_FOR_NEEDS_EQUALS_OR_IN,
    MSG_ONE_NAME_LEFT_OF_EQUALS,
    MSG_BODY_NEEDED,
    MSG_LOAD_NOT_AT_TOP_LEVEL,
    MSG_LOAD_NEEDS_NUV_FILE,
    MSG_INIT_IS_MODULE_NAME,
    MSG_INIT_IS_BUILTIN,
    MSG_INIT_CLASHES_INIT,
    MSG_TRIGGER_INSIDE_INIT,
    MSG_NONE_NOT_ALLOWED_HERE,
    MSG_INDEX_NEEDS_LIST_OR_TEXT,
    MSG_INDEX_OUT_OF_RANGE,
    MSG_STOPPED,
    MSG_CALCULATE_WITH_NONE,
    MSG_DIVISION_BY_ZERO,
    MSG_MODULE_NOT_A_VALUE,
    MSG_NO_MODULE_OR_INIT,
    MSG_NO_INIT,
    MSG_WRONG_VALUE_COUNT,
    MSG_CALLS_TOO_DEEP,
    MSG_INDEX_NOT_WHOLE,
    MSG_NEEDS_NUMBER,
    MSG_NONE_AS_CONDITION,
    MSG_SQRT_OF_NEGATIVE,
    MSG_NEEDS_AT_LEAST,
    MSG_NO_WHOLE_NUMBER_IN_RANGE,
    MSG_LEN_NEEDS_TEXT_OR_LIST,
    MSG_NUM_NEEDS_TEXT_OR_NUMBER,
    MSG_FIRST_VALUE_NOT_LIST,
    MSG_MODULE_NAME_AS_VARIABLE,
    MSG_INIT_NAME_AS_VARIABLE,
    MSG_NONE_PRINTED,
    MSG_TEXT_CHARACTER_ASSIGNED,
    MSG_WAIT_NEEDS_NUMBER,
    MSG_FOR_IN_NEEDS_LIST_OR_TEXT,
    MSG_RETURN_OUTSIDE_INIT,
    MSG_MODULE_NAME_CLASH,
    MSG_EXPRESSION_TOO_DEEP,
    MSG_STACK_EXHAUSTED,
    MSG_ALREADY_RUNNING,
    MSG_COUNT
};

// The text of a message in this build's edition; never null.
const char* message_text(MessageId id);

// The usage line of the console host, without a line end.
extern const char* const catalogue_usage;

// The prefix of an error line on the console, ending in one space.
extern const char* const catalogue_error_prefix;

// The legacy encoding (an iconv name) from which a source file that is not valid UTF-8 is read.
extern const char* const catalogue_legacy_encoding;
