// The tokenizer: one pass over a line, the first matching rule at each byte. The token array is
// a heap block of InterpState reused for every line; text literals and names go to the arena.
#include "front/tokenizer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/limits.h"
#include "base/state.h"
#include "base/trap.h"
#include "front/chars.h"
#include "memory/arena.h"
#include "memory/heap.h"
#include "memory/names.h"

// Appends a zero-filled token of the given kind, growing the array 64, 128, 256, ... records.
static Token* append_token(TokenKind kind) {
    if (InterpState.token_count == InterpState.token_capacity) {
        int32_t capacity = InterpState.token_capacity == 0 ? 64 : InterpState.token_capacity * 2;
        InterpState.tokens = static_cast<Token*>(heap_resize_or_raise(
            InterpState.tokens, static_cast<uint64_t>(capacity) * sizeof(Token)));
        InterpState.token_capacity = capacity;
    }
    Token* token = &InterpState.tokens[InterpState.token_count++];
    token->kind = kind;
    token->symbol = 0;
    token->number = 0;
    token->text = nullptr;
    token->length = 0;
    return token;
}

static const char* skip_digits(const char* p) {
    while (is_digit(*p)) {
        p++;
    }
    return p;
}

// DIGITS [ "." DIGITS ]: returns the byte after the literal. Only the first 63 characters are
// converted, so a literal of any length costs one bounded copy.
static const char* scan_number(const char* p) {
    const char* end = skip_digits(p);
    if (end[0] == '.' && is_digit(end[1])) {
        end = skip_digits(end + 1);
    }
    char copy[NUMBER_LITERAL_MAX + 1];
    size_t length = static_cast<size_t>(end - p);
    if (length > static_cast<size_t>(NUMBER_LITERAL_MAX)) {
        length = NUMBER_LITERAL_MAX;
    }
    memcpy(copy, p, length);
    copy[length] = '\0';
    append_token(TOK_NUMBER)->number = strtod(copy, nullptr);
    return end;
}

// Returns the closing quote of the literal whose opening quote is at open; raises when the line
// ends first. A backslash passes over the byte after it unless it is the last byte of the line.
static const char* find_closing_quote(const char* open) {
    const char* p = open + 1;
    for (; *p != '"'; p++) {
        if (*p == '\0') {
            raise_error(MSG_QUOTE_NOT_CLOSED);
        }
        if (*p == '\\' && p[1] != '\0') {
            p++;
        }
    }
    return p;
}

// The byte that the escape "\c" stands for.
static char escaped_byte(char c) {
    if (c == 'n') {
        return '\n';
    }
    if (c == 't') {
        return '\t';
    }
    return c;
}

// '"' { BYTE | "\" BYTE } '"': returns the byte after the closing quote. The content is never
// longer than the literal as written, which sizes its arena block.
static const char* scan_text(const char* open) {
    const char* close = find_closing_quote(open);
    char* content =
        static_cast<char*>(arena_alloc(round_up_8(static_cast<uint64_t>(close - open))));
    char* out = content;
    for (const char* p = open + 1; p < close; p++) {
        if (*p == '\\') {
            p++;
            *out++ = escaped_byte(*p);
        } else {
            *out++ = *p;
        }
    }
    Token* token = append_token(TOK_TEXT);
    token->text = content;
    token->length = static_cast<uint32_t>(out - content);
    return close + 1;
}

// (LETTER | "_") { LETTER | DIGIT | "_" }: returns the byte after the name.
static const char* scan_name(const char* p) {
    const char* end = p + 1;
    while (is_name_byte(*end)) {
        end++;
    }
    append_token(TOK_NAME)->text = intern_name(p, static_cast<int32_t>(end - p));
    return end;
}

// The code of the two-character operator that starts at p, or 0 when none does.
static int32_t two_character_operator(const char* p) {
    if (p[1] != '=') {
        return 0;
    }
    switch (p[0]) {
    case '=':
        return OP_EQ;
    case '!':
        return OP_NE;
    case '<':
        return OP_LE;
    case '>':
        return OP_GE;
    default:
        return 0;
    }
}

// An operator or a one-character symbol at p; raises for any byte that is neither. Returns the
// byte after the symbol.
static const char* scan_symbol(const char* p) {
    int32_t op = two_character_operator(p);
    if (op != 0) {
        append_token(TOK_SYMBOL)->symbol = op;
        return p + 2;
    }
    unsigned char c = static_cast<unsigned char>(*p);
    if (strchr("+-*/%()[]<>=,.:", c) != nullptr) {
        append_token(TOK_SYMBOL)->symbol = c;
        return p + 1;
    }
    if (c >= 0x80) {
        raise_error(MSG_ONLY_ASCII_OUTSIDE_QUOTES);
    }
    raise_error(MSG_UNKNOWN_CHARACTER, static_cast<int>(c));
}

void tokenize_line(const char* text) {
    InterpState.token_count = 0;
    InterpState.token_pos = 0;
    const char* p = text;
    for (;;) {
        char c = *p;
        if (is_blank(c)) {
            p++;
        } else if (c == '\0') {
            append_token(TOK_END);
            return;
        } else if (is_digit(c)) {
            p = scan_number(p);
        } else if (c == '"') {
            p = scan_text(p);
        } else if (is_name_start(c)) {
            p = scan_name(p);
        } else {
            p = scan_symbol(p);
        }
    }
}
