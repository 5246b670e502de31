// Declarations: init headers define inits of the parsing unit (no statement node), trigger headers
// become ST_TRIGGER statements, and load lines, read from their raw text rather than from tokens,
// become ST_LOAD statements.
#include "parse/declarations.h"

#include "base/limits.h"
#include "base/trap.h"
#include "front/chars.h"
#include "front/source.h"
#include "front/tokenizer.h"
#include "memory/arena.h"
#include "parse/expr_parser.h"
#include "parse/stmt_parser.h"
#include "parse/unit_names.h"

// The new init named at the current token, made known in the parsing unit at once. The name
// is checked against keywords, the unit's own name, the built-in names and, as it is registered,
// every init the unit already has.
static InitDef* new_named_init() {
    Name name = take_plain_name();
    if (name == InterpState.parsing_unit->name)
        raise_error(MSG_INIT_IS_MODULE_NAME, name);
    if (name_builtin(name) >= 0)
        raise_error(MSG_INIT_IS_BUILTIN, name);
    InitDef* init = arena_new<InitDef>();
    init->name = name;
    register_init(InterpState.parsing_unit, init);
    return init;
}

// [ "(" [ PARAM { "," PARAM } ] ")" ] into params (room for 16); returns their count.
static int32_t read_parameters(Name* params) {
    if (current_token().kind != TOK_SYMBOL)
        raise_error(MSG_EXPECTED, ":");
    if (!current_is_symbol('('))
        return 0;
    InterpState.token_pos++;
    int32_t count = 0;
    if (!current_is_symbol(')')) {
        for (;;) {
            params[count++] = take_plain_name();
            if (!current_is_symbol(','))
                break;
            InterpState.token_pos++;
            if (count == MAX_INIT_PARAMETERS)
                raise_error(MSG_TOO_MANY_VALUES, MAX_INIT_PARAMETERS);
        }
        if (!current_is_symbol(')'))
            raise_error(MSG_EXPECTED, ")");
    }
    InterpState.token_pos++;
    return count;
}

// Completes the init inside the innermost init being parsed and appends it to the parsing
// unit's inits. Its parameters take its first local slots.
static void add_init(InitDef* init, const Name* params, int32_t param_count, int32_t line) {
    Unit* unit = InterpState.parsing_unit;
    init->params = arena_new_array<Name>(param_count > 0 ? param_count : 1);
    for (int32_t i = 0; i < param_count; i++) {
        init->params[i] = params[i];
        local_slot(init, params[i]);
    }
    init->param_count = param_count;
    init->params_distinct = init->slot_count == param_count;
    init->line = line;
    init->parent = InterpState.parsing_init;
    if (unit->inits_tail != nullptr)
        unit->inits_tail->next = init;
    else
        unit->inits = init;
    unit->inits_tail = init;
}

// init NAME [ "(" [ PARAM { "," PARAM } ] ")" ] ":" [ NEWLINE body ]
void parse_init_header(int32_t level, int32_t line) {
    InterpState.token_pos = 1;
    InitDef* init = new_named_init();
    Name params[MAX_INIT_PARAMETERS];
    int32_t param_count = read_parameters(params);
    expect_colon_then_end();
    add_init(init, params, param_count, line);
    // The body is optional: an init with no deeper line below it has a null body.
    InitDef* enclosing = InterpState.parsing_init;
    InterpState.parsing_init = init;
    if (InterpState.line_pos < InterpState.line_count &&
        InterpState.lines[InterpState.line_pos].level > level) {
        init->body = parse_block(level + 1);
    }
    InterpState.parsing_init = enclosing;
}

// trigger COND [ "until" COUNT ] ":" NEWLINE body
Node* parse_trigger_header(int32_t level, int32_t line) {
    if (InterpState.parsing_init != nullptr)
        raise_error(MSG_TRIGGER_INSIDE_INIT);
    InterpState.token_pos = 1;
    Node* node = new_node(ST_TRIGGER, line);
    node->expr = parse_expression();
    if (current_token().kind == TOK_NAME) {
        if (!current_is_keyword(KW_UNTIL))
            raise_error(MSG_EXPECTED, ":");
        InterpState.token_pos++;
        node->expr2 = parse_expression();
    }
    expect_colon_then_end();
    node->body = parse_body(level, line);
    return node;
}

// load FILE { FILE }: every run of bytes between blanks and tabs is one file name, whatever
// it holds; whether it names a loadable file is decided when the statement runs.
Node* parse_load_line(const char* text, int32_t level, int32_t line) {
    if (level != 1)
        raise_error(MSG_LOAD_NOT_AT_TOP_LEVEL);
    const char* starts[MAX_LOAD_NAMES];
    uint64_t lengths[MAX_LOAD_NAMES];
    int32_t count = 0;
    const char* cursor = text + 4; // after "load"
    for (;;) {
        while (is_blank(*cursor))
            cursor++;
        if (*cursor == '\0')
            break;
        if (count == MAX_LOAD_NAMES)
            raise_error(MSG_UNEXPECTED_TEXT);
        starts[count] = cursor;
        while (*cursor != '\0' && !is_blank(*cursor))
            cursor++;
        lengths[count] = static_cast<uint64_t>(cursor - starts[count]);
        count++;
    }
    if (count == 0)
        raise_error(MSG_LOAD_NEEDS_NUV_FILE);
    Node* node = new_node(ST_LOAD, line);
    node->files = arena_new_array<char*>(count);
    for (int32_t i = 0; i < count; i++)
        node->files[i] = arena_copy(starts[i], lengths[i]);
    node->file_count = count;
    return node;
}
