// The expression evaluator: a recursive walk over expression nodes. Plain variable reads go
// straight to the local slot or unit entry that the parser found; dotted names are resolved
// through the unit's own name and its loaded modules to variables or (nested) inits and the
// resolution is kept in the node; init calls take a pooled frame, run the body with the executor
// and take the returned value. Numbers take a short path through every operator; long chains of
// operators are folded in a loop at the parser's fold points (parse/records.h, is_link).
//
// Nodes rewritten in place: eval_name turns an EX_NAME node whose path it has found into EX_CALL
// (cached_init of cached_target), EX_PATH_VARIABLE (cached_entry of cached_target) or
// EX_BUILTIN_CALL (the built-in in op). What it found stays true, since a module once loaded stays
// loaded, inits do not change and a name that is an init never becomes a module's; only a
// built-in's name can, so EX_BUILTIN_CALL checks for a module of that name at every call. A path
// that fails is not rewritten: it is looked up, and raises, again each time.
//
// Fast paths, each of which must answer exactly as its full rule (the same value, the same error,
// the same calls in the same order, as tests/lang/caches/ and the long chains of
// tests/lang/regression/ show): eval_operand of eval_expression (constants, variables and calls of
// an init already found, without the switch); eval_variable, the inline variable read, of the read
// rule find_variable beside it in evaluator.h (bound locals and names that are no init, inline; the
// rest through read_variable); eval_condition's comparison of two numbers of value_is_true of the
// comparison's value; and eval_fold, which applies each link with the same *_after routine as the
// link's own eval_ routine. Callers take eval_operand for operands and for the values that
// statements assign, print, index or return, which are evaluated at every step of a loop;
// eval_expression for arguments, list items, expression statements, loop bounds and counts.
// eval_variable is reached only through those two.
#include "eval/evaluator.h"

#include <cmath>

#include "base/limits.h"
#include "base/state.h"
#include "base/trap.h"
#include "eval/builtins.h"
#include "exec/executor.h"

// Evaluates the call's arguments left to right in the caller's scope into args (room for
// MAX_CALL_ARGUMENTS); a null call has none. Returns their count.
static int32_t evaluate_arguments(Unit* unit, Frame* frame, Node* call, Value* args) {
    if (call == nullptr) {
        return 0;
    }
    for (int32_t i = 0; i < call->arg_count; ++i) {
        args[i] = eval_expression(unit, frame, call->args[i]);
    }
    return call->arg_count;
}

// Binds the arguments to the parameters' slots, which are the first ones. Of two parameters with
// one name the first wins, as the first local of a name is the one found.
static void bind_parameters(Frame* callee, InitDef* init, const Value* args) {
    if (init->params_distinct) {
        Value* slots = callee->slots;
        for (int32_t j = init->param_count - 1; j >= 0; --j) {
            slots[j].type = args[j].type;
            slots[j].length = args[j].length;
            slots[j].number = args[j].number;
        }
        return;
    }
    for (int32_t j = 0; j < init->param_count; ++j) {
        Value* slot = &callee->slots[local_slot(init, init->params[j])];
        if (slot->type == VAL_UNBOUND) {
            *slot = args[j];
        }
    }
}

// Kept out of line so that its argument array never sits in eval_expression's own frame, which
// recurses for every nesting level of an expression.
[[gnu::noinline]] Value invoke_init(Unit* unit, Frame* frame, Node* call, InitDef* init,
                                    Unit* target) {
    guard_native_stack();
    Value args[MAX_CALL_ARGUMENTS];
    int32_t arg_count = evaluate_arguments(unit, frame, call, args);
    if (arg_count != init->param_count) {
        raise_error(MSG_WRONG_VALUE_COUNT, init->name, init->param_count, arg_count);
    }
    if (InterpState.call_depth >= MAX_CALL_DEPTH) {
        raise_error(MSG_CALLS_TOO_DEEP);
    }
    SavedPosition caller = save_position();
    if (stop_is_requested()) {
        raise_error(MSG_STOPPED);
    }
    Frame* callee = push_frame(init);
    bind_parameters(callee, init, args);
    ExecResult result = exec_body(target, init->body, callee);
    Value value = result == EXEC_RETURN ? callee->result : make_none();
    pop_frame();
    restore_position(caller);
    return value;
}

