// The expression parser: recursive descent over the current line's tokens, one routine per
// precedence level (or, and, not with one comparison, sum, product, unary with subscripts,
// primary).
#pragma once

#include "base/state.h"
#include "front/keywords.h"
#include "front/tokenizer.h"
#include "parse/records.h"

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
    return token.kind == TOK_NAME && name_keyword(token.text) == keyword;
}

// The node of a variable name written in the parsing unit's code: its entry in the unit and,
// inside an init, its local slot there.
void bind_name_to_unit(Node* node, Name name);
