// The checker's verdicts, table and faults, put into words from this build's texts.
#include "exercise/report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Bytes of a printed or expected line shown in a verdict; a longer one is cut at a character.
constexpr size_t SHOWN_LINE_BYTES = 160;

// Spaces between the table's two columns.
constexpr int32_t COLUMN_GAP = 2;

// The code point starting at text[*at], moving *at past it; a byte that starts no valid
// sequence counts as one character of its own.
uint32_t next_code_point(const std::string& text, size_t* at) {
    // Moves at least one byte on, so loops that call it end. The caller makes sure that *at is
    // inside the text.
    unsigned char first = static_cast<unsigned char>(text[(*at)++]);
    int32_t more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    // The mask keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 more
    // bytes. The bytes EA B0 80 give 0x0A, then 0x2B0, then 0xAC00, a Hangul syllable.
    uint32_t code = more == 0 ? first : first & (0x3Fu >> more);
    for (; more > 0 && *at < text.size(); more--) {
        unsigned char next = static_cast<unsigned char>(text[*at]);
        // A byte that does not continue the sequence is left unread, so that it starts the next
        // character instead of being swallowed by a broken one.
        if ((next & 0xC0) != 0x80) {
            break;
        }
        code = (code << 6) | (next & 0x3Fu);
        (*at)++;
    }
    return code;
}

