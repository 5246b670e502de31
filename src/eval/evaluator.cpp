// The expression evaluator: a recursive walk over expression nodes. Dotted names are resolved
// through the unit's own name and its loaded modules to variables or (nested) inits; init calls
// push a heap frame, run the body with the executor and take the returned value.
#include "eval/evaluator.h"

#include <cmath>

#include "eval/builtins.h"
#include "exec/executor.h"
#include "exec/modules.h"
#include "memory/arena.h"
#include "memory/heap.h"
#include "run/interp.h"

// Highest index accepted by [index]; larger numbers are refused like fractions.
constexpr double MAX_INDEX = 2000000000.0;

InitDef* find_any_init(Unit* unit, Name name) {
    for (InitDef* init = unit->inits; init != nullptr; init = init->next) {
        if (init->name == name) {
            return init;
        }
    }
    return nullptr;
}

// The init of unit named name written directly inside parent, or null.
static InitDef* find_nested_init(Unit* unit, InitDef* parent, Name name) {
    for (InitDef* init = unit->inits; init != nullptr; init = init->next) {
        if (init->name == name && init->parent == parent) {
            return init;
        }
    }
    return nullptr;
}

InitDef* find_top_level_init(Unit* unit, Name name) {
    return find_nested_init(unit, nullptr, name);
}

double require_number(Value value) {
    if (value.type == VAL_NONE) {
        raise_error(MSG_CALCULATE_WITH_NONE);
    }
    if (value.type != VAL_NUMBER) {
        raise_error(MSG_NEEDS_NUMBER);
    }
    return value.number;
}

// Evaluates the call's arguments left to right in the caller's scope into args (room for
// MAX_CALL_ARGUMENTS); a null call has none. Returns their count.
static int32_t evaluate_arguments(Unit* unit, Frame* frame, Node* call, Value* args) {
    if (call == nullptr) {
        return 0;
    }
    if (call->arg_count > MAX_CALL_ARGUMENTS) { // the parser never builds such a call
        raise_error(MSG_TOO_MANY_VALUES, MAX_CALL_ARGUMENTS);
    }
    for (int32_t i = 0; i < call->arg_count; ++i) {
        args[i] = eval_expression(unit, frame, call->args[i]);
    }
    return call->arg_count;
}

// A new empty frame, linked in as the innermost one at once so that an unwind finds it.
static Frame* push_frame() {
    Frame* frame = static_cast<Frame*>(heap_resize_or_raise(nullptr, sizeof(Frame)));
    *frame = Frame{nullptr, 0, 0, InterpState.frames};
    InterpState.frames = frame;
    InterpState.call_depth += 1;
    return frame;
}

// Unlinks and releases the innermost frame.
static void pop_frame(Frame* frame) {
    InterpState.frames = frame->outer;
    InterpState.call_depth -= 1;
    heap_free(frame->locals);
    heap_free(frame);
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
    const char* caller_file = InterpState.cur_file;
    int32_t caller_line = InterpState.cur_line;
    if (stop_is_requested()) {
        raise_error(MSG_STOPPED);
    }
    Frame* callee = push_frame();
    for (int32_t j = 0; j < arg_count; ++j) {
        frame_add_local(callee, init->params[j], args[j]);
    }
    ExecResult result = exec_block(target, init->body, callee);
    if (result == EXEC_BREAK || result == EXEC_CONTINUE) {
        raise_error(MSG_BREAK_OUTSIDE_LOOP); // the frame stays linked; the run driver frees it
    }
    // The slot counts only after a return ran; it is never cleared.
    Value value = result == EXEC_RETURN ? InterpState.return_value : make_none();
    pop_frame(callee);
    InterpState.cur_file = caller_file;
    InterpState.cur_line = caller_line;
    return value;
}

// A call of a built-in: arguments first, then the built-in's own checks.
[[gnu::noinline]] static Value invoke_builtin(Unit* unit, Frame* frame, Node* call,
                                              Builtin builtin) {
    Value args[MAX_CALL_ARGUMENTS];
    int32_t arg_count = evaluate_arguments(unit, frame, call, args);
    return call_builtin(builtin, args, arg_count);
}

