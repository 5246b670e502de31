// The statement parser: turns the line table into statement lists, block by block, one level of
// recursion per indentation level; dispatches init, trigger and load lines to the declarations.
#pragma once

#include "parse/records.h"

// Parses the block at indentation level `level` starting at InterpState.line_pos; returns its
// first statement (null when it holds none) and leaves line_pos on the first entry that does not
// belong to it. Raises the statement and declaration errors at the line concerned.
Node* parse_block(int32_t level);

// The three rules shared with the declarations, on the current token.
void expect_end_of_line();    // "unexpected text at the end of the line" unless at the end
void expect_colon_then_end(); // "':' expected", then the end rule
Node* parse_body(int32_t level,
                 int32_t header_line); // body rule: next entry deeper, else
                                       // "an indented body is needed below this line"
