// The statement parser: reads the line table block by block, tokenizes each line as it reaches
// it and dispatches on its first token. Compound statements parse their indented block by
// calling parse_block one level deeper; an if statement also consumes its else lines, so the
// block loop itself never accepts an else.
#include "parse/stmt_parser.h"

#include "base/limits.h"
#include "base/trap.h"
#include "front/chars.h"
#include "front/source.h"
#include "front/tokenizer.h"
#include "memory/arena.h"
#include "parse/declarations.h"
#include "parse/expr_parser.h"

void expect_end_of_line() {
    if (current_token().kind != TOK_END)
        raise_error(MSG_UNEXPECTED_TEXT);
}

void expect_colon_then_end() {
    if (!current_is_symbol(':'))
        raise_error(MSG_EXPECTED, ":");
    InterpState.token_pos++;
    expect_end_of_line();
}

Node* parse_body(int32_t level, int32_t header_line) {
    if (InterpState.line_pos >= InterpState.line_count ||
        InterpState.lines[InterpState.line_pos].level <= level) {
        InterpState.cur_line = header_line;
        raise_error(MSG_BODY_NEEDED);
    }
    // parse_block refuses the body if it would lie deeper than MAX_BLOCK_LEVEL.
    return parse_block(level + 1);
}

// KEYWORD COND ":" NEWLINE body, for if, else if, while and repeat; COND starts at token_pos.
static Node* parse_headed_block(int32_t kind, int32_t level, int32_t line) {
    Node* node = new_node(kind, line);
    node->expr = parse_expression();
    expect_colon_then_end();
    node->body = parse_body(level, line);
    return node;
}

// True when the next entry of the line table is an else line at this level.
static bool else_line_follows(int32_t level) {
    if (InterpState.line_pos >= InterpState.line_count)
        return false;
    const SourceLine& next = InterpState.lines[InterpState.line_pos];
    return next.level == level && starts_with_word(next.text, "else");
}

// if COND ":" NEWLINE body { else if COND ":" NEWLINE body } [ else ":" NEWLINE body ]
static Node* parse_if(int32_t level, int32_t line) {
    Node* first = parse_headed_block(ST_IF, level, line);
    Node* branch = first;
    while (else_line_follows(level)) {
        SourceLine else_line = InterpState.lines[InterpState.line_pos];
        InterpState.line_pos++;
        InterpState.cur_line = else_line.line;
        tokenize_line(else_line.text);
        InterpState.token_pos = 1;
        if (current_is_keyword(KW_IF)) {
            InterpState.token_pos = 2;
            branch->next_branch = parse_headed_block(ST_IF, level, else_line.line);
            branch = branch->next_branch;
            continue;
        }
        expect_colon_then_end();
        Node* last = new_node(ST_ELSE, else_line.line);
        last->body = parse_body(level, else_line.line);
        branch->next_branch = last;
        break; // a final else ends the chain
    }
    return first;
}

// for NAME "=" A "to" B ":" NEWLINE body  |  for NAME "in" X ":" NEWLINE body
static Node* parse_for(int32_t level, int32_t line) {
    Name var_name = take_plain_name();
    Node* node;
    if (current_is_keyword(KW_IN)) {
        InterpState.token_pos++;
        node = new_node(ST_FOR_IN, line);
        node->expr = parse_expression();
    } else if (current_is_symbol('=')) {
        InterpState.token_pos++;
        node = new_node(ST_FOR_RANGE, line);
        node->expr = parse_expression();
        if (!current_is_keyword(KW_TO))
            raise_error(MSG_EXPECTED, "to");
        InterpState.token_pos++;
        node->expr2 = parse_expression();
    } else {
        raise_error(MSG_FOR_NEEDS_EQUALS_OR_IN);
    }
    node->var_name = var_name;
    bind_name_to_unit(node, var_name);
    expect_colon_then_end();
    node->body = parse_body(level, line);
    return node;
}

// print EXPR { "," EXPR }
static Node* parse_print(int32_t line) {
    Node* values[MAX_PRINT_VALUES];
    int32_t count = 0;
    for (;;) {
        if (count == MAX_PRINT_VALUES)
            raise_error(MSG_TOO_MANY_VALUES, MAX_PRINT_VALUES);
        values[count++] = parse_expression();
        if (!current_is_symbol(','))
            break;
        InterpState.token_pos++;
    }
    expect_end_of_line();
    Node* node = new_node(ST_PRINT, line);
    node->items = arena_new_array<Node*>(count);
    for (int32_t i = 0; i < count; i++)
        node->items[i] = values[i];
    node->item_count = count;
    return node;
}

