// The hints about the shape of statements and expressions, found in one walk over each unit's
// code. Each is certain from what is written: constants, the parser's records and the facts
// gathered before (check/facts.h), never from values that a run would compute.
#include "check/shapes.h"

#include <cstring>

#include "base/hints.h"
#include "base/limits.h"
#include "base/trap.h"
#include "check/facts.h"
#include "check/hint_list.h"
#include "eval/builtins.h"
#include "front/chars.h"
#include "memory/arena.h"
#include "parse/unit_names.h"

// The parent kind given to an expression that no expression surrounds.
constexpr int32_t NO_PARENT = -1;

// Where the walk is.
struct Shapes {
    CheckProgram* program; // the program, for its hints
    CheckUnit* unit;       // the unit whose code is walked
};

// The texts joined by nothing, in the arena.
static const char* joined(const char* const* parts, int32_t count) {
    uint64_t length = 0;
    for (int32_t i = 0; i < count; i++) {
        length += std::strlen(parts[i]);
    }
    char* text = static_cast<char*>(arena_alloc(round_up_8(length + 1)));
    char* end = text;
    for (int32_t i = 0; i < count; i++) {
        size_t part = std::strlen(parts[i]);
        std::memcpy(end, parts[i], part);
        end += part;
    }
    *end = '\0';
    return text;
}

static bool is_constant_of(const Node* node, ValueType type) {
    return node->kind == EX_CONST && node->constant.type == type;
}

// The init that a name path reaches, and the unit it belongs to in *target: a top-level init by a
// name alone or after the unit's own name or a loaded module's name, or a nested one by its full
// path. Null when the path reaches a variable, a built-in function or nothing.
static InitDef* init_reached(const Shapes* at, const Node* node, const CheckUnit** target) {
    *target = at->unit;
    int32_t skip = 0;
    if (node->path_len >= 2 && node->path[0] == at->unit->unit->name) {
        skip = 1;
    } else if (node->path_len >= 2 && find_loaded(at->unit, node->path[0]) != nullptr) {
        *target = find_loaded(at->unit, node->path[0]);
        skip = 1;
    }
    if (node->path_len - skip == 1) {
        return top_init_named(*target, node->path[skip]);
    }
    return init_at_path(*target, node->path, skip, node->path_len);
}

// A call whose value is used: an init that never returns a value gives none.
static void check_init_value(const Shapes* at, const Node* node, int32_t line) {
    const CheckUnit* target = nullptr;
    const InitDef* init = init_reached(at, node, &target);
    if (init == nullptr) {
        return;
    }
    const NameFacts* facts = find_facts(target, init->name);
    if (facts != nullptr && facts->returns_value == 2) {
        Hint* hint = add_hint(at->program, at->unit, line, HINT_NO_VALUE_RETURNED, init->name);
        suggest(hint, HINT_SUGGEST_RETURN);
    }
}

// The dotted path of a nested init, outermost first, with "()" or "(...)" after it. Inits nest
// no deeper than blocks do.
static const char* nested_call_form(const InitDef* init, bool has_arguments) {
    const char* parts[2 * MAX_BLOCK_LEVEL + 1];
    int32_t count = 0;
    for (const InitDef* outer = init; outer != nullptr && count < 2 * MAX_BLOCK_LEVEL;
         outer = outer->parent) {
        parts[count++] = outer->name;
        parts[count++] = ".";
    }
    // parts holds the names innermost first, each followed by a dot: turned around, the first
    // dot falls away and the call's parentheses take the place of the last.
    const char* ordered[2 * MAX_BLOCK_LEVEL + 1];
    for (int32_t i = 0; i < count - 1; i++) {
        ordered[i] = parts[count - 2 - i];
    }
    ordered[count - 1] = has_arguments ? "(...)" : "()";
    return joined(ordered, count);
}

