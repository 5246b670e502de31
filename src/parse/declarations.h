// Declarations: init headers (which define inits and produce no statement), trigger headers and
// load lines (which produce ST_TRIGGER and ST_LOAD statements). Steps of parse_block.
#pragma once

#include "parse/records.h"

// The init header whose tokens are in the token array: defines the init, parses its body at
// level + 1 if the next line is deeper, and appends it to the parsing unit's inits.
void parse_init_header(int32_t level, int32_t line);

// The trigger header whose tokens are in the token array; parses its body.
Node* parse_trigger_header(int32_t level, int32_t line);

// The load line, from its raw text (which starts with "load").
Node* parse_load_line(const char* text, int32_t level, int32_t line);
