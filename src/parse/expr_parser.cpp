// The expression parser: one routine per precedence level, from "or" down to the primaries, over
// the tokens of the current line. Binary levels loop, so long chains such as 1 + 1 + 1 cost no
// native stack; only parentheses, brackets, calls, "-" and "not" recurse, and those are bounded
// by InterpState.expression_nesting. Every link of a chain learns its parent, and fold points
// keep evaluation from recursing far without a stack guard (records.h, is_link), so that long
// chains cost evaluation no native stack either.
#include "parse/expr_parser.h"

#include "base/limits.h"
#include "base/trap.h"
#include "front/tokenizer.h"
#include "memory/arena.h"
#include "parse/unit_names.h"

// Requires the closing symbol ")" or "]" and consumes it.
static void expect_closing(int32_t symbol) {
    if (!current_is_symbol(symbol)) {
        raise_error(MSG_EXPECTED, symbol == ')' ? ")" : "]");
    }
    InterpState.token_pos++;
}

// One more level of parentheses, brackets, "-" or "not"; refuses the level past the bound.
static void enter_nesting() {
    if (InterpState.expression_nesting >= MAX_EXPRESSION_NESTING) {
        raise_error(MSG_EXPRESSION_TOO_DEEP);
    }
    InterpState.expression_nesting++;
}

static void leave_nesting() { InterpState.expression_nesting--; }

static Node* new_expression(int32_t kind) { return new_node(kind, 0); }

// The links that evaluating node recurses through before a routine that guards the stack.
static int32_t link_height(const Node* node) { return is_link(node->kind) ? node->height : 0; }

// The operand as it is, or under a fold point where it stands FOLD_HEIGHT links high.
static Node* fold_if_high(Node* operand) {
    if (link_height(operand) < FOLD_HEIGHT) {
        return operand;
    }
    Node* fold = new_expression(EX_FOLD);
    fold->operand = operand;
    return fold;
}

// A link: a node with two operands. A link as the left operand learns its parent.
static Node* new_pair(int32_t kind, Node* left, Node* right) {
    Node* node = new_expression(kind);
    if (is_link(left->kind)) {
        left->parent = node;
    }
    node->left = fold_if_high(left);
    node->right = fold_if_high(right);
    int32_t left_height = link_height(node->left), right_height = link_height(node->right);
    node->height = 1 + (left_height > right_height ? left_height : right_height);
    return node;
}

// The kind of a two-operand operator: each operator is a kind of its own.
static int32_t operator_kind(int32_t op) {
    switch (op) {
    case '+':
        return EX_ADD;
    case '-':
        return EX_SUB;
    case '*':
        return EX_MUL;
    case '/':
        return EX_DIV;
    case '%':
        return EX_MOD;
    case '<':
        return EX_LT;
    case '>':
        return EX_GT;
    case OP_LE:
        return EX_LE;
    case OP_GE:
        return EX_GE;
    case OP_EQ:
        return EX_EQ;
    default:
        return EX_NE;
    }
}

static Node* new_binary(int32_t op, Node* left, Node* right) {
    Node* node = new_pair(operator_kind(op), left, right);
    node->op = op;
    return node;
}

void bind_name_to_unit(Node* node, Name name) {
    node->entry = unit_name(InterpState.parsing_unit, name);
    node->slot = local_slot(InterpState.parsing_init, name);
}

static Node* new_constant(Value value) {
    Node* node = new_expression(EX_CONST);
    node->constant = value;
    return node;
}

// [ EXPR { "," EXPR } ] CLOSING, after the opening symbol. Returns the expressions (null when
// there are none) and their count in *count; limit 0 means no limit.
static Node** parse_list(int32_t closing, int32_t limit, int32_t* count) {
    *count = 0;
    if (current_is_symbol(closing)) {
        InterpState.token_pos++;
        return nullptr;
    }
    int64_t room = 8;
    Node** items = arena_new_array<Node*>(room);
    for (;;) {
        if (*count == room) {
            Node** grown = arena_new_array<Node*>(room * 2);
            for (int32_t i = 0; i < *count; i++)
                grown[i] = items[i];
            items = grown;
            room *= 2;
        }
        items[(*count)++] = parse_expression();
        if (!current_is_symbol(','))
            break;
        InterpState.token_pos++;
        if (limit != 0 && *count == limit)
            raise_error(MSG_TOO_MANY_VALUES, limit);
    }
    expect_closing(closing);
    return items;
}

// NAME { "." NAME } [ "(" ARGS ")" ]
static Node* parse_name_path() {
    Name parts[MAX_PATH_PARTS];
    int32_t part_count = 0;
    parts[part_count++] = current_token().text;
    InterpState.token_pos++;
    while (current_is_symbol('.')) {
        InterpState.token_pos++;
        if (part_count == MAX_PATH_PARTS)
            raise_error(MSG_UNEXPECTED_TEXT);
        parts[part_count++] = take_plain_name();
    }
    Node* node = new_expression(EX_NAME);
    node->path = arena_new_array<Name>(part_count);
    for (int32_t i = 0; i < part_count; i++)
        node->path[i] = parts[i];
    node->path_len = part_count;
    if (current_is_symbol('(')) {
        InterpState.token_pos++;
        node->has_call = 1;
        node->args = parse_list(')', MAX_CALL_ARGUMENTS, &node->arg_count);
    }
    // What the first name means in this unit, and for a variable its local slot; a path that
    // starts with the unit's own name reads its second name in the unit.
    Unit* unit = InterpState.parsing_unit;
    node->entry = unit_name(unit, parts[0]);
    if (part_count == 1 && !node->has_call) {
        node->kind = EX_VARIABLE;
        bind_name_to_unit(node, parts[0]);
    } else if (part_count == 2 && !node->has_call && parts[0] == unit->name) {
        node->slot = local_slot(InterpState.parsing_init, parts[1]);
    }
    return node;
}

