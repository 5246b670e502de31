// The statement executor: walks a statement list and carries out each statement, recursing for
// the bodies of compound statements. Trigger checks and stop tests happen at fixed points only:
// a trigger check after every simple statement and before every if or loop, a stop test at the
// start of every loop iteration and before every wait slice.
#include "exec/executor.h"

#include <cmath>

#include "base/limits.h"
#include "base/state.h"
#include "base/trap.h"
#include "eval/evaluator.h"
#include "eval/values.h"
#include "exec/modules.h"
#include "exec/triggers.h"
#include "platform/platform.h"

// The longest wait, in milliseconds: one day.
constexpr double MAX_WAIT_MS = 8.64e7;

// The longest single sleep of a wait, in milliseconds, so that a stop request is seen quickly.
constexpr int32_t WAIT_SLICE_MS = 50;

// The helpers of the statements are kept out of line: exec_block's own frame is paid once per
// nesting level and per init call, so it must not carry their locals.

// The stop test of loops and waits.
static void raise_if_stopped() {
    if (stop_is_requested()) {
        raise_error(MSG_STOPPED);
    }
}

// What one iteration's body did to its loop.
enum LoopStep : int32_t {
    LOOP_GO_ON,  // the body ended or ran continue: the next iteration follows
    LOOP_BREAK,  // the body ran break: the loop ends and the statement after it follows
    LOOP_RETURN, // the body ran return: the loop and the init's body end
};

// The rest of one iteration of any loop: the loop variable bound when there is one, then the body.
// The caller has begun the iteration (and tested a while condition).
static LoopStep run_iteration(Unit* unit, Node* loop, Frame* frame, const Value* variable) {
    if (variable != nullptr) {
        assign_variable(unit, frame, loop->entry, loop->slot, *variable);
    }
    switch (exec_block(unit, loop->body, frame)) {
    case EXEC_BREAK:
        return LOOP_BREAK;
    case EXEC_RETURN:
        return LOOP_RETURN;
    default:
        return LOOP_GO_ON;
    }
}

// The start of every iteration: the stop test before the loop's line is current again.
static void begin_iteration(Node* loop) {
    raise_if_stopped();
    InterpState.cur_line = loop->line;
}

// What a loop ended by its body yields: a return goes on to the init, a break ends here.
static ExecResult loop_result(LoopStep step) {
    return step == LOOP_RETURN ? EXEC_RETURN : EXEC_NORMAL;
}

