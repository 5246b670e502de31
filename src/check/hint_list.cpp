// The hint list: an arena array that grows by doubling, texts formatted once into bounded storage
// and copied into the arena, and a stable sort into the order the hints are shown in.
#include "check/hint_list.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/hints.h"
#include "base/state.h"
#include "eval/values.h"
#include "memory/arena.h"
#include "memory/text_buffer.h"

// Room for one formatted hint text; longer texts are cut.
constexpr int32_t HINT_TEXT_ROOM = 600;

// Bytes of a text constant quoted in a hint before it is cut.
constexpr uint32_t QUOTED_TEXT_MAX = 40;

// The catalogue text of id with the arguments, copied into the arena.
static const char* format_hint_text(int32_t id, va_list arguments) {
    char text[HINT_TEXT_ROOM];
    int32_t written =
        std::vsnprintf(text, sizeof text, hint_text(static_cast<HintId>(id)), arguments);
    uint64_t length = written < 0 ? 0 : static_cast<uint64_t>(written);
    return arena_copy(text, std::min<uint64_t>(length, sizeof text - 1));
}

Hint* add_hint(CheckProgram* program, const CheckUnit* unit, int32_t line, int32_t id, ...) {
    if (program->hint_count == program->hint_capacity) {
        int32_t capacity = program->hint_capacity == 0 ? 16 : program->hint_capacity * 2;
        Hint* grown = arena_new_array<Hint>(static_cast<uint64_t>(capacity));
        for (int32_t i = 0; i < program->hint_count; i++) {
            grown[i] = program->hints[i];
        }
        program->hints = grown;
        program->hint_capacity = capacity;
    }
    Hint* hint = &program->hints[program->hint_count++];
    va_list arguments;
    va_start(arguments, id);
    *hint = Hint{unit, line, id, format_hint_text(id, arguments), nullptr};
    va_end(arguments);
    return hint;
}

void suggest(Hint* hint, int32_t id, ...) {
    va_list arguments;
    va_start(arguments, id);
    hint->suggestion = format_hint_text(id, arguments);
    va_end(arguments);
}

// True when a comes before b in the order of the output.
static bool shown_before(const Hint& a, const Hint& b) {
    if (a.unit->order != b.unit->order) {
        return a.unit->order < b.unit->order;
    }
    if (a.line != b.line) {
        return a.line < b.line;
    }
    return a.id < b.id;
}

static bool same_hint(const Hint& a, const Hint& b) {
    return a.unit == b.unit && a.line == b.line && std::strcmp(a.text, b.text) == 0;
}

void sort_hints(CheckProgram* program) {
    Hint* hints = program->hints;
    std::stable_sort(hints, hints + program->hint_count, shown_before);
    int32_t kept = 0;
    for (int32_t i = 0; i < program->hint_count; i++) {
        bool repeated = false;
        for (int32_t j = kept - 1;
             j >= 0 && hints[j].unit == hints[i].unit && hints[j].line == hints[i].line; j--) {
            repeated = repeated || same_hint(hints[j], hints[i]);
        }
        if (!repeated) {
            hints[kept++] = hints[i];
        }
    }
    program->hint_count = kept;
}

// The number of bytes of the text to quote: all of it, or the whole characters within the bound.
static uint32_t quoted_length(Value text) {
    if (text.length <= QUOTED_TEXT_MAX) {
        return text.length;
    }
    uint32_t length = QUOTED_TEXT_MAX;
    while (length > 0 && (static_cast<unsigned char>(text.text[length]) & 0xC0) == 0x80) {
        length--;
    }
    return length;
}

// A text constant in quotes, with the escapes that a program needs to write it. It is built in
// the state's conversion buffer, which the run's cleanup frees whatever happens.
static const char* write_text_constant(Value text) {
    TextBuffer& buffer = InterpState.convert_buffer;
    buffer.length = 0;
    uint32_t length = quoted_length(text);
    text_append(&buffer, "\"", 1);
    for (uint32_t i = 0; i < length; i++) {
        char c = text.text[i];
        const char* escape = c == '"'    ? "\\\""
                             : c == '\\' ? "\\\\"
                             : c == '\n' ? "\\n"
                             : c == '\t' ? "\\t"
                                         : nullptr;
        if (escape != nullptr) {
            text_append(&buffer, escape, 2);
        } else {
            text_append(&buffer, &c, 1);
        }
    }
    if (length < text.length) {
        text_append(&buffer, "...", 3);
    }
    text_append(&buffer, "\"", 1);
    return arena_copy(buffer.data, buffer.length);
}

const char* write_constant(Value value) {
    char number[64];
    switch (value.type) {
    case VAL_TEXT:
        return write_text_constant(value);
    case VAL_NUMBER:
        return arena_copy(number, static_cast<uint64_t>(number_to_text(value.number, number)));
    case VAL_BOOL:
        return value.number != 0.0 ? "true" : "false";
    default:
        return "none";
    }
}

const char* write_path(const Node* node) {
    uint64_t length = 0;
    for (int32_t i = 0; i < node->path_len; i++) {
        length += static_cast<uint64_t>(name_length(node->path[i])) + 1;
    }
    char* text = static_cast<char*>(arena_alloc(round_up_8(length + 1)));
    char* end = text;
    for (int32_t i = 0; i < node->path_len; i++) {
        if (i > 0) {
            *end++ = '.';
        }
        std::memcpy(end, node->path[i], static_cast<size_t>(name_length(node->path[i])));
        end += name_length(node->path[i]);
    }
    *end = '\0';
    return text;
}

const char* write_simple(const Node* node) {
    if (node->kind == EX_CONST) {
        return write_constant(node->constant);
    }
    if (node->kind == EX_VARIABLE || (node->kind == EX_NAME && !node->has_call)) {
        return write_path(node);
    }
    return nullptr;
}
