// The rules every part of the interpreter applies to values alike: truth, equality, the text
// form, stepping through UTF-8, and the making of lists and texts. The record itself is in
// base/value.h.
#pragma once

#include <cstdint>

#include "base/value.h"
#include "memory/text_buffer.h"

// A new empty list in the arena.
List* list_new();

// Appends a copy of value; grows the item array to 4 slots, then by doubling. Raises
// "out of memory" when the arena refuses, or when the capacity can no longer double in 32 bits.
void list_append(List* list, Value value);

// A new text holding a copy of the n bytes at bytes. Raises "out of memory" past the longest text.
Value text_from_bytes(const char* bytes, uint64_t n);

// left + right where either is a text: the text forms of both joined. Texts that lie next to each
// other, or a text that ends where the arena goes on, are joined without copying the left one.
Value text_concat(Value left, Value right);

// The text form of a value other than a text, as a new text (str).
Value text_form_of(Value value);

// Number of characters of a text; remembered, so asking again for the same text costs nothing.
int64_t text_char_count(Value text);

// Character k of a text as a one-character text; raises "index %ld is out of range (length %ld,
// indexes start at 0)" when the text has k characters or fewer. Walking up a text one index after
// another costs constant time per index: the last position found is remembered.
Value text_char_at(Value text, int64_t k);

// The character of length bytes at position, as a text of its own.
Value single_character(const char* position, int32_t length);

// Appends the text form of value to buffer. Callers outside the value rules pass quote_texts
// false and depth 0; texts inside lists are quoted, and lists deeper than 20 become "[...]".
// Tests the stop request while it writes lists, and raises "out of memory" when the text would
// outgrow the longest text.
void value_to_text(TextBuffer* buffer, Value value, bool quote_texts, int32_t depth);

// Writes the text form of a number into out (room for 64 bytes) and returns its length: ten
// significant digits, and whole results below 1e15 in full, without an exponent.
int32_t number_to_text(double number, char* out);

// Number of characters of the n bytes at text, stepping with utf8_char_length. Counted in 64 bits:
// a text may hold more characters than a 32-bit count can.
int64_t utf8_length(const char* text, uint64_t n);

// Byte length (1 to 4) of the character starting at position, judged from the continuation bytes
// after it only; the text ends at end, which counts as a byte that continues nothing.
inline int32_t utf8_char_length(const char* position, const char* end) {
    auto continues = [end](const char* p) {
        return p < end && (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
    };
    if (!continues(position + 1)) {
        return 1;
    }
    if (!continues(position + 2)) {
        return 2;
    }
    return continues(position + 3) ? 4 : 3;
}

// Raises "none cannot be used as a condition".
[[noreturn]] void refuse_none_condition();

// The index of a list or a text as a whole number: raises "[index] must be a whole number 0 or
// more" for anything but a number from 0 to 2e9 that equals its floor (-0 passes, NaN fails).
int64_t require_index(Value index);

// Truth of a condition: a text or a list that is not empty, a number or boolean other than 0
// (NaN counts as true, -0 as false). Raises "none cannot be used as a condition" for none.
inline bool value_is_true(Value value) {
    switch (value.type) {
    case VAL_TEXT:
        return value.length > 0;
    case VAL_LIST:
        return value.list->count > 0;
    case VAL_NUMBER:
    case VAL_BOOL:
        return value.number != 0.0;
    default:
        refuse_none_condition();
    }
}

// Equality of == and !=: same type, and then same number, same bytes or the same list.
bool values_equal(Value a, Value b);

// The number a calculation needs: raises "cannot calculate with none" for none and "this
// calculation needs a number" for any other non-number.
double require_number(Value value);
