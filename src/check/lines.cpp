// The written form of each print line, read from the unit's line table (comments and indentation
// are already cut away): texts in quotes are stepped over, and a value that is a run of one to
// three digits (starting no name, after no decimal point), followed by a comma and exactly three
// digits, is a number written with a thousands separator. A space after the comma makes it an
// ordinary list of values.
#include "check/lines.h"

#include "base/hints.h"
#include "check/hint_list.h"
#include "front/chars.h"
#include "memory/arena.h"

// Digits of a group after a thousands separator.
constexpr int32_t GROUP_DIGITS = 3;

// The position after the text in quotes that opens at p (or the end of the line).
static const char* skip_text(const char* p) {
    for (p++; *p != '\0' && *p != '"'; p++) {
        if (*p == '\\' && p[1] != '\0') {
            p++;
        }
    }
    return *p == '"' ? p + 1 : p;
}

// True when ",DDD" follows at p, not followed by another digit.
static bool group_follows(const char* p) {
    if (*p != ',') {
        return false;
    }
    for (int32_t i = 1; i <= GROUP_DIGITS; i++) {
        if (!is_digit(p[i])) {
            return false;
        }
    }
    return !is_digit(p[GROUP_DIGITS + 1]);
}

// The number starting at start, written with separators, and the same without them, as texts
// in the arena; start has one to three digits before the first group.
static void written_forms(const char* start, const char** written, const char** meant) {
    const char* end = start;
    while (is_digit(*end)) {
        end++;
    }
    while (group_follows(end)) {
        end += GROUP_DIGITS + 1;
    }
    if (*end == '.' && is_digit(end[1])) {
        for (end++; is_digit(*end); end++) {
        }
    }
    uint64_t length = static_cast<uint64_t>(end - start);
    *written = arena_copy(start, length);
    char* digits = static_cast<char*>(arena_alloc(round_up_8(length + 1)));
    uint64_t kept = 0;
    for (const char* p = start; p < end; p++) {
        if (*p != ',') {
            digits[kept++] = *p;
        }
    }
    *meant = digits;
}

// The first value of a print line written with a thousands separator, or null. Only the values
// of the print itself count: inside parentheses or brackets a comma separates the values of a
// call or a list, as in random(1,100).
static const char* separated_number(const char* text) {
    int32_t depth = 0;
    for (const char* p = text; *p != '\0';) {
        if (*p == '"') {
            p = skip_text(p);
            continue;
        }
        depth += *p == '(' || *p == '[' ? 1 : *p == ')' || *p == ']' ? -1 : 0;
        bool starts_number =
            depth == 0 && is_digit(*p) && (p == text || (!is_name_byte(p[-1]) && p[-1] != '.'));
        if (!starts_number) {
            p++;
            continue;
        }
        const char* end = p;
        while (is_digit(*end)) {
            end++;
        }
        if (end - p <= GROUP_DIGITS && group_follows(end)) {
            return p;
        }
        p = end;
    }
    return nullptr;
}

void find_line_hints(CheckProgram* program) {
    for (CheckUnit* unit = program->units; unit != nullptr; unit = unit->next) {
        for (int32_t i = 0; i < unit->line_count; i++) {
            const char* text = unit->lines[i].text;
            const char* start = starts_with_word(text, "print") ? separated_number(text) : nullptr;
            if (start == nullptr) {
                continue;
            }
            const char* written = nullptr;
            const char* meant = nullptr;
            written_forms(start, &written, &meant);
            Hint* hint =
                add_hint(program, unit, unit->lines[i].line, HINT_THOUSANDS_SEPARATOR, written);
            suggest(hint, HINT_SUGGEST_WRITE, meant);
        }
    }
}