// A call of a built-in: arguments first, then the built-in's own checks.
[[gnu::noinline]] static Value invoke_builtin(Unit* unit, Frame* frame, Node* call,
                                              Builtin builtin) {
    guard_native_stack();
    Value args[MAX_CALL_ARGUMENTS];
    int32_t arg_count = evaluate_arguments(unit, frame, call, args);
    return call_builtin(builtin, args, arg_count);
}

// A bare name read in target; a top-level init of that name is called.
static Value read_variable_in(Unit* unit, Frame* frame, Unit* target, UnitName* entry,
                              int32_t slot) {
    InitDef* init = nullptr;
    const Value* value = find_variable(unit, frame, target, entry, slot, &init);
    return value != nullptr ? *value : invoke_init(unit, frame, nullptr, init, target);
}

// A dotted path found to name a variable: the own unit's (whose locals it sees) or a module's.
static Value read_path_variable(Unit* unit, Frame* frame, Node* node) {
    return read_variable_in(unit, frame, node->cached_target, node->cached_entry, node->slot);
}

// The init that the path P[skip..] names in target, or null with *missing set to the index of
// the first name that names no init there.
static InitDef* find_init_path(const Node* node, const Unit* target, int32_t skip,
                               int32_t* missing) {
    InitDef* init = nullptr;
    for (int32_t i = skip; i < node->path_len; ++i) {
        init = find_nested_init(target, init, node->path[i]);
        if (init == nullptr) {
            *missing = i;
            return nullptr;
        }
    }
    return init;
}

// A node whose name was found to call an init of target: from now on it calls it directly.
static Value become_call(Unit* unit, Frame* frame, Node* node, InitDef* init, Unit* target) {
    node->kind = EX_CALL;
    node->cached_init = init;
    node->cached_target = target;
    return invoke_init(unit, frame, node, init, target);
}

// f(args) on one name: the unit's top-level init, else a built-in. A built-in's call node keeps
// the built-in in op, but is still checked against a module of that name being loaded later.
static Value call_single_name(Unit* unit, Frame* frame, Node* node) {
    InitDef* init = node->entry->init;
    if (init != nullptr && init->parent == nullptr) {
        return become_call(unit, frame, node, init, unit);
    }
    int32_t builtin = name_builtin(node->path[0]);
    if (builtin < 0) {
        raise_error(MSG_NO_INIT, node->path[0]);
    }
    node->kind = EX_BUILTIN_CALL;
    node->op = builtin;
    return invoke_builtin(unit, frame, node, static_cast<Builtin>(builtin));
}

// The init path P[skip..] of target (two names or more in all).
static Value call_path(Unit* unit, Frame* frame, Node* node, Unit* target, int32_t skip) {
    int32_t missing = 0;
    InitDef* init = find_init_path(node, target, skip, &missing);
    if (init == nullptr) {
        bool first_of_two = missing == skip && node->path_len - skip >= 2;
        raise_error(first_of_two ? MSG_NO_MODULE_OR_INIT : MSG_NO_INIT, node->path[missing]);
    }
    return become_call(unit, frame, node, init, target);
}