// Wide on a console: Hangul, CJK and the full-width forms.
bool is_wide(uint32_t code) {
    return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
           (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
           (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
           (code >= 0xFFE0 && code <= 0xFFE6);
}

// The line in double quotes, cut after SHOWN_LINE_BYTES at the end of a character.
std::string quoted(const std::string& line) {
    if (line.size() <= SHOWN_LINE_BYTES) {
        return "\"" + line + "\"";
    }
    size_t at = 0;
    // Stops at the first character end at or after the limit, so up to 3 bytes more than the limit
    // are shown. In a long line of three-byte syllables, 53 of them reach byte 159 and the 54th
    // ends the cut at 162.
    while (at < SHOWN_LINE_BYTES) {
        next_code_point(line, &at);
    }
    return "\"" + line.substr(0, at) + "...\"";
}

std::string indented(const std::string& text) { return "  " + text; }

// Appends one labelled line below a verdict's heading. The text is passed as an argument and not
// as the format, so a % in a program's output is printed as it stands.
void add_pair(std::vector<std::string>* lines, ExerciseTextId label, const std::string& text) {
    lines->push_back(indented(exercise_format(label, text.c_str())));
}

// The printed line that decided a check: the error as printed, or the line in quotes.
void add_printed(std::vector<std::string>* lines, const CheckResult& result) {
    if (result.printed_error) {
        add_pair(lines, EXT_LABEL_ERROR, result.printed);
    } else {
        add_pair(lines, EXT_LABEL_PRINTED, quoted(result.printed));
    }
}

std::vector<std::string> report_different(const CheckResult& result) {
    ExerciseTextId heading = result.printed_error ? EXT_STOPPED_WITH_ERROR : EXT_DIFFERENT;
    std::vector<std::string> lines = {exercise_format(heading, result.line)};
    add_pair(&lines, EXT_LABEL_EXPECTED, quoted(result.expected));
    add_printed(&lines, result);
    // The hint is left out for an error, whose line is shown without quotes and is not a near miss
    // of the expected one.
    if (!result.printed_error && lines_differ_only_in_spaces(result.expected, result.printed)) {
        lines.push_back(indented(exercise_text(EXT_ONLY_SPACES)));
    }
    return lines;
}

// Shows no expected line, since the expected output has already ended where the surplus line
// stands.
std::vector<std::string> report_too_many(const CheckResult& result) {
    ExerciseTextId heading = result.printed_error ? EXT_STOPPED_WITH_ERROR : EXT_TOO_MANY_LINES;
    std::vector<std::string> lines = {exercise_format(heading, result.line)};
    add_printed(&lines, result);
    return lines;
}

std::vector<std::string> report_ended_early(const CheckResult& result) {
    int32_t printed = result.line - 1;
    std::vector<std::string> lines;
    if (printed == 0) {
        lines.push_back(exercise_text(EXT_NOTHING_PRINTED));
    } else {
        lines.push_back(exercise_format(EXT_ENDED_EARLY, printed, printed + 1));
    }
    add_pair(&lines, EXT_LABEL_EXPECTED, quoted(result.expected));
    return lines;
}

// Fills up by console columns, not bytes: three Hangul syllables take 6 columns, so a width of 10
// adds 4 spaces. The width must not be less than the text's own, because a negative difference
// would turn into a huge size_t.
std::string padded(const std::string& text, int32_t width) {
    return text + std::string(static_cast<size_t>(width - display_width(text)), ' ');
}

} // namespace

std::string exercise_format(ExerciseTextId id, ...) {
    va_list arguments;
    va_start(arguments, id);
    va_list again;
    va_copy(again, arguments);
    // This first pass only measures. It uses up its argument list, which is why the second pass
    // needs the copy made before it.
    int length = std::vsnprintf(nullptr, 0, exercise_text(id), arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) {
        // The size passed counts the terminating NUL, which lands on the string's own terminator.
        // A failed or empty measurement skips this and gives an empty string.
        std::vsnprintf(text.data(), text.size() + 1, exercise_text(id), again);
    }
    va_end(again);
    return text;
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::vector<std::string> report_check(const CheckResult& result, double seconds) {
    switch (result.outcome) {
    case CHECK_PASSED:
        return {exercise_text(EXT_PASSED)};
    case CHECK_DIFFERENT:
        return report_different(result);
    case CHECK_TOO_MANY_LINES:
        return report_too_many(result);
    case CHECK_ENDED_EARLY:
        return report_ended_early(result);
    case CHECK_TIMED_OUT:
        return {exercise_format(EXT_TIMED_OUT, seconds_text(seconds).c_str())};
    // Gives no lines at all; only the table row has words for a missing app file, as it also knows
    // the file's name.
    case CHECK_NO_PROGRAM:
        break;
    }
    return {};
}

std::string report_row(const TableRow& row, double seconds) {
    const CheckResult& result = row.result;
    // An error takes precedence over the line number: the row shows the error's text, whether it
    // stood in place of an expected line or after the last one.
    if (result.printed_error &&
        (result.outcome == CHECK_DIFFERENT || result.outcome == CHECK_TOO_MANY_LINES)) {
        return exercise_format(EXT_ROW_ERROR, result.error.c_str());
    }
    switch (result.outcome) {
    case CHECK_PASSED:
        return exercise_text(EXT_ROW_PASSED);
    case CHECK_DIFFERENT:
        return exercise_format(EXT_ROW_DIFFERENT, result.line);
    case CHECK_ENDED_EARLY:
        return exercise_format(EXT_ROW_ENDED_EARLY, result.line);
    case CHECK_TOO_MANY_LINES:
        return exercise_format(EXT_ROW_TOO_MANY_LINES, result.line);
    case CHECK_TIMED_OUT:
        return exercise_format(EXT_ROW_TIMED_OUT, seconds_text(seconds).c_str());
    case CHECK_NO_PROGRAM:
        return exercise_format(EXT_ROW_NO_PROGRAM, row.app.c_str());
    }
    return "";
}

int32_t table_width(const std::vector<std::string>& learners) {
    // Starting from the heading's width keeps the heading itself from overflowing the column. With
    // a heading of 7 columns and a longest name of 9, the result is 11.
    int32_t width = display_width(exercise_text(EXT_COLUMN_LEARNER));
    for (const std::string& learner : learners) {
        width = std::max(width, display_width(learner));
    }
    return width + COLUMN_GAP;
}

std::string report_table_heading(int32_t width) {
    return padded(exercise_text(EXT_COLUMN_LEARNER), width) + exercise_text(EXT_COLUMN_RESULT);
}

// The width must come from a table_width call that included this learner, and be the one used for
// the heading, or the columns do not line up.
std::string report_table_line(const TableRow& row, int32_t width, double seconds) {
    return padded(row.learner, width) + report_row(row, seconds);
}

std::string report_summary(int32_t passed, int32_t programs) {
    return exercise_format(EXT_SUMMARY, passed, programs);
}

std::string report_fault(const std::string& file, const ExerciseFault& fault) {
    // The fault is worded first and then set into the outer text with the file name. Both details
    // are always passed, as printf formats ignore surplus arguments: a text may use two, one or
    // none.
    std::string what = exercise_format(fault.id, fault.detail.c_str(), fault.other.c_str());
    if (fault.line > 0) {
        return exercise_format(EXT_FORMAT_AT, file.c_str(), fault.line, what.c_str());
    }
    return exercise_format(EXT_FORMAT_IN, file.c_str(), what.c_str());
}

int32_t display_width(const std::string& text) {
    int32_t width = 0;
    size_t at = 0;
    while (at < text.size()) {
        width += is_wide(next_code_point(text, &at)) ? 2 : 1;
    }
    return width;
}
