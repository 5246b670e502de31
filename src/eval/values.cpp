// Values: lists and their growth, the making of texts, the text form, UTF-8 stepping with its
// remembered counts and positions, truth and equality. Every part of the interpreter applies
// these rules alike.
#include "eval/values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/limits.h"
#include "base/state.h"
#include "base/trap.h"
#include "memory/arena.h"
#include "memory/heap.h"

List* list_new() { return arena_new<List>(); }

// Grows the item array to 4 slots, then to twice the count: in place when the array is the
// arena's newest block and the chunk has room, else into a new array (the old one stays in the
// arena), which a growing list's next doubling then finds room after.
static void list_grow(List* list) {
    int32_t capacity = 4;
    if (list->count > 0) {
        if (list->count > INT32_MAX / 2) {
            raise_error(MSG_OUT_OF_MEMORY);
        }
        capacity = list->count * 2;
    }
    uint64_t added = static_cast<uint64_t>(capacity - list->capacity) * sizeof(Value);
    if (list->items != nullptr && arena_continues_at(list->items + list->capacity, added)) {
        arena_extend(added);
        list->capacity = capacity;
        return;
    }
    Value* items =
        static_cast<Value*>(arena_alloc_growable(static_cast<uint64_t>(capacity) * sizeof(Value)));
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

// The texts of one ASCII character each, so that indexing and for-in over ASCII text allocate
// nothing.
static const char ascii_characters[128] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,
    19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,
    38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,
    57,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,
    76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,
    95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
    114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127,
};

// The length check every new text passes.
static uint32_t checked_text_length(uint64_t n) {
    if (n > MAX_TEXT_BYTES) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
    return static_cast<uint32_t>(n);
}

Value text_from_bytes(const char* bytes, uint64_t n) {
    uint32_t length = checked_text_length(n);
    char* copy = arena_text_bytes(length, 0);
    if (length > 0) {
        memcpy(copy, bytes, length);
    }
    return make_text(copy, length);
}

Value single_character(const char* position, int32_t length) {
    unsigned char first = static_cast<unsigned char>(*position);
    if (length == 1 && first < 128) {
        return make_text(&ascii_characters[first], 1);
    }
    return text_from_bytes(position, static_cast<uint64_t>(length));
}

// left's bytes followed by n more bytes at right, as one text. The left text is kept in place
// when the right bytes already follow it, or when the arena's next free byte is the one after it.
static Value join_bytes(Value left, const char* right, uint64_t n) {
    uint32_t length = checked_text_length(left.length + n);
    const char* left_end = left.text + left.length;
    if (right == left_end) {
        return make_text(left.text, length);
    }
    if (left.length > 0 && arena_continues_at(left_end, n)) {
        arena_extend(n);
        memcpy(const_cast<char*>(left_end), right, n);
        return make_text(left.text, length);
    }
    // Room for as much again, so that a text built up piece by piece goes on growing in place.
    char* joined = arena_text_bytes(length, length);
    memcpy(joined, left.text, left.length);
    memcpy(joined + left.length, right, n);
    return make_text(joined, length);
}

// The text form of a value that is no text: numbers and booleans through a local buffer, lists
// through the conversion buffer. Returns the bytes and their count in *n.
static const char* bytes_of_form(Value value, char* local, uint64_t* n) {
    if (value.type == VAL_NUMBER) {
        *n = static_cast<uint64_t>(number_to_text(value.number, local));
        return local;
    }
    if (value.type == VAL_BOOL) {
        const char* text = value.number != 0.0 ? "true" : "false";
        *n = strlen(text);
        return text;
    }
    TextBuffer* buffer = &InterpState.convert_buffer;
    buffer->length = 0;
    value_to_text(buffer, value, false, 0);
    *n = buffer->length;
    return buffer->data != nullptr ? buffer->data : "";
}

Value text_form_of(Value value) {
    char local[64];
    uint64_t n = 0;
    const char* bytes = bytes_of_form(value, local, &n);
    return text_from_bytes(bytes, n);
}