// a.b.c or a.b.c(args) or f(args): a leading own or loaded module name picks the target unit; one
// name left without parentheses is a variable, anything else an init path. What a path is found
// to mean stays true (a module once loaded stays loaded, inits do not change, and a name that is
// an init can never become a module's name), so the node remembers it and becomes a direct call
// or a direct variable read; paths that fail are looked up again, and raise again, each time.
[[gnu::noinline]] static Value eval_name(Unit* unit, Frame* frame, Node* node) {
    Name* path = node->path;
    int32_t length = node->path_len;
    Unit* target = unit;
    int32_t skip = 0;
    if (length >= 2 && path[0] == unit->name) {
        skip = 1;
    } else if (Unit* module = node->entry->module) {
        if (length == 1) {
            raise_error(MSG_MODULE_NOT_A_VALUE, path[0]);
        }
        target = module;
        skip = 1;
    }
    if (length - skip == 1 && !node->has_call) {
        node->kind = EX_PATH_VARIABLE;
        node->cached_target = target;
        node->cached_entry = unit_name(target, path[skip]);
        return read_path_variable(unit, frame, node);
    }
    if (length == 1) {
        return call_single_name(unit, frame, node);
    }
    return call_path(unit, frame, node, target, skip);
}

// - X: a number with its sign flipped (negating 0 gives -0).
[[gnu::noinline]] static Value eval_negation(Unit* unit, Frame* frame, Node* node) {
    guard_native_stack();
    return make_number(-require_number(eval_operand(unit, frame, node->operand)));
}

// X and Y, X or Y with the truth of X known: the right operand is evaluated only when the left
// one does not decide.
[[gnu::always_inline]] static inline bool logical_after(Unit* unit, Frame* frame, Node* node,
                                                        bool left) {
    if (left == (node->kind == EX_OR)) {
        return left;
    }
    return eval_condition(unit, frame, node->right);
}

// not X, X and Y, X or Y: the truth of the result.
[[gnu::noinline]] static bool eval_logical(Unit* unit, Frame* frame, Node* node) {
    guard_native_stack();
    if (node->kind == EX_NOT) {
        return !eval_condition(unit, frame, node->operand);
    }
    return logical_after(unit, frame, node, eval_condition(unit, frame, node->left));
}

// The operands of an operator other than == and != that are not both numbers: none is refused
// first, then a text makes "+" a concatenation, and anything else is refused.
[[gnu::noinline]] static Value mixed_operands(int32_t kind, Value left, Value right) {
    if (left.type == VAL_NONE || right.type == VAL_NONE) {
        raise_error(MSG_CALCULATE_WITH_NONE);
    }
    if (kind == EX_ADD && (left.type == VAL_TEXT || right.type == VAL_TEXT)) {
        return text_concat(left, right);
    }
    raise_error(MSG_NEEDS_NUMBER);
}

// The comparison kind (EX_LT, EX_GT, EX_LE or EX_GE) of two numbers; every comparison with NaN is
// false.
static inline bool compare_numbers(int32_t kind, double left, double right) {
    switch (kind) {
    case EX_LT:
        return left < right;
    case EX_GT:
        return left > right;
    case EX_LE:
        return left <= right;
    default:
        return left >= right;
    }
}

// The operator KIND of two numbers.
template <int32_t KIND> static inline Value calculate(double left, double right) {
    switch (KIND) {
    case EX_ADD:
        return make_number(left + right);
    case EX_SUB:
        return make_number(left - right);
    case EX_MUL:
        return make_number(left * right);
    case EX_DIV:
    case EX_MOD:
        if (right == 0.0) { // 0 and -0; a NaN divisor is not zero
            raise_error(MSG_DIVISION_BY_ZERO);
        }
        // % takes the sign of the right operand
        return make_number(KIND == EX_DIV ? left / right : left - std::floor(left / right) * right);
    default:
        return make_bool(compare_numbers(KIND, left, right));
    }
}

// X op Y for the operators other than == and != with X's value known: the right operand is
// always evaluated; two numbers are calculated at once.
template <int32_t KIND>
[[gnu::always_inline]] static inline Value operate_after(Unit* unit, Frame* frame, Node* node,
                                                         Value left) {
    Value right = eval_operand(unit, frame, node->right);
    if (left.type != VAL_NUMBER || right.type != VAL_NUMBER) {
        return mixed_operands(KIND, left, right);
    }
    return calculate<KIND>(left.number, right.number);
}

