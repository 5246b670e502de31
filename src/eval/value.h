// Values of the language (none, numbers, texts, booleans, lists) and the rules every part of the
// interpreter applies to them alike: truth, equality, the text form and stepping through UTF-8.
#pragma once

#include <cstdint>

#include "memory/text_buffer.h"

enum ValueType : int32_t {
    VAL_NONE = 0,
    VAL_NUMBER = 1,
    VAL_TEXT = 2,
    VAL_BOOL = 3,
    VAL_LIST = 4,
};

struct List;

// A value is copied by value everywhere; copying never copies text bytes or a list. Fields that
// the type does not use are zero.
struct Value {
    ValueType type;   // which of the fields below is in use
    double number;    // VAL_NUMBER; VAL_BOOL holds exactly 1.0 (true) or 0.0 (false)
    const char* text; // VAL_TEXT: NUL-terminated UTF-8, never changed once made
    List* list;       // VAL_LIST: shared by every value that refers to it
};

// An arena record; its item arrays are arena blocks too and are abandoned when they grow.
struct List {
    Value* items;     // null until the first append
    int32_t count;    // items in use
    int32_t capacity; // slots in items
};

// Lists nested deeper than this are written as "[...]".
constexpr int32_t TEXT_FORM_MAX_DEPTH = 20;

Value make_none();
Value make_number(double number);
Value make_bool(bool truth);
Value make_text(const char* text);
Value make_list(List* list);

// A new empty list in the arena.
List* list_new();

// Appends a copy of value; grows the item array to 4 slots, then by doubling. Raises
// "out of memory" when the arena refuses, or when the capacity can no longer double in 32 bits.
void list_append(List* list, Value value);

// Appends the text form of value to buffer. Callers outside the value rules pass quote_texts
// false and depth 0; texts inside lists are quoted, and lists deeper than 20 become "[...]".
void value_to_text(TextBuffer* buffer, Value value, bool quote_texts, int32_t depth);

// Number of characters of a NUL-terminated text, stepping with utf8_char_length. Counted in 64
// bits: a text may hold more characters than a 32-bit count can.
int64_t utf8_length(const char* text);

// Byte length (1 to 4) of the character starting at position, judged from the continuation
// bytes after it only; never reads past the terminating NUL.
int32_t utf8_char_length(const char* position);

// Truth of a condition. Raises "none cannot be used as a condition" for none.
bool value_is_true(Value value);

// Equality of == and !=: same type, and then same number, same bytes or the same list.
bool values_equal(Value a, Value b);