Value text_concat(Value left, Value right) {
    char local[64];
    uint64_t n = 0;
    if (left.type != VAL_TEXT) {
        // The right operand is the text; the left one's form comes first in a new text.
        const char* bytes = bytes_of_form(left, local, &n);
        Value head = text_from_bytes(bytes, n);
        return join_bytes(head, right.text, right.length);
    }
    if (right.type == VAL_TEXT) {
        return join_bytes(left, right.text, right.length);
    }
    const char* bytes = bytes_of_form(right, local, &n);
    return join_bytes(left, bytes, n);
}

// What is remembered of one text that was measured or indexed. A text is known by its start and
// length: the bytes there never change, so what was found stays true for the whole run.
struct TextCache {
    const char* text;     // start of the text, null for an unused entry
    uint32_t length;      // its bytes
    int64_t char_count;   // its characters, or -1 while they have not been counted
    int64_t cursor_char;  // a character index reached before...
    uint64_t cursor_byte; // ...and where it starts
};

constexpr int32_t TEXT_CACHE_COUNT = 4;

// The entry for text; a text seen for the first time replaces the entries in turn.
static TextCache* text_cache_of(Value text) {
    if (InterpState.text_caches == nullptr) {
        InterpState.text_caches =
            static_cast<TextCache*>(heap_zeroed_or_raise(TEXT_CACHE_COUNT * sizeof(TextCache)));
    }
    TextCache* entries = InterpState.text_caches;
    for (int32_t i = 0; i < TEXT_CACHE_COUNT; i++) {
        if (entries[i].text == text.text && entries[i].length == text.length) {
            return &entries[i];
        }
    }
    TextCache* entry = &entries[InterpState.text_cache_turn];
    InterpState.text_cache_turn = (InterpState.text_cache_turn + 1) % TEXT_CACHE_COUNT;
    *entry = TextCache{text.text, text.length, -1, 0, 0};
    return entry;
}

static int64_t cached_char_count(TextCache* cache) {
    if (cache->char_count < 0) {
        cache->char_count = utf8_length(cache->text, cache->length);
    }
    return cache->char_count;
}

int64_t text_char_count(Value text) {
    if (text.length <= 1) {
        return text.length;
    }
    return cached_char_count(text_cache_of(text));
}

Value text_char_at(Value text, int64_t k) {
    const char* end = text.text + text.length;
    if (k == 0 && text.length > 0) {
        return single_character(text.text, utf8_char_length(text.text, end));
    }
    TextCache* cache = text_cache_of(text);
    if (cache->char_count == static_cast<int64_t>(text.length) && k < cache->char_count) {
        return single_character(text.text + k, 1); // one byte per character
    }
    if (k < cache->cursor_char) {
        cache->cursor_char = 0;
        cache->cursor_byte = 0;
    }
    const char* position = text.text + cache->cursor_byte;
    for (int64_t i = cache->cursor_char; i < k && position < end; i++) {
        position += utf8_char_length(position, end);
    }
    if (position >= end) {
        raise_error(MSG_INDEX_OUT_OF_RANGE, static_cast<long>(k),
                    static_cast<long>(cached_char_count(cache)));
    }
    cache->cursor_char = k;
    cache->cursor_byte = static_cast<uint64_t>(position - text.text);
    return single_character(position, utf8_char_length(position, end));
}

// Writes the digits of a whole number below 1e10 in size.
static int32_t whole_number_text(int64_t whole, char* out) {
    char digits[24];
    int32_t count = 0;
    uint64_t magnitude = whole < 0 ? static_cast<uint64_t>(-whole) : static_cast<uint64_t>(whole);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int32_t length = 0;
    if (whole < 0) {
        out[length++] = '-';
    }
    while (count > 0) {
        out[length++] = digits[--count];
    }
    out[length] = '\0';
    return length;
}

