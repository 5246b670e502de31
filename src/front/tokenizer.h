// The tokenizer: cuts one source line into tokens in the token array of InterpState. Names are
// interned as they are cut, so the parsers recognise keywords by comparing Names.
#pragma once

#include <cstdint>

#include "memory/names.h"

enum TokenKind : int32_t {
    TOK_END = 0,
    TOK_NUMBER = 1,
    TOK_TEXT = 2,
    TOK_NAME = 3,
    TOK_SYMBOL = 4,
};

// Symbol codes of the two-character operators; one-character symbols use their byte value.
enum : int32_t {
    OP_EQ = 256, // ==
    OP_NE = 257, // !=
    OP_LE = 258, // <=
    OP_GE = 259, // >=
};

struct Token {
    TokenKind kind;   // what the token is
    int32_t symbol;   // TOK_SYMBOL: byte value or OP_ code; else 0
    double number;    // TOK_NUMBER: the value; else 0
    const char* text; // TOK_TEXT: arena text with escapes resolved; TOK_NAME: the Name; else null
    uint32_t length;  // TOK_TEXT: bytes of the text (which is also NUL-terminated); else 0
};

// Replaces the token array's contents with the tokens of the NUL-terminated line text, ending in a
// TOK_END, and sets token_pos to 0. Raises "the quote is not closed", "outside quotes only
// letters, digits and symbols are allowed", "unknown character '%c'" and "out of memory" at
// InterpState.cur_line, which the caller has set.
void tokenize_line(const char* text);
