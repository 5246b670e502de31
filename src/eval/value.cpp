// Values: their constructors, lists and their growth, the text form, UTF-8 stepping, truth and
// equality. Every part of the interpreter applies these rules alike.
#include "eval/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "memory/arena.h"
#include "run/interp.h"

Value make_none() { return Value{VAL_NONE, 0.0, nullptr, nullptr}; }

Value make_number(double number) { return Value{VAL_NUMBER, number, nullptr, nullptr}; }

Value make_bool(bool truth) { return Value{VAL_BOOL, truth ? 1.0 : 0.0, nullptr, nullptr}; }

Value make_text(const char* text) { return Value{VAL_TEXT, 0.0, text, nullptr}; }

Value make_list(List* list) { return Value{VAL_LIST, 0.0, nullptr, list}; }

List* list_new() { return arena_new<List>(); }

// Grows the item array to 4 slots, then to twice the count. The old array stays in the arena.
static void list_grow(List* list) {
    int32_t capacity = 4;
    if (list->count > 0) {
        if (list->count > INT32_MAX / 2) {
            raise_error(MSG_OUT_OF_MEMORY);
        }
        capacity = list->count * 2;
    }
    Value* items = arena_new_array<Value>(static_cast<uint64_t>(capacity));
    if (list->count > 0) {
        memcpy(items, list->items, static_cast<uint64_t>(list->count) * sizeof(Value));
    }
    list->items = items;
    list->capacity = capacity;
}

void list_append(List* list, Value value) {
    if (list->count == list->capacity) {
        list_grow(list);
    }
    list->items[list->count] = value;
    list->count += 1;
}

// Numbers are rounded to ten significant digits first; whole results below 1e15 are then
// written out in full, without an exponent.
static void number_to_text(TextBuffer* buffer, double number) {
    char text[64];
    snprintf(text, sizeof text, "%.10g", number);
    double rounded = strtod(text, nullptr);
    if (rounded == 0.0) {
        text_append(buffer, "0", 1);
        return;
    }
    if (std::floor(rounded) == rounded && std::fabs(rounded) < 1e15) {
        snprintf(text, sizeof text, "%.0f", rounded);
    }
    text_append_text(buffer, text);
}

// "[" items separated by ", " "]"; texts inside are quoted.
static void list_to_text(TextBuffer* buffer, const List* list, int32_t depth) {
    if (depth > TEXT_FORM_MAX_DEPTH) {
        text_append(buffer, "[...]", 5);
        return;
    }
    text_append(buffer, "[", 1);
    for (int32_t i = 0; i < list->count; ++i) {
        if (i > 0) {
            text_append(buffer, ", ", 2);
        }
        value_to_text(buffer, list->items[i], true, depth + 1);
    }
    text_append(buffer, "]", 1);
}

void value_to_text(TextBuffer* buffer, Value value, bool quote_texts, int32_t depth) {
    guard_native_stack();
    switch (value.type) {
    case VAL_NONE:
        text_append(buffer, "none", 4);
        break;
    case VAL_NUMBER:
        number_to_text(buffer, value.number);
        break;
    case VAL_TEXT:
        if (quote_texts) {
            text_append(buffer, "\"", 1);
        }
        text_append_text(buffer, value.text);
        if (quote_texts) {
            text_append(buffer, "\"", 1);
        }
        break;
    case VAL_BOOL:
        text_append_text(buffer, value.number != 0.0 ? "true" : "false");
        break;
    case VAL_LIST:
        list_to_text(buffer, value.list, depth);
        break;
    }
}

// A continuation byte is one of 0x80 to 0xBF; the terminating NUL never is one.
static bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

int32_t utf8_char_length(const char* position) {
    if (!is_continuation(position[1])) {
        return 1;
    }
    if (!is_continuation(position[2])) {
        return 2;
    }
    return is_continuation(position[3]) ? 4 : 3;
}

int64_t utf8_length(const char* text) {
    int64_t count = 0;
    const char* position = text;
    while (*position != '\0') {
        position += utf8_char_length(position);
        count += 1;
    }
    return count;
}

bool value_is_true(Value value) {
    switch (value.type) {
    case VAL_NONE:
        raise_error(MSG_NONE_AS_CONDITION);
    case VAL_TEXT:
        return value.text[0] != '\0';
    case VAL_LIST:
        return value.list->count > 0;
    case VAL_NUMBER:
    case VAL_BOOL:
        break;
    }
    return value.number != 0.0; // NaN is true, -0 false
}

bool values_equal(Value a, Value b) {
    if (a.type != b.type) {
        return false;
    }
    switch (a.type) {
    case VAL_NONE:
        return true;
    case VAL_LIST:
        return a.list == b.list;
    case VAL_TEXT:
        return strcmp(a.text, b.text) == 0;
    case VAL_NUMBER:
    case VAL_BOOL:
        break;
    }
    return a.number == b.number;
}