// The built-in named name, or BUILTIN_COUNT when there is none.
static Builtin find_builtin(Name name) {
    for (int32_t i = 0; i < BUILTIN_COUNT; ++i) {
        if (InterpState.builtin_names[i] == name) {
            return static_cast<Builtin>(i);
        }
    }
    return BUILTIN_COUNT;
}

// The init path P[skip..] of target, or a built-in for a single undotted name with parentheses.
static Value call_path(Unit* unit, Frame* frame, Node* node, Unit* target, int32_t skip) {
    Name* path = node->path;
    int32_t length = node->path_len;
    InitDef* init = find_top_level_init(target, path[skip]);
    if (init == nullptr) {
        if (length == 1) {
            Builtin builtin = find_builtin(path[0]);
            if (builtin == BUILTIN_COUNT) {
                raise_error(MSG_NO_INIT, path[0]);
            }
            return invoke_builtin(unit, frame, node, builtin);
        }
        raise_error(length - skip >= 2 ? MSG_NO_MODULE_OR_INIT : MSG_NO_INIT, path[skip]);
    }
    for (int32_t i = skip + 1; i < length; ++i) {
        init = find_nested_init(target, init, path[i]);
        if (init == nullptr) {
            raise_error(MSG_NO_INIT, path[i]);
        }
    }
    return invoke_init(unit, frame, node, init, target);
}

// a.b.c or a.b.c(args): a leading own or loaded module name picks the target unit; one name left
// without parentheses is a variable, anything else an init path.
[[gnu::noinline]] static Value eval_name(Unit* unit, Frame* frame, Node* node) {
    Name* path = node->path;
    int32_t length = node->path_len;
    Unit* target = unit;
    int32_t skip = 0;
    if (length >= 2 && path[0] == unit->name) {
        skip = 1;
    } else if (Unit* module = find_loaded_module(unit, path[0])) {
        if (length == 1) {
            raise_error(MSG_MODULE_NOT_A_VALUE, path[0]);
        }
        target = module;
        skip = 1;
    }
    if (length - skip == 1 && !node->has_call) {
        return read_variable(unit, frame, target, path[skip]);
    }
    return call_path(unit, frame, node, target, skip);
}

// - X: a number with its sign flipped (negating 0 gives -0).
[[gnu::noinline]] static Value eval_negation(Unit* unit, Frame* frame, Node* node) {
    return make_number(-require_number(eval_expression(unit, frame, node->operand)));
}

// not X, X and Y, X or Y: the truth of the result; and/or evaluate the right operand only when
// the left one does not decide.
[[gnu::noinline]] static bool eval_logical(Unit* unit, Frame* frame, Node* node) {
    if (node->kind == EX_NOT) {
        return !value_is_true(eval_expression(unit, frame, node->operand));
    }
    bool left = value_is_true(eval_expression(unit, frame, node->left));
    if (left == (node->kind == EX_OR)) {
        return left;
    }
    return value_is_true(eval_expression(unit, frame, node->right));
}

// left + right with a text on either side: both text forms joined, copied into the arena.
[[gnu::noinline]] static Value concatenate(Value left, Value right) {
    TextBuffer* buffer = &InterpState.convert_buffer;
    buffer->length = 0;
    text_append(buffer, "", 0); // a terminated block even when both texts are empty
    value_to_text(buffer, left, false, 0);
    value_to_text(buffer, right, false, 0);
    return make_text(arena_copy(buffer->data, buffer->length));
}

// The operators of two numbers.
static Value calculate(int32_t op, double left, double right) {
    switch (op) {
    case '+':
        return make_number(left + right);
    case '-':
        return make_number(left - right);
    case '*':
        return make_number(left * right);
    case '/':
    case '%':
        if (right == 0.0) { // 0 and -0; a NaN divisor is not zero
            raise_error(MSG_DIVISION_BY_ZERO);
        }
        // % takes the sign of the right operand
        return make_number(op == '/' ? left / right : left - std::floor(left / right) * right);
    case '<':
        return make_bool(left < right);
    case '>':
        return make_bool(left > right);
    case OP_LE:
        return make_bool(left <= right);
    case OP_GE:
        return make_bool(left >= right);
    default:
        return make_none(); // the parser builds no other operator
    }
}