// A nested init named by its name alone, which reaches it neither with parentheses (the run
// stops) nor without (the name is read as a variable, which is none).
static void report_nested_by_name(const Shapes* at, const InitDef* init, int32_t line) {
    Hint* hint = add_hint(at->program, at->unit, line, HINT_NESTED_INIT_BY_NAME, init->name,
                          init->parent->name);
    suggest(hint, HINT_SUGGEST_WRITE, nested_call_form(init, init->param_count > 0));
}

// The nested init that one name alone names, or null.
static const InitDef* nested_init_named(const Shapes* at, Name name) {
    const UnitName* entry = find_unit_name(at->unit->unit, name);
    return entry != nullptr && entry->init != nullptr && entry->init->parent != nullptr
               ? entry->init
               : nullptr;
}

// A call with parentheses on one name: a top-level init, else a built-in function, else a nested
// init, which its name alone cannot reach.
static void check_single_call(const Shapes* at, const Node* node, int32_t line, bool used) {
    Name name = node->path[0];
    if (top_init_named(at->unit, name) != nullptr) {
        if (used) {
            check_init_value(at, node, line);
        }
        return;
    }
    if (name_builtin(name) == BUILTIN_ADD) {
        if (used) {
            Hint* hint = add_hint(at->program, at->unit, line, HINT_ADD_GIVES_NONE);
            suggest(hint, HINT_SUGGEST_ADD_ALONE);
        }
        return;
    }
    const InitDef* nested = nested_init_named(at, name);
    if (name_builtin(name) < 0 && nested != nullptr) {
        report_nested_by_name(at, nested, line);
    }
}

// The left spine of an "or" (or "and") chain: its first operand must be == or != and a later one
// a text or number alone, which is then a condition of its own instead of a second comparison.
static void check_value_alone(const Shapes* at, const Node* chain, int32_t line) {
    const Node* first = chain;
    const Node* alone = nullptr;
    for (; first->kind == chain->kind; first = first->left) {
        if (is_constant_of(first->right, VAL_TEXT) || is_constant_of(first->right, VAL_NUMBER)) {
            alone = first->right; // the deepest one found is the leftmost
        }
    }
    if (alone == nullptr || (first->kind != EX_EQ && first->kind != EX_NE)) {
        return;
    }
    const char* word = chain->kind == EX_OR ? "or" : "and";
    const char* value = write_constant(alone->constant);
    Hint* hint = add_hint(at->program, at->unit, line, HINT_VALUE_ALONE, word, value, word);
    const Node* compared = first->left->kind == EX_CONST ? first->right : first->left;
    const char* side = write_simple(compared);
    if (side != nullptr) {
        const char* parts[] = {side, first->kind == EX_EQ ? " == " : " != ", value};
        suggest(hint, HINT_SUGGEST_WRITE, joined(parts, 3));
    }
}

// == or != with a list written out: a new list is never the same list as another value.
static void check_list_compared(const Shapes* at, const Node* node, int32_t line) {
    const Node* list = node->left->kind == EX_LIST    ? node->left
                       : node->right->kind == EX_LIST ? node->right
                                                      : nullptr;
    if (list == nullptr) {
        return;
    }
    Hint* hint = add_hint(at->program, at->unit, line, HINT_LIST_COMPARED,
                          node->kind == EX_EQ ? "false" : "true");
    if (list->item_count == 0) {
        suggest(hint, HINT_SUGGEST_EMPTY_LIST);
    }
}

// True when the expression's value is a number whenever it has one: a number, a minus sign, an
// operator other than "+", or a built-in function that gives numbers.
static bool gives_number(const Shapes* at, const Node* node) {
    node = past_fold(node);
    switch (node->kind) {
    case EX_CONST:
        return node->constant.type == VAL_NUMBER;
    case EX_NEG:
    case EX_SUB:
    case EX_MUL:
    case EX_DIV:
    case EX_MOD:
        return true;
    case EX_NAME: {
        int32_t builtin = node->path_len == 1 && node->has_call ? name_builtin(node->path[0]) : -1;
        return builtin >= 0 && builtin != BUILTIN_NUM && builtin != BUILTIN_STR &&
               builtin != BUILTIN_ADD && top_init_named(at->unit, node->path[0]) == nullptr;
    }
    default:
        return false;
    }
}

