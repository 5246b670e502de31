// The source reader: one read of the whole file into one arena block, the UTF-8 check with its
// fallback to the legacy encoding, and the line table cut in place from that block.
#include "front/source.h"

#include <cstdint>
#include <cstring>

#include "base/limits.h"
#include "base/state.h"
#include "base/trap.h"
#include "front/chars.h"
#include "memory/arena.h"
#include "platform/platform.h"

// Largest file that can be held as one program: its size plus the NUL and the rounding to 8 must
// stay within a signed 32-bit count.
constexpr int64_t SOURCE_SIZE_MAX = INT32_MAX - 16;

const char* display_name_of(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; p++) {
        if (*p == '/' || *p == '\\' || *p == ':') {
            name = p + 1;
        }
    }
    return name;
}

uint64_t stem_length(const char* display_name) {
    const char* dot = strrchr(display_name, '.');
    return dot != nullptr ? static_cast<uint64_t>(dot - display_name) : strlen(display_name);
}

// Number of continuation bytes that the leading byte c announces, or -1 when c cannot lead.
static int32_t utf8_continuations(unsigned char c) {
    if (c < 0x80) {
        return 0;
    }
    if (c >= 0xC0 && c <= 0xDF) {
        return 1;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        return 2;
    }
    if (c >= 0xF0 && c <= 0xF7) {
        return 3;
    }
    return -1;
}

// Only the shape of each sequence is checked: overlong forms, surrogates and code points beyond
// U+10FFFF pass. The terminating NUL is never a continuation byte, so the scan stops at it.
static bool is_valid_utf8(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        int32_t follow = utf8_continuations(*p);
        if (follow < 0) {
            return false;
        }
        p++;
        for (int32_t i = 0; i < follow; i++, p++) {
            if (*p < 0x80 || *p > 0xBF) {
                return false;
            }
        }
    }
    return true;
}

// The file is measured first and read into its buffer afterwards, each time opened and closed
// again within one platform operation, so that no error can be raised while it is open.
char* read_source(const char* path) {
    int64_t size = platform_file_size(path);
    if (size < 0) {
        return nullptr;
    }
    if (size > SOURCE_SIZE_MAX) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
    char* buffer = static_cast<char*>(arena_alloc(round_up_8(static_cast<uint64_t>(size) + 1)));
    int64_t got = platform_read_file(path, buffer, static_cast<uint64_t>(size));
    if (got < 0) {
        return nullptr;
    }
    buffer[got] = '\0';

    char* text = buffer;
    if (got >= 3 && static_cast<unsigned char>(buffer[0]) == 0xEF &&
        static_cast<unsigned char>(buffer[1]) == 0xBB &&
        static_cast<unsigned char>(buffer[2]) == 0xBF) {
        text += 3;
    }
    if (is_valid_utf8(text)) {
        return text;
    }
    char* converted = platform_convert_legacy(text);
    return converted != nullptr ? converted : text;
}

// True when every byte from p up to the end of the line or a '#' is a space, a tab or a CR.
static bool rest_is_blank(const char* p) {
    for (; *p != '\0' && *p != '#'; p++) {
        if (!is_trailing_blank(*p)) {
            return false;
        }
    }
    return true;
}

// Indentation scan of the NUL-terminated line: counts its leading spaces into *spaces and returns
// where the scan stopped (the first byte that is not indentation, or the line's NUL). A tab is
// indentation only on a line that is otherwise blank or a comment.
static char* scan_indentation(char* line, int32_t* spaces) {
    int32_t count = 0;
    bool blank_rest = false; // a tab was accepted, so everything up to the end or '#' is blank
    char* p = line;
    for (; *p != '\0'; p++) {
        if (*p == ' ') {
            count++;
        } else if (*p == '\t') {
            if (!blank_rest && !rest_is_blank(p)) {
                raise_error(MSG_TAB_IN_INDENTATION);
            }
            blank_rest = true;
        } else if (*p != '\r') {
            break;
        }
    }
    *spaces = count;
    return p;
}

// Comment scan from p: cuts the line at the first '#' outside quoted text and returns the end of
// the line. An unclosed quote is left for the tokenizer to report.
static char* cut_comment(char* p) {
    bool quoted = false;
    for (; *p != '\0'; p++) {
        if (quoted) {
            if (*p == '\\' && p[1] != '\0') {
                p++;
            } else if (*p == '"') {
                quoted = false;
            }
        } else if (*p == '"') {
            quoted = true;
        } else if (*p == '#') {
            *p = '\0';
            break;
        }
    }
    return p;
}

// Removes trailing spaces, tabs and CRs from the line [line, end); returns its new end.
static char* trim_line(char* line, char* end) {
    while (end > line && is_trailing_blank(end[-1])) {
        end--;
        *end = '\0';
    }
    return end;
}

// Appends the entry of one NUL-terminated physical line, unless nothing but blanks and a comment
// is on it.
static void add_line(char* line, int32_t number) {
    int32_t spaces = 0;
    char* end = scan_indentation(line, &spaces);
    if (*end != '\0') {
        end = cut_comment(end);
    }
    end = trim_line(line, end);
    if (end == line) {
        return;
    }
    char* text = line;
    while (*text == ' ') {
        text++;
    }
    if (spaces % SPACES_PER_LEVEL != 0) {
        raise_error(MSG_INDENTATION_NOT_MULTIPLE);
    }
    SourceLine* entry = &InterpState.lines[InterpState.line_count];
    entry->level = spaces / SPACES_PER_LEVEL;
    entry->text = text;
    entry->line = number;
    InterpState.line_count++;
}

void build_line_table(char* text) {
    uint64_t newlines = 0;
    for (const char* p = strchr(text, '\n'); p != nullptr; p = strchr(p + 1, '\n')) {
        newlines++;
    }
    InterpState.lines = arena_new_array<SourceLine>(newlines + 1);
    InterpState.line_count = 0;
    InterpState.line_pos = 0;
    if (*text == '\0') {
        return;
    }
    char* line = text;
    for (int32_t number = 1;; number++) {
        InterpState.cur_line = number;
        char* newline = strchr(line, '\n');
        if (newline != nullptr) {
            *newline = '\0';
        }
        add_line(line, number);
        if (newline == nullptr) {
            return;
        }
        line = newline + 1;
    }
}
