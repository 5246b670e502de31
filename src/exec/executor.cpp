// The statement executor: walks a statement list and carries out each statement, recursing for
// the bodies of compound statements. Trigger checks and stop tests happen at fixed points only:
// a trigger check after every simple statement and before every if or loop, a stop test at the
// start of every loop iteration and before every wait slice.
#include "exec/executor.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "eval/evaluator.h"
#include "exec/modules.h"
#include "exec/triggers.h"
#include "memory/arena.h"
#include "run/interp.h"

// Largest count a program may ask for (repeat); also the largest index accepted.
constexpr double MAX_COUNT = 2e9;

// The longest wait, in milliseconds: one day.
constexpr double MAX_WAIT_MS = 8.64e7;

// The longest single sleep of a wait, in milliseconds, so that a stop request is seen quickly.
constexpr int32_t WAIT_SLICE_MS = 50;

// The helpers of the statements are kept out of line: exec_block's own frame is paid once per
// nesting level and per init call, so it must not carry their locals.

// Makes statement's file and line the current position for messages.
static void make_current(Unit* unit, Node* statement) {
    InterpState.cur_file = unit->display_name;
    InterpState.cur_line = statement->line;
}

// The stop test of loops and waits.
static void raise_if_stopped() {
    if (stop_is_requested()) {
        raise_error(MSG_STOPPED);
    }
}

// After a loop's body: a break or a return leaves the loop; normal and continue go on.
static bool leaves_loop(ExecResult body) { return body == EXEC_BREAK || body == EXEC_RETURN; }

// What a loop left by its body yields: a return goes on to the init, a break ends here.
static ExecResult loop_result(ExecResult body) {
    return body == EXEC_RETURN ? EXEC_RETURN : EXEC_NORMAL;
}

// print V1, V2, ...: every value first, then one line of their joined text forms. The values
// are all evaluated before the shared buffer is touched, so output of inits called from them
// comes first and cannot disturb the line.
[[gnu::noinline]] static void exec_print(Unit* unit, Node* statement, Frame* frame) {
    Value values[MAX_PRINT_VALUES];
    int32_t count = statement->item_count;
    for (int32_t i = 0; i < count; i++) {
        values[i] = eval_expression(unit, frame, statement->items[i]);
        if (values[i].type == VAL_NONE) {
            raise_error(MSG_NONE_PRINTED);
        }
    }
    TextBuffer* buffer = &InterpState.print_buffer;
    buffer->length = 0;
    text_append(buffer, "", 0); // storage on first use, and the NUL of an empty line
    for (int32_t i = 0; i < count; i++) {
        value_to_text(buffer, values[i], false, 0);
    }
    InterpState.output(buffer->data, OUTPUT_LINE, InterpState.user);
}

// True when index is a whole number from 0 to 2e9 (-0 passes, NaN fails).
static bool is_whole_index(Value index) {
    return index.type == VAL_NUMBER && index.number >= 0 && index.number <= MAX_COUNT &&
           index.number == std::floor(index.number);
}

// T[I] = E: all three evaluated first, then the checks in order, then the item is replaced.
[[gnu::noinline]] static void exec_index_assign(Unit* unit, Node* statement, Frame* frame) {
    Value target = eval_expression(unit, frame, statement->expr);
    Value index = eval_expression(unit, frame, statement->expr2);
    Value value = eval_expression(unit, frame, statement->expr3);
    if (target.type == VAL_NONE || index.type == VAL_NONE) {
        raise_error(MSG_NONE_NOT_ALLOWED_HERE);
    }
    if (target.type == VAL_TEXT) {
        raise_error(MSG_TEXT_CHARACTER_ASSIGNED);
    }
    if (target.type != VAL_LIST) {
        raise_error(MSG_INDEX_NEEDS_LIST_OR_TEXT);
    }
    if (!is_whole_index(index)) {
        raise_error(MSG_INDEX_NOT_WHOLE);
    }
    long position = static_cast<long>(index.number);
    List* list = target.list;
    if (position >= list->count) {
        raise_error(MSG_INDEX_OUT_OF_RANGE, position, static_cast<long>(list->count));
    }
    list->items[position] = value;
}