// Numbers are rounded to ten significant digits first; whole results below 1e15 are then written
// out in full. A whole number of at most ten digits is its own rounding, so it is written at once.
int32_t number_to_text(double number, char* out) {
    if (number == 0.0) {
        out[0] = '0';
        out[1] = '\0';
        return 1;
    }
    if (std::fabs(number) < 1e10 && number == std::floor(number)) {
        return whole_number_text(static_cast<int64_t>(number), out);
    }
    snprintf(out, 64, "%.10g", number);
    double rounded = strtod(out, nullptr);
    if (rounded == 0.0) {
        out[0] = '0';
        out[1] = '\0';
        return 1;
    }
    if (std::floor(rounded) == rounded && std::fabs(rounded) < 1e15) {
        snprintf(out, 64, "%.0f", rounded);
    }
    return static_cast<int32_t>(strlen(out));
}

// A list that holds the same list several times over has a text form that grows exponentially
// with its depth: a list that holds itself three times would be written 3^21 times over. Before
// a list is written its text form is therefore measured, and one that cannot fit is refused at
// once instead of being written until the buffer refuses it many seconds later. The measure
// remembers what it found for each list at each depth, so it visits every list once per depth
// however often it is shared.
struct ListMeasure {
    const List* list; // the list measured
    int32_t depth;    // the depth it was measured at
    uint32_t turn;    // the measure that wrote the record; a record of an older one is free
    uint64_t length;  // bytes of its text form, or more than the measure's limit
};

// No number's text form is longer (the longest is 17 bytes, as in -1.234567891e-308).
constexpr uint64_t NUMBER_TEXT_BOUND = 24;

// The record of list at depth in the current measure, or a free record where it belongs.
static ListMeasure* list_measure_slot(const List* list, int32_t depth) {
    uint64_t mask = InterpState.list_measure_capacity - 1;
    uint64_t key = reinterpret_cast<uintptr_t>(list) ^ static_cast<uint64_t>(depth);
    uint64_t i = (key * 0x9E3779B97F4A7C15u) >> 20 & mask;
    ListMeasure* records = InterpState.list_measures;
    while (records[i].turn == InterpState.list_measure_turn &&
           (records[i].list != list || records[i].depth != depth)) {
        i = (i + 1) & mask;
    }
    return &records[i];
}

// Doubles the table (from 64 records) and moves the current measure's records into it.
static void grow_list_measures() {
    ListMeasure* old = InterpState.list_measures;
    uint32_t old_capacity = InterpState.list_measure_capacity;
    uint32_t capacity = old_capacity == 0 ? 64 : old_capacity * 2;
    if (capacity == 0) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
    InterpState.list_measures =
        static_cast<ListMeasure*>(heap_zeroed_or_raise(uint64_t{capacity} * sizeof(ListMeasure)));
    InterpState.list_measure_capacity = capacity;
    for (uint32_t i = 0; i < old_capacity; i++) {
        if (old[i].turn == InterpState.list_measure_turn) {
            *list_measure_slot(old[i].list, old[i].depth) = old[i];
        }
    }
    heap_free(old);
}

static uint64_t list_form_length(const List* list, int32_t depth, bool exact, uint64_t limit);

// Length of the text form of an item of a list (texts quoted). A bound gives every number and
// boolean the longest length it can have; an exact measure formats them.
static uint64_t item_form_length(Value item, int32_t depth, bool exact, uint64_t limit) {
    switch (item.type) {
    case VAL_NUMBER: {
        char text[64];
        return exact ? static_cast<uint64_t>(number_to_text(item.number, text)) : NUMBER_TEXT_BOUND;
    }
    case VAL_TEXT:
        return uint64_t{item.length} + 2;
    case VAL_BOOL:
        return exact && item.number != 0.0 ? 4 : 5;
    case VAL_LIST:
        return list_form_length(item.list, depth, exact, limit);
    case VAL_NONE:
    case VAL_UNBOUND:
        break;
    }
    return 4;
}