// X op Y for the operators other than == and !=: both operands are always evaluated, left first.
template <int32_t KIND> static Value eval_operator(Unit* unit, Frame* frame, Node* node) {
    return operate_after<KIND>(unit, frame, node, eval_operand(unit, frame, node->left));
}

// X == Y and X != Y with X's value known: any two values compare.
[[gnu::always_inline]] static inline bool equality_after(Unit* unit, Frame* frame, Node* node,
                                                         Value left) {
    Value right = eval_operand(unit, frame, node->right);
    bool equal = left.type == VAL_NUMBER && right.type == VAL_NUMBER ? left.number == right.number
                                                                     : values_equal(left, right);
    return equal == (node->kind == EX_EQ);
}

static bool eval_equality(Unit* unit, Frame* frame, Node* node) {
    return equality_after(unit, frame, node, eval_operand(unit, frame, node->left));
}

// [X, Y, ...]: a new list at every evaluation.
[[gnu::noinline]] static Value eval_list(Unit* unit, Frame* frame, Node* node) {
    guard_native_stack();
    List* list = list_new();
    for (int32_t i = 0; i < node->item_count; ++i) {
        list_append(list, eval_expression(unit, frame, node->items[i]));
    }
    return make_list(list);
}

// X[I] with X's value known.
[[gnu::always_inline]] static inline Value index_after(Unit* unit, Frame* frame, Node* node,
                                                       Value indexed) {
    Value index = eval_operand(unit, frame, node->right);
    if (indexed.type == VAL_NONE || index.type == VAL_NONE) {
        raise_error(MSG_NONE_NOT_ALLOWED_HERE);
    }
    if (indexed.type == VAL_TEXT) {
        return text_char_at(indexed, require_index(index));
    }
    if (indexed.type != VAL_LIST) {
        raise_error(MSG_INDEX_NEEDS_LIST_OR_TEXT);
    }
    int64_t k = require_index(index);
    if (k >= indexed.list->count) {
        raise_error(MSG_INDEX_OUT_OF_RANGE, static_cast<long>(k),
                    static_cast<long>(indexed.list->count));
    }
    return indexed.list->items[k];
}

// X[I]
[[gnu::noinline]] static Value eval_index(Unit* unit, Frame* frame, Node* node) {
    return index_after(unit, frame, node, eval_operand(unit, frame, node->left));
}

// A link (records.h, is_link) with its left operand's value known: the link's own rule for the
// rest, as its eval_ routine above applies it.
static Value link_after(Unit* unit, Frame* frame, Node* link, Value left) {
    switch (link->kind) {
    case EX_AND:
    case EX_OR:
        return make_bool(logical_after(unit, frame, link, value_is_true(left)));
    case EX_INDEX:
        return index_after(unit, frame, link, left);
    case EX_ADD:
        return operate_after<EX_ADD>(unit, frame, link, left);
    case EX_SUB:
        return operate_after<EX_SUB>(unit, frame, link, left);
    case EX_MUL:
        return operate_after<EX_MUL>(unit, frame, link, left);
    case EX_DIV:
        return operate_after<EX_DIV>(unit, frame, link, left);
    case EX_MOD:
        return operate_after<EX_MOD>(unit, frame, link, left);
    case EX_LT:
        return operate_after<EX_LT>(unit, frame, link, left);
    case EX_GT:
        return operate_after<EX_GT>(unit, frame, link, left);
    case EX_LE:
        return operate_after<EX_LE>(unit, frame, link, left);
    case EX_GE:
        return operate_after<EX_GE>(unit, frame, link, left);
    default:
        return make_bool(equality_after(unit, frame, link, left));
    }
}