// if COND ":" body { else if COND ":" body } [ else ":" body ]
[[gnu::noinline]] static ExecResult exec_if(Unit* unit, Node* statement, Frame* frame) {
    check_triggers();
    for (Node* branch = statement; branch != nullptr; branch = branch->next_branch) {
        InterpState.cur_line = branch->line;
        if (branch->kind == ST_ELSE || value_is_true(eval_expression(unit, frame, branch->expr))) {
            return exec_block(unit, branch->body, frame);
        }
    }
    return EXEC_NORMAL;
}

// while COND ":" body
[[gnu::noinline]] static ExecResult exec_while(Unit* unit, Node* statement, Frame* frame) {
    check_triggers();
    for (;;) {
        raise_if_stopped(); // before the loop's line is current again
        make_current(unit, statement);
        if (!value_is_true(eval_expression(unit, frame, statement->expr))) {
            return EXEC_NORMAL;
        }
        ExecResult result = exec_block(unit, statement->body, frame);
        if (leaves_loop(result)) {
            return loop_result(result);
        }
    }
}

// repeat N ":" body; the count is taken once, truncated, below 1 or NaN meaning none.
[[gnu::noinline]] static ExecResult exec_repeat(Unit* unit, Node* statement, Frame* frame) {
    check_triggers();
    double count = require_number(eval_expression(unit, frame, statement->expr));
    if (!(count >= 1)) {
        return EXEC_NORMAL;
    }
    int32_t iterations = count > MAX_COUNT ? 2000000000 : static_cast<int32_t>(count);
    for (int32_t i = 0; i < iterations; i++) {
        raise_if_stopped();
        ExecResult result = exec_block(unit, statement->body, frame);
        if (leaves_loop(result)) {
            return loop_result(result);
        }
    }
    return EXEC_NORMAL;
}

// for NAME "=" A to B ":" body. The loop counts with its own double, so the body may change the
// variable without changing the iterations.
[[gnu::noinline]] static ExecResult exec_for_range(Unit* unit, Node* statement, Frame* frame) {
    check_triggers();
    double start = require_number(eval_expression(unit, frame, statement->expr));
    double end = require_number(eval_expression(unit, frame, statement->expr2));
    if (!(start <= end)) {
        return EXEC_NORMAL; // end below start, or either NaN
    }
    double counter = start;
    do {
        raise_if_stopped();
        make_current(unit, statement);
        assign_variable(unit, frame, statement->var_name, make_number(counter));
        ExecResult result = exec_block(unit, statement->body, frame);
        if (leaves_loop(result)) {
            return loop_result(result);
        }
        counter += 1;
    } while (counter <= end);
    return EXEC_NORMAL;
}

// for-in over a list: count and items are read afresh each iteration, so appended items are
// visited and replaced items are seen.
static ExecResult for_in_list(Unit* unit, Node* statement, Frame* frame, List* list) {
    for (int32_t position = 0; position < list->count; position++) {
        raise_if_stopped();
        make_current(unit, statement);
        assign_variable(unit, frame, statement->var_name, list->items[position]);
        ExecResult result = exec_block(unit, statement->body, frame);
        if (leaves_loop(result)) {
            return loop_result(result);
        }
    }
    return EXEC_NORMAL;
}

// for-in over a text: each character becomes a text of its own in an 8-byte arena block.
static ExecResult for_in_text(Unit* unit, Node* statement, Frame* frame, const char* text) {
    const char* position = text;
    while (*position != '\0') {
        raise_if_stopped();
        make_current(unit, statement);
        int32_t length = utf8_char_length(position);
        char* character = static_cast<char*>(arena_alloc(8));
        std::memcpy(character, position, static_cast<size_t>(length));
        assign_variable(unit, frame, statement->var_name, make_text(character));
        position += length;
        ExecResult result = exec_block(unit, statement->body, frame);
        if (leaves_loop(result)) {
            return loop_result(result);
        }
    }
    return EXEC_NORMAL;
}