// Length of the text form of list at depth, or limit + 1 when it is longer than limit.
static uint64_t list_form_length(const List* list, int32_t depth, bool exact, uint64_t limit) {
    if (depth > TEXT_FORM_MAX_DEPTH) {
        return 5;
    }
    const ListMeasure* known = list_measure_slot(list, depth);
    if (known->turn == InterpState.list_measure_turn) {
        return known->length;
    }
    uint64_t length = 2;
    for (int32_t i = 0; i < list->count && length <= limit; ++i) {
        if (stop_is_requested()) {
            raise_error(MSG_STOPPED);
        }
        length += (i > 0 ? 2 : 0) + item_form_length(list->items[i], depth + 1, exact, limit);
    }
    length = length <= limit ? length : limit + 1;
    // The items' records may have filled the table: it grows before this one is added.
    if (2 * (uint64_t{InterpState.list_measure_count} + 1) > InterpState.list_measure_capacity) {
        grow_list_measures();
    }
    *list_measure_slot(list, depth) =
        ListMeasure{list, depth, InterpState.list_measure_turn, length};
    InterpState.list_measure_count++;
    return length;
}

// The length of list's text form, or limit + 1 when it is longer; with exact false, a bound.
static uint64_t measure_list(const List* list, bool exact, uint64_t limit) {
    InterpState.list_measure_turn++;
    if (InterpState.list_measure_turn == 0) {
        // After 2^32 measures the turns start again: records that old are cleared first.
        memset(InterpState.list_measures, 0,
               uint64_t{InterpState.list_measure_capacity} * sizeof(ListMeasure));
        InterpState.list_measure_turn = 1;
    }
    InterpState.list_measure_count = 0;
    if (InterpState.list_measure_capacity == 0) {
        grow_list_measures();
    }
    return list_form_length(list, 0, exact, limit);
}

// Raises "out of memory" when the text form of list would make buffer longer than the longest
// text. The bound settles nearly every list; only one whose bound does not fit is measured
// exactly.
static void refuse_overlong_list(const TextBuffer* buffer, const List* list) {
    uint64_t room = MAX_TEXT_BYTES - buffer->length;
    if (measure_list(list, false, room) > room && measure_list(list, true, room) > room) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
}

// "[" items separated by ", " "]"; texts inside are quoted. The whole text form is measured
// before the outermost list is written; the stop request is tested for every item.
static void list_to_text(TextBuffer* buffer, const List* list, int32_t depth) {
    if (depth == 0) {
        refuse_overlong_list(buffer, list);
    }
    if (depth > TEXT_FORM_MAX_DEPTH) {
        text_append(buffer, "[...]", 5);
        return;
    }
    text_append(buffer, "[", 1);
    for (int32_t i = 0; i < list->count; ++i) {
        if (stop_is_requested()) {
            raise_error(MSG_STOPPED);
        }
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
    case VAL_UNBOUND:
        text_append(buffer, "none", 4);
        break;
    case VAL_NUMBER: {
        char text[64];
        text_append(buffer, text, static_cast<uint64_t>(number_to_text(value.number, text)));
        break;
    }
    case VAL_TEXT:
        if (quote_texts) {
            text_append(buffer, "\"", 1);
        }
        text_append(buffer, value.text, value.length);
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

int64_t utf8_length(const char* text, uint64_t n) {
    int64_t count = 0;
    const char* end = text + n;
    for (const char* position = text; position < end; count++) {
        position += utf8_char_length(position, end);
    }
    return count;
}

void refuse_none_condition() { raise_error(MSG_NONE_AS_CONDITION); }

bool values_equal(Value a, Value b) {
    if (a.type != b.type) {
        return false;
    }
    switch (a.type) {
    case VAL_NONE:
    case VAL_UNBOUND:
        return true;
    case VAL_LIST:
        return a.list == b.list;
    case VAL_TEXT:
        return a.length == b.length && memcmp(a.text, b.text, a.length) == 0;
    case VAL_NUMBER:
    case VAL_BOOL:
        break;
    }
    return a.number == b.number;
}

int64_t require_index(Value index) {
    if (index.type != VAL_NUMBER || !is_whole_index(index.number)) {
        raise_error(MSG_INDEX_NOT_WHOLE);
    }
    return static_cast<int64_t>(index.number);
}

double require_number(Value value) {
    if (value.type == VAL_NUMBER) {
        return value.number;
    }
    raise_error(value.type == VAL_NONE ? MSG_CALCULATE_WITH_NONE : MSG_NEEDS_NUMBER);
}
