// The expression parser: recursive descent over the current line's tokens, one routine per
// precedence level (or, and, not with one comparison, sum, product, unary with subscripts,
// primary).
#pragma once

#include "parse/records.h"
#include "run/interp.h"

// Deepest nesting of one expression: the whole expression is the first level, and every
// parenthesis, bracket, call, minus sign and not inside it opens one more. A deeper expression is
// refused with "expression nested too deep", so parsing and evaluation stay within the native
// stack.
constexpr int32_t MAX_EXPRESSION_NESTING = 200;

// Parses the longest expression starting at InterpState.token_pos and leaves token_pos on the
// first token after it; never null. Does not check what follows. Raises the expression errors
// at InterpState.cur_line.
Node* parse_expression();

// Takes the current token as a name that is not a keyword. Raises "a name is expected here" for
// any other token and "'%s' cannot be used here" for a keyword.
Name take_plain_name();

// Reading the current token, for the expression parser, the statement parser and the
// declarations alike.

// The token at the parsers' read cursor, InterpState.token_pos.
inline const Token& current_token() { return InterpState.tokens[InterpState.token_pos]; }

// True when the current token is the symbol with this code (its byte, or an OP_ code).
inline bool current_is_symbol(int32_t symbol) {
    const Token& token = current_token();
    return token.kind == TOK_SYMBOL && token.symbol == symbol;
}

// True when the current token is the name of this keyword.
inline bool current_is_keyword(Keyword keyword) {
    const Token& token = current_token();
    return token.kind == TOK_NAME && token.text == keyword_name(keyword);
}