// for NAME in X ":" body
[[gnu::noinline]] static ExecResult exec_for_in(Unit* unit, Node* statement, Frame* frame) {
    check_triggers();
    Value sequence = eval_expression(unit, frame, statement->expr);
    if (sequence.type == VAL_NONE) {
        raise_error(MSG_NONE_NOT_ALLOWED_HERE);
    }
    if (sequence.type == VAL_LIST) {
        return for_in_list(unit, statement, frame, sequence.list);
    }
    if (sequence.type == VAL_TEXT) {
        return for_in_text(unit, statement, frame, sequence.text);
    }
    raise_error(MSG_FOR_IN_NEEDS_LIST_OR_TEXT);
}

// return [E]: only inside an init; the value goes to the return slot.
static ExecResult exec_return(Unit* unit, Node* statement, Frame* frame) {
    if (frame == nullptr) {
        raise_error(MSG_RETURN_OUTSIDE_INIT);
    }
    InterpState.return_value =
        statement->expr != nullptr ? eval_expression(unit, frame, statement->expr) : make_none();
    return EXEC_RETURN;
}

// wait E (seconds): rounded to whole milliseconds, at most a day, slept in slices of at most
// 50 ms with a stop test before each.
[[gnu::noinline]] static void exec_wait(Unit* unit, Node* statement, Frame* frame) {
    double seconds = require_number(eval_expression(unit, frame, statement->expr));
    if (seconds < 0) {
        raise_error(MSG_WAIT_NEEDS_NUMBER); // -0 passes; NaN passes and waits nothing
    }
    double left = seconds * 1000;
    if (left > MAX_WAIT_MS) {
        left = MAX_WAIT_MS;
    }
    while (left >= 0.5) {
        raise_if_stopped();
        int32_t slice = left > WAIT_SLICE_MS ? WAIT_SLICE_MS : static_cast<int32_t>(left + 0.5);
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        left -= slice;
    }
}

ExecResult exec_block(Unit* unit, Node* first, Frame* frame) {
    guard_native_stack();
    for (Node* statement = first; statement != nullptr; statement = statement->next) {
        make_current(unit, statement);
        ExecResult result = EXEC_NORMAL;
        switch (statement->kind) {
        case ST_PRINT:
            exec_print(unit, statement, frame);
            check_triggers();
            break;
        case ST_ASSIGN:
            assign_variable(unit, frame, statement->var_name,
                            eval_expression(unit, frame, statement->expr));
            check_triggers();
            break;
        case ST_INDEX_ASSIGN:
            exec_index_assign(unit, statement, frame);
            check_triggers();
            break;
        case ST_EXPR:
            eval_expression(unit, frame, statement->expr);
            check_triggers();
            break;
        case ST_IF:
            result = exec_if(unit, statement, frame);
            break;
        case ST_WHILE:
            result = exec_while(unit, statement, frame);
            break;
        case ST_REPEAT:
            result = exec_repeat(unit, statement, frame);
            break;
        case ST_FOR_RANGE:
            result = exec_for_range(unit, statement, frame);
            break;
        case ST_FOR_IN:
            result = exec_for_in(unit, statement, frame);
            break;
        case ST_BREAK:
            return EXEC_BREAK;
        case ST_CONTINUE:
            return EXEC_CONTINUE;
        case ST_RETURN:
            return exec_return(unit, statement, frame);
        case ST_LOAD:
            exec_load(unit, statement);
            check_triggers();
            break;
        case ST_TRIGGER:
            register_trigger(unit, statement); // no check: the new trigger waits for the next one
            break;
        case ST_CLEAR:
            InterpState.output("", OUTPUT_CLEAR, InterpState.user);
            check_triggers();
            break;
        case ST_WAIT:
            exec_wait(unit, statement, frame);
            check_triggers();
            break;
        case ST_EXIT:
            unwind_exit();
        default:
            break; // ST_ELSE is reached only through ST_IF's branches, never in a list
        }
        if (result != EXEC_NORMAL) {
            return result;
        }
    }
    return EXEC_NORMAL;
}