// True for a text of zeros alone, such as "0" in "0" + minutes: joining it is the way to write a
// number with a leading zero.
static bool is_zero_padding(Value text) {
    for (uint32_t i = 0; i < text.length; i++) {
        if (text.text[i] != '0') {
            return false;
        }
    }
    return text.length > 0;
}

// The variable that a name or the unit's own name and a name reads, when every assignment to it
// anywhere in the unit gives a constant text holding a number (so that is all it can hold); null
// otherwise. Parameters of that name may hold anything.
static const NameFacts* number_text_variable(const Shapes* at, const Node* node) {
    Name name = nullptr;
    if (node->kind == EX_VARIABLE) {
        name = node->path[0];
    } else if (node->kind == EX_NAME && !node->has_call && node->path_len == 2 &&
               node->path[0] == at->unit->unit->name) {
        name = node->path[1];
    }
    const NameFacts* facts = name != nullptr ? find_facts(at->unit, name) : nullptr;
    if (facts == nullptr || facts->number_text == nullptr || facts->other_values ||
        facts->is_parameter) {
        return nullptr;
    }
    return facts;
}

// "12" + 1 and "5" == 5, and the same through a variable that only ever holds such a text: a text
// is joined to the number, and it never equals one.
static void check_text_number(const Shapes* at, const Node* node, int32_t line) {
    bool joining = node->kind == EX_ADD;
    for (int32_t side = 0; side < 2; side++) {
        const Node* text = side == 0 ? node->left : node->right;
        const Node* other = side == 0 ? node->right : node->left;
        if (!gives_number(at, other)) {
            continue;
        }
        const NameFacts* variable = number_text_variable(at, text);
        const Node* constant = variable != nullptr ? variable->number_text : text;
        if (!is_constant_of(constant, VAL_TEXT) || !text_holds_number(constant->constant) ||
            (joining && is_zero_padding(constant->constant))) {
            continue;
        }
        const char* written = write_constant(constant->constant);
        Hint* hint =
            variable != nullptr
                ? add_hint(at->program, at->unit, line,
                           joining ? HINT_VARIABLE_TEXT_JOINED : HINT_VARIABLE_TEXT_COMPARED,
                           variable->name, written)
                : add_hint(at->program, at->unit, line,
                           joining ? HINT_TEXT_JOINED : HINT_TEXT_COMPARED, written);
        suggest(hint, HINT_SUGGEST_NUMBER);
        return;
    }
}

// A value used by what surrounds it (used) or thrown away (an expression statement's own value).
// parent is the kind of the node around this one, to find the start of an "or" or "and" chain.
static void shape_expression(const Shapes* at, const Node* node, int32_t line, bool used,
                             int32_t parent) {
    node = past_fold(node);
    switch (node->kind) {
    case EX_CONST:
        return;
    case EX_VARIABLE:
        if (used && top_init_named(at->unit, node->path[0]) != nullptr) {
            check_init_value(at, node, line); // a bare init name calls the init
        }
        return;
    case EX_NAME:
        if (node->path_len == 1) {
            check_single_call(at, node, line, used);
        } else if (used) {
            check_init_value(at, node, line);
        }
        for (int32_t i = 0; i < node->arg_count; i++) {
            shape_expression(at, node->args[i], line, true, node->kind);
        }
        return;
    case EX_NEG:
    case EX_NOT:
        shape_expression(at, node->operand, line, true, node->kind);
        return;
    case EX_LIST:
        for (int32_t i = 0; i < node->item_count; i++) {
            shape_expression(at, node->items[i], line, true, node->kind);
        }
        return;
    case EX_OR:
    case EX_AND:
        if (parent != node->kind) {
            check_value_alone(at, node, line);
        }
        break;
    case EX_EQ:
    case EX_NE:
        check_list_compared(at, node, line);
        check_text_number(at, node, line);
        // f() == none asks whether f gave none: the value is meant to be none.
        shape_expression(at, node->left, line, !is_constant_of(node->right, VAL_NONE), node->kind);
        shape_expression(at, node->right, line, !is_constant_of(node->left, VAL_NONE), node->kind);
        return;
    case EX_ADD:
        check_text_number(at, node, line);
        break;
    default:
        break;
    }
    shape_expression(at, node->left, line, true, node->kind);
    shape_expression(at, node->right, line, true, node->kind);
}

