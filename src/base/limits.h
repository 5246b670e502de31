// The limits of the language, in one place: how many values, arguments, parameters, path parts
// and load names one line may hold, how deep calls, expressions and blocks may nest, and the cap
// on every count that a program gives.
#pragma once

#include <cstdint>

constexpr int32_t SPACES_PER_LEVEL = 4;     // leading spaces of one indentation level
constexpr int32_t MAX_PRINT_VALUES = 16;    // values of one print statement
constexpr int32_t MAX_CALL_ARGUMENTS = 16;  // arguments of one call
constexpr int32_t MAX_INIT_PARAMETERS = 16; // parameters of one init
constexpr int32_t MAX_PATH_PARTS = 16;      // parts of one dotted name
constexpr int32_t MAX_LOAD_NAMES = 64;      // file names of one load line
constexpr int32_t MAX_CALL_DEPTH = 200;     // init calls active at once
constexpr int32_t NUMBER_LITERAL_MAX = 63;  // characters of a number literal that are converted

// Deepest nesting of one expression: the whole expression is the first level, and every
// parenthesis, bracket, call, minus sign and not inside it opens one more. Deeper expressions
// are refused with "expression nested too deep", so parsing and evaluation stay within the stack.
constexpr int32_t MAX_EXPRESSION_NESTING = 200;

// Deepest block, counting the top-level block of a file as 1; a deeper line is "indented too
// deep", so parsing and execution stay within the native stack.
constexpr int32_t MAX_BLOCK_LEVEL = 100;

// Lists nested deeper than this are written as "[...]".
constexpr int32_t TEXT_FORM_MAX_DEPTH = 20;

// The longest text the interpreter makes, in bytes; a text that would grow past it (a
// concatenation, str, or the text form of a list being printed) ends the run with "out of memory".
constexpr uint64_t MAX_TEXT_BYTES = 2147483647;

// The cap of every count a program gives (repeat, until) and the largest index accepted.
constexpr double MAX_COUNT = 2e9;

// A count given by a program: truncated toward zero and capped at MAX_COUNT; 0 for a count
// below 1 or NaN, which means "nothing" wherever counts are taken.
inline int32_t clamp_count(double count) {
    if (!(count >= 1)) {
        return 0;
    }
    return count > MAX_COUNT ? static_cast<int32_t>(MAX_COUNT) : static_cast<int32_t>(count);
}

// True when number is a whole number from 0 to MAX_COUNT, the only numbers that may index a
// list or a text (-0 passes, NaN fails).
inline bool is_whole_index(double number) {
    return number >= 0 && number <= MAX_COUNT &&
           number == static_cast<double>(static_cast<int64_t>(number));
}