// return [ EXPR ]
static Node* parse_return(int32_t line) {
    Node* node = new_node(ST_RETURN, line);
    if (current_token().kind != TOK_END) {
        node->expr = parse_expression();
        expect_end_of_line();
    }
    return node;
}

// wait EXPR
static Node* parse_wait(int32_t line) {
    Node* node = new_node(ST_WAIT, line);
    node->expr = parse_expression();
    expect_end_of_line();
    return node;
}

// break | continue | clear | exit, alone on the line
static Node* parse_bare_statement(int32_t kind, int32_t line) {
    expect_end_of_line();
    return new_node(kind, line);
}

// NAME "=" EXPR  |  TARGET "[" INDEX "]" "=" EXPR  |  EXPR
static Node* parse_assignment_or_expression(int32_t line) {
    Node* left = parse_expression();
    Node* node;
    if (!current_is_symbol('=')) {
        node = new_node(ST_EXPR, line);
        node->expr = left;
    } else if (left->kind == EX_INDEX) {
        InterpState.token_pos++;
        node = new_node(ST_INDEX_ASSIGN, line);
        node->expr = left->left;
        node->expr2 = left->right;
        node->expr3 = parse_expression();
    } else if (left->kind == EX_VARIABLE) {
        InterpState.token_pos++;
        node = new_node(ST_ASSIGN, line);
        node->var_name = left->path[0];
        bind_name_to_unit(node, node->var_name);
        node->expr = parse_expression();
    } else {
        raise_error(MSG_ONE_NAME_LEFT_OF_EQUALS);
    }
    expect_end_of_line();
    return node;
}

// The keyword that a line starts with, or KEYWORD_COUNT when it starts with anything else.
static Keyword leading_keyword() {
    const Token& first = InterpState.tokens[0];
    return first.kind == TOK_NAME ? keyword_of(first.text) : KEYWORD_COUNT;
}

// One tokenized line of the block at this level; null for an init header. Keyword statements
// read on from token 1.
static Node* parse_statement(const char* text, int32_t level, int32_t line) {
    tokenize_line(text);
    Keyword keyword = leading_keyword();
    InterpState.token_pos = 1;
    switch (keyword) {
    case KW_INIT:
        parse_init_header(level, line);
        return nullptr;
    case KW_ELSE:
        raise_error(MSG_ELSE_WITHOUT_IF);
    case KW_RETURN:
        return parse_return(line);
    case KW_PRINT:
        return parse_print(line);
    case KW_IF:
        return parse_if(level, line);
    case KW_TRIGGER:
        return parse_trigger_header(level, line);
    case KW_WHILE:
        return parse_headed_block(ST_WHILE, level, line);
    case KW_REPEAT:
        return parse_headed_block(ST_REPEAT, level, line);
    case KW_FOR:
        return parse_for(level, line);
    case KW_BREAK:
        return parse_bare_statement(ST_BREAK, line);
    case KW_CONTINUE:
        return parse_bare_statement(ST_CONTINUE, line);
    case KW_CLEAR:
        return parse_bare_statement(ST_CLEAR, line);
    case KW_EXIT:
        return parse_bare_statement(ST_EXIT, line);
    case KW_WAIT:
        return parse_wait(line);
    default:
        // Any other name or keyword, a number, a text or a symbol: read from token 0.
        InterpState.token_pos = 0;
        return parse_assignment_or_expression(line);
    }
}

Node* parse_block(int32_t level) {
    guard_native_stack();
    Node* first = nullptr;
    Node** link = &first;
    while (InterpState.line_pos < InterpState.line_count) {
        SourceLine entry = InterpState.lines[InterpState.line_pos];
        if (entry.level < level)
            break; // the line belongs to an enclosing block
        InterpState.cur_line = entry.line;
        // A line deeper than its block is refused, and so is every line of a block that would
        // nest past the bound; callers only enter a block whose first line is deeper than theirs.
        if (entry.level > level || level > MAX_BLOCK_LEVEL)
            raise_error(MSG_INDENTED_TOO_DEEP);
        InterpState.line_pos++;
        Node* node = starts_with_word(entry.text, "load")
                         ? parse_load_line(entry.text, level, entry.line)
                         : parse_statement(entry.text, level, entry.line);
        if (node != nullptr) {
            *link = node;
            link = &node->next;
        }
    }
    return first;
}