// True when an expression statement of this name path does something: it calls an init (a bare
// init name or path), or it stops the run with a message of its own (a module's name alone, or a
// path through something that is no module).
static bool bare_path_acts(const Shapes* at, const Node* node) {
    const CheckUnit* target = nullptr;
    if (node->path_len == 1 && find_loaded(at->unit, node->path[0]) != nullptr) {
        return true;
    }
    if (node->path_len >= 2 && node->path[0] != at->unit->unit->name &&
        find_loaded(at->unit, node->path[0]) == nullptr) {
        return true;
    }
    return init_reached(at, node, &target) != nullptr;
}

// An expression statement keeps nothing unless it calls something. "x == 5" alone is most often
// "x = 5" written with two signs.
static void check_value_unused(const Shapes* at, const Node* statement) {
    const Node* node = statement->expr;
    if (node->kind == EX_NAME && node->has_call) {
        return;
    }
    if ((node->kind == EX_VARIABLE || node->kind == EX_NAME) && bare_path_acts(at, node)) {
        return;
    }
    const InitDef* nested =
        node->kind == EX_VARIABLE ? nested_init_named(at, node->path[0]) : nullptr;
    if (nested != nullptr) {
        report_nested_by_name(at, nested, statement->line);
        return;
    }
    Hint* hint = add_hint(at->program, at->unit, statement->line, HINT_VALUE_UNUSED);
    const char* right = node->kind == EX_EQ ? write_simple(node->right) : nullptr;
    if (right != nullptr && node->left->kind == EX_VARIABLE) {
        const char* parts[] = {node->left->path[0], " = ", right};
        suggest(hint, HINT_SUGGEST_WRITE, joined(parts, 3));
    }
}

// True when the expression reads a name or calls anything: only then can its value change.
static bool reads_anything(const Node* node) {
    node = past_fold(node);
    switch (node->kind) {
    case EX_CONST:
        return false;
    case EX_VARIABLE:
    case EX_NAME:
        return true;
    case EX_NEG:
    case EX_NOT:
        return reads_anything(node->operand);
    case EX_LIST:
        for (int32_t i = 0; i < node->item_count; i++) {
            if (reads_anything(node->items[i])) {
                return true;
            }
        }
        return false;
    default:
        return reads_anything(node->left) || reads_anything(node->right);
    }
}

// The first constant text in the expression that is the name of a variable of the unit, or null:
// a name written in quotes.
static Name quoted_variable(const Shapes* at, const Node* node) {
    node = past_fold(node);
    switch (node->kind) {
    case EX_CONST: {
        Value text = node->constant;
        if (text.type != VAL_TEXT || text.length == 0 || text.length > 100 ||
            !is_name_start(text.text[0])) {
            return nullptr;
        }
        for (uint32_t i = 1; i < text.length; i++) {
            if (!is_name_byte(text.text[i])) {
                return nullptr;
            }
        }
        Name name = intern_name(text.text, static_cast<int32_t>(text.length));
        const NameFacts* facts = find_facts(at->unit, name);
        return facts != nullptr && facts->top_assignments > 0 ? name : nullptr;
    }
    case EX_NEG:
    case EX_NOT:
        return quoted_variable(at, node->operand);
    case EX_LIST:
        return nullptr;
    default: {
        Name left = quoted_variable(at, node->left);
        return left != nullptr ? left : quoted_variable(at, node->right);
    }
    }
}

