// The checker's driver: the run state set up as for a run, the program read, the passes in order
// (facts first, then the hints about names, shapes and lines), the hints sorted and reported, and
// the state cleared whichever way the check ended. An error while reading the program unwinds
// here, as it would to the run driver.
#include "check/checker.h"

#include <iterator>

#include "api/driver.h"
#include "base/hints.h"
#include "base/state.h"
#include "base/trap.h"
#include "check/facts.h"
#include "check/flow.h"
#include "check/hint_list.h"
#include "check/lines.h"
#include "check/program.h"
#include "check/shapes.h"

// The kinds of the hints, in HintId order; the static_assert below keeps the two in step.
static const char* const hint_kinds[] = {
    "never-set",
    "set-only-in-init",
    "module-never-sets",
    "builtin-not-called",
    "never-read",
    "value-alone",
    "thousands-separator",
    "text-joined",
    "variable-text-joined",
    "text-compared",
    "variable-text-compared",
    "list-compared",
    "never-runs",
    "trigger-never-changes",
    "for-never-counts",
    "no-value-returned",
    "add-gives-none",
    "value-unused",
    "nested-init-by-name",
};

static_assert(std::size(hint_kinds) == HINT_FIRST_SUGGESTION, "hint kinds out of step with HintId");

const char* check_hint_kind(int32_t id) {
    return id >= 0 && id < HINT_FIRST_SUGGESTION ? hint_kinds[id] : "unknown";
}

// Reads the program, finds its hints and reports them; returns their number. Raises what reading
// the program raises.
static int32_t check_and_report(const char* path, CheckFn report, void* user) {
    InterpState.cur_file = path;
    if (path == nullptr) {
        raise_error(MSG_CANNOT_OPEN_FILE);
    }
    CheckProgram* program = read_checked_program(path);
    gather_facts(program);
    find_name_hints(program);
    find_shape_hints(program);
    find_line_hints(program);
    sort_hints(program);
    for (int32_t i = 0; i < program->hint_count; i++) {
        const Hint& hint = program->hints[i];
        CheckReport found{
            0, hint.unit->unit->display_name, hint.line, hint.id, hint.text, hint.suggestion};
        report(&found, user);
    }
    return program->hint_count;
}

int32_t check_program(const char* path, CheckFn report, void* user) {
    int32_t result = -1;
    try {
        // The state's start interns the fixed names, which may find the heap refusing already.
        begin_run_state(nullptr, nullptr);
        result = check_and_report(path, report, user);
    } catch (const Unwind&) {
        const char* file = InterpState.cur_file != nullptr ? InterpState.cur_file : "?";
        CheckReport error{1,
                          file,
                          InterpState.cur_line > 0 ? InterpState.cur_line : 0,
                          -1,
                          InterpState.error_text,
                          nullptr};
        try {
            report(&error, user);
        } catch (...) {
            end_run_state();
            throw;
        }
    } catch (...) {
        // Only the callback throws anything but an unwind: the state is cleared and the
        // exception passed on.
        end_run_state();
        throw;
    }
    end_run_state();
    return result;
}