// print V1, V2, ...: every value first, then one line of their joined text forms. The values
// are all evaluated before the shared buffer is touched, so output of inits called from them
// comes first and cannot disturb the line.
[[gnu::noinline]] static void exec_print(Unit* unit, Node* statement, Frame* frame) {
    Value values[MAX_PRINT_VALUES];
    int32_t count = statement->item_count;
    for (int32_t i = 0; i < count; i++) {
        values[i] = eval_operand(unit, frame, statement->items[i]);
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

// T[I] = E: all three evaluated first, then the checks in order, then the item is replaced.
[[gnu::noinline]] static void exec_index_assign(Unit* unit, Node* statement, Frame* frame) {
    Value target = eval_operand(unit, frame, statement->expr);
    Value index = eval_operand(unit, frame, statement->expr2);
    Value value = eval_operand(unit, frame, statement->expr3);
    if (target.type == VAL_NONE || index.type == VAL_NONE) {
        raise_error(MSG_NONE_NOT_ALLOWED_HERE);
    }
    if (target.type == VAL_TEXT) {
        raise_error(MSG_TEXT_CHARACTER_ASSIGNED);
    }
    if (target.type != VAL_LIST) {
        raise_error(MSG_INDEX_NEEDS_LIST_OR_TEXT);
    }
    int64_t position = require_index(index);
    List* list = target.list;
    if (position >= list->count) {
        raise_error(MSG_INDEX_OUT_OF_RANGE, static_cast<long>(position),
                    static_cast<long>(list->count));
    }
    list->items[position] = value;
}

// if COND ":" body { else if COND ":" body } [ else ":" body ]
[[gnu::noinline]] static ExecResult exec_if(Unit* unit, Node* statement, Frame* frame) {
    check_triggers();
    for (Node* branch = statement; branch != nullptr; branch = branch->next_branch) {
        InterpState.cur_line = branch->line;
        if (branch->kind == ST_ELSE || eval_condition(unit, frame, branch->expr)) {
            return exec_block(unit, branch->body, frame);
        }
    }
    return EXEC_NORMAL;
}

// while COND ":" body; each iteration tests the stop flag before the condition.
[[gnu::noinline]] static ExecResult exec_while(Unit* unit, Node* statement, Frame* frame) {
    check_triggers();
    for (;;) {
        begin_iteration(statement);
        if (!eval_condition(unit, frame, statement->expr)) {
            return EXEC_NORMAL;
        }
        LoopStep step = run_iteration(unit, statement, frame, nullptr);
        if (step != LOOP_GO_ON) {
            return loop_result(step);
        }
    }
}

// repeat N ":" body; the count is taken once, truncated, below 1 or NaN meaning none.
[[gnu::noinline]] static ExecResult exec_repeat(Unit* unit, Node* statement, Frame* frame) {
    check_triggers();
    int32_t iterations = clamp_count(require_number(eval_expression(unit, frame, statement->expr)));
    for (int32_t i = 0; i < iterations; i++) {
        begin_iteration(statement);
        LoopStep step = run_iteration(unit, statement, frame, nullptr);
        if (step != LOOP_GO_ON) {
            return loop_result(step);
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
    for (double counter = start; counter <= end; counter += 1) { // none when either is NaN
        begin_iteration(statement);
        Value variable = make_number(counter);
        LoopStep step = run_iteration(unit, statement, frame, &variable);
        if (step != LOOP_GO_ON) {
            return loop_result(step);
        }
    }
    return EXEC_NORMAL;
}

// for-in over a list: count and items are read afresh each iteration, so appended items are
// visited and replaced items are seen.
static ExecResult for_in_list(Unit* unit, Node* statement, Frame* frame, List* list) {
    for (int32_t position = 0; position < list->count; position++) {
        begin_iteration(statement);
        Value item = list->items[position];
        LoopStep step = run_iteration(unit, statement, frame, &item);
        if (step != LOOP_GO_ON) {
            return loop_result(step);
        }
    }
    return EXEC_NORMAL;
}

// for-in over a text: each character becomes a text of its own.
static ExecResult for_in_text(Unit* unit, Node* statement, Frame* frame, Value text) {
    const char* end = text.text + text.length;
    for (const char* position = text.text; position < end;) {
        begin_iteration(statement);
        int32_t length = utf8_char_length(position, end);
        Value character = single_character(position, length);
        position += length;
        LoopStep step = run_iteration(unit, statement, frame, &character);
        if (step != LOOP_GO_ON) {
            return loop_result(step);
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
        return for_in_text(unit, statement, frame, sequence);
    }
    raise_error(MSG_FOR_IN_NEEDS_LIST_OR_TEXT);
}

// return [E]: only inside an init; the value goes to the call's frame.
static ExecResult exec_return(Unit* unit, Node* statement, Frame* frame) {
    if (frame == nullptr) {
        raise_error(MSG_RETURN_OUTSIDE_INIT);
    }
    frame->result =
        statement->expr != nullptr ? eval_operand(unit, frame, statement->expr) : make_none();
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
        platform_sleep_ms(slice);
        left -= slice;
    }
}

// The file of every statement is the unit's; code run on behalf of another unit (an init call,
// a trigger, a module's phase, a load) puts the position back when it is done, so the file is
// made current once per list and only the line per statement. Simple statements are followed by
// a trigger check; compound ones make theirs before they start.
ExecResult exec_block(Unit* unit, Node* first, Frame* frame) {
    if (first != nullptr) {
        InterpState.cur_file = unit->display_name;
    }
    for (Node* statement = first; statement != nullptr; statement = statement->next) {
        InterpState.cur_line = statement->line;
        ExecResult result = EXEC_NORMAL;
        switch (statement->kind) {
        case ST_PRINT:
            exec_print(unit, statement, frame);
            break;
        case ST_ASSIGN:
            assign_variable(unit, frame, statement->entry, statement->slot,
                            eval_operand(unit, frame, statement->expr));
            break;
        case ST_INDEX_ASSIGN:
            exec_index_assign(unit, statement, frame);
            break;
        case ST_EXPR:
            eval_expression(unit, frame, statement->expr);
            break;
        case ST_LOAD:
            exec_load(unit, statement);
            break;
        case ST_CLEAR:
            InterpState.output("", OUTPUT_CLEAR, InterpState.user);
            break;
        case ST_WAIT:
            exec_wait(unit, statement, frame);
            break;
        case ST_IF:
            result = exec_if(unit, statement, frame);
            if (result != EXEC_NORMAL) {
                return result;
            }
            continue;
        case ST_WHILE:
            result = exec_while(unit, statement, frame);
            if (result != EXEC_NORMAL) {
                return result;
            }
            continue;
        case ST_REPEAT:
            result = exec_repeat(unit, statement, frame);
            if (result != EXEC_NORMAL) {
                return result;
            }
            continue;
        case ST_FOR_RANGE:
            result = exec_for_range(unit, statement, frame);
            if (result != EXEC_NORMAL) {
                return result;
            }
            continue;
        case ST_FOR_IN:
            result = exec_for_in(unit, statement, frame);
            if (result != EXEC_NORMAL) {
                return result;
            }
            continue;
        case ST_BREAK:
            return EXEC_BREAK;
        case ST_CONTINUE:
            return EXEC_CONTINUE;
        case ST_RETURN:
            return exec_return(unit, statement, frame);
        case ST_TRIGGER:
            register_trigger(unit, statement); // no check: the new trigger waits for the next one
            continue;
        case ST_EXIT:
            unwind_exit();
        default:
            continue; // ST_ELSE is reached only through ST_IF's branches, never in a list
        }
        check_triggers();
    }
    return EXEC_NORMAL;
}

ExecResult exec_body(Unit* unit, Node* first, Frame* frame) {
    ExecResult result = exec_block(unit, first, frame);
    if (result == EXEC_BREAK || result == EXEC_CONTINUE) {
        raise_error(MSG_BREAK_OUTSIDE_LOOP);
    }
    return result;
}