// A trigger whose condition reads nothing can never change; a condition that is a constant alone
// ("trigger true until 3:") is written so on purpose.
static void check_trigger_condition(const Shapes* at, const Node* statement) {
    const Node* condition = statement->expr;
    if (condition->kind == EX_CONST || reads_anything(condition)) {
        return;
    }
    Hint* hint = add_hint(at->program, at->unit, statement->line, HINT_TRIGGER_NEVER_CHANGES);
    Name quoted = quoted_variable(at, condition);
    if (quoted != nullptr) {
        suggest(hint, HINT_SUGGEST_UNQUOTE, quoted);
    }
}

// A number written in the program, with or without a minus sign: true with its value in *number.
static bool constant_number(const Node* node, double* number) {
    if (node->kind == EX_NEG && constant_number(node->operand, number)) {
        *number = -*number;
        return true;
    }
    if (!is_constant_of(node, VAL_NUMBER)) {
        return false;
    }
    *number = node->constant.number;
    return true;
}

// for NAME = A to B with constants A above B: the loop only counts up.
static void check_for_counts(const Shapes* at, const Node* statement) {
    double from = 0, to = 0;
    if (constant_number(statement->expr, &from) && constant_number(statement->expr2, &to) &&
        from > to) {
        Hint* hint = add_hint(at->program, at->unit, statement->line, HINT_FOR_NEVER_COUNTS,
                              write_constant(make_number(from)), write_constant(make_number(to)));
        suggest(hint, HINT_SUGGEST_COUNT_DOWN);
    }
}

static void shape_statements(const Shapes* at, const Node* first);

// The expressions a statement evaluates, each optional, their values used.
static void shape_parts(const Shapes* at, const Node* statement) {
    const Node* parts[] = {statement->expr, statement->expr2, statement->expr3};
    for (const Node* part : parts) {
        if (part != nullptr) {
            shape_expression(at, part, statement->line, true, NO_PARENT);
        }
    }
}

static void shape_statement(const Shapes* at, const Node* statement) {
    switch (statement->kind) {
    case ST_PRINT:
        for (int32_t i = 0; i < statement->item_count; i++) {
            shape_expression(at, statement->items[i], statement->line, true, NO_PARENT);
        }
        return;
    case ST_EXPR:
        check_value_unused(at, statement);
        shape_expression(at, statement->expr, statement->line, false, NO_PARENT);
        return;
    case ST_IF:
        for (const Node* branch = statement; branch != nullptr; branch = branch->next_branch) {
            if (branch->kind == ST_IF) {
                shape_expression(at, branch->expr, branch->line, true, NO_PARENT);
            }
            shape_statements(at, branch->body);
        }
        return;
    case ST_TRIGGER:
        check_trigger_condition(at, statement);
        break;
    case ST_FOR_RANGE:
        check_for_counts(at, statement);
        break;
    default:
        break;
    }
    shape_parts(at, statement);
    shape_statements(at, statement->body);
}

// The keyword of a statement after which nothing in its block runs, or null.
static const char* leaving_keyword(const Node* statement) {
    switch (statement->kind) {
    case ST_RETURN:
        return "return";
    case ST_BREAK:
        return "break";
    case ST_CONTINUE:
        return "continue";
    case ST_EXIT:
        return "exit";
    default:
        return nullptr;
    }
}

// A block's statements; the first one after a statement that leaves the block is flagged, and
// the walk goes on through the rest all the same.
static void shape_statements(const Shapes* at, const Node* first) {
    guard_native_stack();
    const char* left_by = nullptr;
    for (const Node* statement = first; statement != nullptr; statement = statement->next) {
        if (left_by != nullptr) {
            add_hint(at->program, at->unit, statement->line, HINT_NEVER_RUNS, left_by);
            left_by = nullptr;
        }
        shape_statement(at, statement);
        const char* keyword = leaving_keyword(statement);
        left_by = keyword != nullptr && statement->next != nullptr ? keyword : nullptr;
    }
}

void find_shape_hints(CheckProgram* program) {
    for (CheckUnit* unit = program->units; unit != nullptr; unit = unit->next) {
        Shapes at{program, unit};
        shape_statements(&at, unit->unit->body);
        for (const InitDef* init = unit->unit->inits; init != nullptr; init = init->next) {
            shape_statements(&at, init->body);
        }
    }
}