// A name: true, false, none, another keyword (refused) or a name path.
static Node* parse_name_primary() {
    Name name = current_token().text;
    switch (keyword_of(name)) {
    case KW_TRUE:
    case KW_FALSE:
        InterpState.token_pos++;
        return new_constant(make_bool(keyword_of(name) == KW_TRUE));
    case KW_NONE:
        InterpState.token_pos++;
        return new_constant(make_none());
    case KEYWORD_COUNT:
        return parse_name_path();
    default:
        raise_error(MSG_CANNOT_BE_USED_HERE, name);
    }
}

// NUMBER | TEXT | NAME-PATH | true | false | none | "(" EXPR ")" | "[" LIST "]"
static Node* parse_primary() {
    const Token& token = current_token();
    switch (token.kind) {
    case TOK_NUMBER:
        InterpState.token_pos++;
        return new_constant(make_number(token.number));
    case TOK_TEXT:
        // The tokenizer's arena copy is the constant's text; nothing is copied again.
        InterpState.token_pos++;
        return new_constant(make_text(token.text, token.length));
    case TOK_NAME:
        return parse_name_primary();
    case TOK_SYMBOL:
        if (token.symbol == '(') {
            InterpState.token_pos++;
            Node* inner = parse_expression();
            expect_closing(')');
            return inner; // parentheses make no node of their own
        }
        if (token.symbol == '[') {
            InterpState.token_pos++;
            Node* list = new_expression(EX_LIST);
            list->items = parse_list(']', 0, &list->item_count);
            return list;
        }
        break;
    case TOK_END:
        break;
    }
    raise_error(MSG_VALUE_EXPECTED);
}

// "-" UNARY | PRIMARY { "[" EXPR "]" }
static Node* parse_unary() {
    guard_native_stack();
    if (current_is_symbol('-')) {
        InterpState.token_pos++;
        enter_nesting();
        Node* node = new_expression(EX_NEG);
        node->operand = parse_unary();
        leave_nesting();
        return node;
    }
    Node* node = parse_primary();
    while (current_is_symbol('[')) {
        InterpState.token_pos++;
        Node* index = parse_expression();
        expect_closing(']');
        node = new_pair(EX_INDEX, node, index);
    }
    return node;
}

// UNARY { ( "*" | "/" | "%" ) UNARY }
static Node* parse_product() {
    Node* node = parse_unary();
    while (current_is_symbol('*') || current_is_symbol('/') || current_is_symbol('%')) {
        int32_t op = current_token().symbol;
        InterpState.token_pos++;
        node = new_binary(op, node, parse_unary());
    }
    return node;
}

// PRODUCT { ( "+" | "-" ) PRODUCT }
static Node* parse_sum() {
    Node* node = parse_product();
    while (current_is_symbol('+') || current_is_symbol('-')) {
        int32_t op = current_token().symbol;
        InterpState.token_pos++;
        node = new_binary(op, node, parse_product());
    }
    return node;
}

static bool is_comparison(const Token& token) {
    if (token.kind != TOK_SYMBOL)
        return false;
    switch (token.symbol) {
    case '<':
    case '>':
    case OP_EQ:
    case OP_NE:
    case OP_LE:
    case OP_GE:
        return true;
    default:
        return false;
    }
}

// "not" NOT | SUM [ COMPARISON SUM ]
static Node* parse_not() {
    guard_native_stack();
    if (current_is_keyword(KW_NOT)) {
        InterpState.token_pos++;
        enter_nesting();
        Node* node = new_expression(EX_NOT);
        node->operand = parse_not();
        leave_nesting();
        return node;
    }
    Node* node = parse_sum();
    // At most one comparison: in a < b < c the second "<" is left to the caller.
    if (is_comparison(current_token())) {
        int32_t op = current_token().symbol;
        InterpState.token_pos++;
        node = new_binary(op, node, parse_sum());
    }
    return node;
}

// NOT { "and" NOT }
static Node* parse_and() {
    Node* node = parse_not();
    while (current_is_keyword(KW_AND)) {
        InterpState.token_pos++;
        node = new_pair(EX_AND, node, parse_not());
    }
    return node;
}

// AND { "or" AND }
Node* parse_expression() {
    guard_native_stack();
    enter_nesting();
    Node* node = parse_and();
    while (current_is_keyword(KW_OR)) {
        InterpState.token_pos++;
        node = new_pair(EX_OR, node, parse_and());
    }
    leave_nesting();
    return node;
}

Name take_plain_name() {
    const Token& token = current_token();
    if (token.kind != TOK_NAME)
        raise_error(MSG_NAME_EXPECTED);
    if (is_keyword(token.text))
        raise_error(MSG_CANNOT_BE_USED_HERE, token.text);
    InterpState.token_pos++;
    return token.text;
}