// A fold point: the link under it with the rest of its spine, without recursion along the spine.
// The walk goes down the left operands (and through lower fold points) to the first operand that
// is no link, evaluates it, then applies each link on the way back up through the parents: the
// same operands in the same order as the recursive walk, with the same errors.
[[gnu::noinline]] static Value eval_fold(Unit* unit, Frame* frame, Node* fold) {
    guard_native_stack();
    Node* top = fold->operand;
    Node* link = top;
    for (;;) {
        Node* below = link->left->kind == EX_FOLD ? link->left->operand : link->left;
        if (!is_link(below->kind)) {
            break;
        }
        link = below;
    }
    Value value = eval_operand(unit, frame, link->left);
    for (;;) {
        value = link_after(unit, frame, link, value);
        if (link == top) {
            return value;
        }
        link = link->parent;
    }
}

// Each case hands its node to a routine of its own. The links recurse without a stack guard,
// through at most FOLD_HEIGHT of them (records.h); every other routine that recurses guards.
Value eval_expression(Unit* unit, Frame* frame, Node* node) {
    switch (node->kind) {
    case EX_CONST:
        return node->constant;
    case EX_VARIABLE:
        return eval_variable(unit, frame, node);
    case EX_NAME:
        return eval_name(unit, frame, node);
    case EX_CALL:
        return invoke_init(unit, frame, node, node->cached_init, node->cached_target);
    case EX_PATH_VARIABLE:
        return read_path_variable(unit, frame, node);
    case EX_BUILTIN_CALL:
        if (node->entry->module != nullptr) {
            raise_error(MSG_MODULE_NOT_A_VALUE, node->path[0]);
        }
        return invoke_builtin(unit, frame, node, static_cast<Builtin>(node->op));
    case EX_NEG:
        return eval_negation(unit, frame, node);
    case EX_NOT:
    case EX_AND:
    case EX_OR:
        return make_bool(eval_logical(unit, frame, node));
    case EX_LIST:
        return eval_list(unit, frame, node);
    case EX_INDEX:
        return eval_index(unit, frame, node);
    case EX_FOLD:
        return eval_fold(unit, frame, node);
    case EX_ADD:
        return eval_operator<EX_ADD>(unit, frame, node);
    case EX_SUB:
        return eval_operator<EX_SUB>(unit, frame, node);
    case EX_MUL:
        return eval_operator<EX_MUL>(unit, frame, node);
    case EX_DIV:
        return eval_operator<EX_DIV>(unit, frame, node);
    case EX_MOD:
        return eval_operator<EX_MOD>(unit, frame, node);
    case EX_LT:
        return eval_operator<EX_LT>(unit, frame, node);
    case EX_GT:
        return eval_operator<EX_GT>(unit, frame, node);
    case EX_LE:
        return eval_operator<EX_LE>(unit, frame, node);
    case EX_GE:
        return eval_operator<EX_GE>(unit, frame, node);
    default:
        return make_bool(eval_equality(unit, frame, node));
    }
}

// Comparisons of two numbers give their truth without making a value.
bool eval_condition(Unit* unit, Frame* frame, Node* node) {
    if (node->kind == EX_EQ || node->kind == EX_NE) {
        return eval_equality(unit, frame, node);
    }
    if (node->kind >= EX_LT && node->kind <= EX_GE) {
        Value left = eval_operand(unit, frame, node->left);
        Value right = eval_operand(unit, frame, node->right);
        if (left.type == VAL_NUMBER && right.type == VAL_NUMBER) {
            return compare_numbers(node->kind, left.number, right.number);
        }
        return value_is_true(mixed_operands(node->kind, left, right));
    }
    return value_is_true(eval_expression(unit, frame, node));
}

Value read_variable(Unit* unit, Frame* frame, Node* node) {
    if (node->entry->module != nullptr) {
        raise_error(MSG_MODULE_NOT_A_VALUE, node->entry->name);
    }
    return read_variable_in(unit, frame, unit, node->entry, node->slot);
}