// X op Y: both operands are always evaluated, left first.
[[gnu::noinline]] static Value eval_binary(Unit* unit, Frame* frame, Node* node) {
    Value left = eval_expression(unit, frame, node->left);
    Value right = eval_expression(unit, frame, node->right);
    if (node->op == OP_EQ || node->op == OP_NE) {
        return make_bool(values_equal(left, right) == (node->op == OP_EQ));
    }
    if (left.type == VAL_NONE || right.type == VAL_NONE) {
        raise_error(MSG_CALCULATE_WITH_NONE);
    }
    if (node->op == '+' && (left.type == VAL_TEXT || right.type == VAL_TEXT)) {
        return concatenate(left, right);
    }
    if (left.type != VAL_NUMBER || right.type != VAL_NUMBER) {
        raise_error(MSG_NEEDS_NUMBER);
    }
    return calculate(node->op, left.number, right.number);
}

// [X, Y, ...]: a new list at every evaluation.
[[gnu::noinline]] static Value eval_list(Unit* unit, Frame* frame, Node* node) {
    List* list = list_new();
    for (int32_t i = 0; i < node->item_count; ++i) {
        list_append(list, eval_expression(unit, frame, node->items[i]));
    }
    return make_list(list);
}

// The index as a whole number from 0 to 2e9 (-0 passes, NaN does not).
static long require_index(Value index) {
    if (index.type != VAL_NUMBER || index.number < 0.0 || index.number > MAX_INDEX ||
        std::floor(index.number) != index.number) {
        raise_error(MSG_INDEX_NOT_WHOLE);
    }
    return static_cast<long>(index.number);
}

// Character k of text, stepped by UTF-8 character, as a new one-character text.
static Value index_text(const char* text, long k) {
    const char* position = text;
    for (long i = 0; i < k && *position != '\0'; ++i) {
        position += utf8_char_length(position);
    }
    if (*position == '\0') {
        raise_error(MSG_INDEX_OUT_OF_RANGE, k, static_cast<long>(utf8_length(text)));
    }
    return make_text(arena_copy(position, static_cast<uint64_t>(utf8_char_length(position))));
}

// X[I]
[[gnu::noinline]] static Value eval_index(Unit* unit, Frame* frame, Node* node) {
    Value indexed = eval_expression(unit, frame, node->left);
    Value index = eval_expression(unit, frame, node->right);
    if (indexed.type == VAL_NONE || index.type == VAL_NONE) {
        raise_error(MSG_NONE_NOT_ALLOWED_HERE);
    }
    if (indexed.type == VAL_TEXT) {
        return index_text(indexed.text, require_index(index));
    }
    if (indexed.type != VAL_LIST) {
        raise_error(MSG_INDEX_NEEDS_LIST_OR_TEXT);
    }
    long k = require_index(index);
    if (k >= indexed.list->count) {
        raise_error(MSG_INDEX_OUT_OF_RANGE, k, static_cast<long>(indexed.list->count));
    }
    return indexed.list->items[k];
}

Value eval_expression(Unit* unit, Frame* frame, Node* node) {
    guard_native_stack();
    switch (node->kind) {
    case EX_CONST:
        return node->constant;
    case EX_NAME:
        return eval_name(unit, frame, node);
    case EX_NEG:
        return eval_negation(unit, frame, node);
    case EX_NOT:
    case EX_AND:
    case EX_OR:
        return make_bool(eval_logical(unit, frame, node));
    case EX_BINARY:
        return eval_binary(unit, frame, node);
    case EX_LIST:
        return eval_list(unit, frame, node);
    case EX_INDEX:
        return eval_index(unit, frame, node);
    default:
        return make_none(); // the parser builds no other kind
    }
}
