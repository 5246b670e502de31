// The value record of the language (none, numbers, texts, booleans, lists) and its makers: the
// one data type that every layer shares, from the program's records to the evaluator. The rules
// applied to values (truth, equality, text form) live with the evaluator, in eval/values.h.
#pragma once

#include <cstdint>

enum ValueType : uint32_t {
    VAL_NONE = 0,
    VAL_NUMBER = 1,
    VAL_TEXT = 2,
    VAL_BOOL = 3,
    VAL_LIST = 4,
    VAL_UNBOUND = 5, // only in an init's local slots: the local has not been bound yet
};

struct List;

// A value is copied by value everywhere; copying never copies text bytes or a list. A text is a
// run of bytes given by its start and length: it holds no NUL, is never changed once made, and is
// not necessarily followed by a NUL (texts that lie next to each other can share their bytes).
struct Value {
    ValueType type;  // which member of the union is in use
    uint32_t length; // VAL_TEXT: bytes of the text; else 0
    union {
        double number;    // VAL_NUMBER; VAL_BOOL holds exactly 1.0 (true) or 0.0 (false)
        const char* text; // VAL_TEXT: UTF-8 bytes
        List* list;       // VAL_LIST: shared by every value that refers to it
    };
};

static_assert(sizeof(Value) == 16, "a value is two words");

// An arena record; its item arrays are arena blocks too and are abandoned when they grow.
struct List {
    Value* items;     // null until the first append
    int32_t count;    // items in use
    int32_t capacity; // slots in items
};

constexpr Value make_none() { return Value{VAL_NONE, 0, {.number = 0.0}}; }

constexpr Value make_number(double number) { return Value{VAL_NUMBER, 0, {.number = number}}; }

constexpr Value make_bool(bool truth) { return Value{VAL_BOOL, 0, {.number = truth ? 1.0 : 0.0}}; }

// A text value over length bytes at text, which must stay unchanged for the rest of the run.
constexpr Value make_text(const char* text, uint32_t length) {
    return Value{VAL_TEXT, length, {.text = text}};
}

constexpr Value make_list(List* list) { return Value{VAL_LIST, 0, {.list = list}}; }
