// Comparing output with the expected lines as it is printed.
#include "exercise/compare.h"

// Resets every field, so a used Comparison can start again; CHECK_PASSED is only a placeholder
// until a line or comparison_end decides.
void comparison_begin(Comparison* comparison, const std::vector<std::string>* expected) {
    *comparison = {expected, 0, false, {CHECK_PASSED, 0, "", "", false, ""}};
}

bool comparison_take_line(Comparison* comparison, const std::string& line, const char* error_text) {
    // Keeps the first difference: later lines are neither counted nor stored.
    if (comparison->decided) {
        return false;
    }
    const std::vector<std::string>& expected = *comparison->expected;
    size_t index = static_cast<size_t>(comparison->lines_taken++);
    CheckResult* result = &comparison->result;
    // The size test guards expected[index]; an error line differs even when its text matches.
    if (index < expected.size() && line == expected[index] && error_text == nullptr) {
        return false;
    }
    comparison->decided = true;
    result->line = comparison->lines_taken;
    result->printed = line;
    result->printed_error = error_text != nullptr;
    result->error = error_text != nullptr ? error_text : "";
    if (index < expected.size()) {
        result->outcome = CHECK_DIFFERENT;
        result->expected = expected[index];
    } else {
        result->outcome = CHECK_TOO_MANY_LINES;
    }
    return true;
}

CheckResult comparison_end(Comparison* comparison, bool stopped_at_time_limit) {
    CheckResult* result = &comparison->result;
    if (comparison->decided) {
        return *result;
    }
    size_t taken = static_cast<size_t>(comparison->lines_taken);
    // Tested before the count, so a program stopped after printing every expected line still times
    // out.
    if (stopped_at_time_limit) {
        result->outcome = CHECK_TIMED_OUT;
        result->line = comparison->lines_taken;
    } else if (taken < comparison->expected->size()) {
        // With 3 lines expected and 2 taken, line is 3 and expected[2] is the missing text.
        result->outcome = CHECK_ENDED_EARLY;
        result->line = comparison->lines_taken + 1;
        result->expected = (*comparison->expected)[taken];
    } else {
        result->outcome = CHECK_PASSED;
        result->line = comparison->lines_taken;
    }
    // A repeated call returns this same result.
    comparison->decided = true;
    return *result;
}

static std::string without_spaces(const std::string& text) {
    std::string kept;
    for (char c : text) {
        if (c != ' ') {
            kept += c;
        }
    }
    return kept;
}

// "a b" and "ab" give true, equal lines false; tabs still count.
bool lines_differ_only_in_spaces(const std::string& a, const std::string& b) {
    return a != b && without_spaces(a) == without_spaces(b);
}
