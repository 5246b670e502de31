// The hints about names. A read is flagged only when no assignment that can run before it exists,
// judged so that a doubt never gives a hint:
// - the app's own lines run once, in order: what stands before a read counts, and everything a
//   loop around it assigns, and everything a trigger block assigns (a trigger may fire at any
//   check after it is registered);
// - a module's own lines run three times (start, running, final) and a trigger's condition and
//   block run at any check: every assignment in the unit's own lines and trigger blocks counts;
// - an init may be called at any time: every assignment in the unit's own lines counts, and of
//   its own body what stands before the read or in a loop around it, and its parameters.
// An init never makes a variable of the unit (its new names are its own), so what only inits
// assign is none everywhere else. Names that are not variables (inits, modules, the unit's own
// name, a module's state) are never flagged, nor a read compared with none, which asks for none
// on purpose.
#include "check/flow.h"

#include <cstring>

#include "base/hints.h"
#include "base/trap.h"
#include "check/hint_list.h"
#include "check/similar.h"
#include "front/keywords.h"
#include "memory/arena.h"
#include "parse/unit_names.h"

// A trigger met by an in-order walk, kept for the walk of the triggers that follows it.
struct TriggerLink {
    const Node* trigger; // the trigger statement
    TriggerLink* next;   // the one met before it
};

// One walk over a body.
struct Flow {
    CheckProgram* program; // the program, for its hints and walk numbers
    CheckUnit* unit;       // the unit whose code is walked
    InitDef* init;         // the init whose body is walked, or null
    bool in_order;         // only what came before (and loops around) gives a value
    int32_t walk;          // this walk's number, which marks the facts of names given a value
    TriggerLink* triggers; // the triggers an in-order walk of the app's own lines met
};

// A new walk of unit's code (inside init, or its own lines when init is null).
static Flow begin_flow(CheckProgram* program, CheckUnit* unit, InitDef* init, bool in_order) {
    return Flow{program, unit, init, in_order, ++program->walk_count, nullptr};
}

static void mark_given(Flow* flow, Name name) { facts_of(flow->unit, name)->mark = flow->walk; }

static bool is_parameter_of(const InitDef* init, Name name) {
    for (int32_t i = 0; init != nullptr && i < init->param_count; i++) {
        if (init->params[i] == name) {
            return true;
        }
    }
    return false;
}

// Names whose value comes from elsewhere than a variable of the unit: an init (a bare name calls
// a top-level one; a nested one's name alone is the shapes' concern, check/shapes.h), a module
// loaded by the unit (whose name alone stops the run), the unit's own name, and a module's phase
// variable.
static bool is_no_variable(const Flow* flow, Name name) {
    const UnitName* entry = find_unit_name(flow->unit->unit, name);
    return (entry != nullptr && entry->init != nullptr) || find_loaded(flow->unit, name) ||
           name == flow->unit->unit->name ||
           (!flow->unit->unit->is_app && name == flow->program->state_name);
}

// True when an assignment that can run before this read of name exists.
static bool may_have_value(const Flow* flow, Name name) {
    if (is_no_variable(flow, name) || is_parameter_of(flow->init, name)) {
        return true;
    }
    const NameFacts* facts = find_facts(flow->unit, name);
    if (facts == nullptr) {
        return false;
    }
    if (facts->mark == flow->walk) {
        return true;
    }
    if (flow->init == nullptr && flow->in_order) {
        return facts->trigger_assignments > 0;
    }
    return facts->top_assignments > 0;
}

// The names that a read of written in this walk may have been meant as: the unit's variables,
// its top-level inits, the walk's init's parameters and own names, true, false and none written
// with other capitals, and a module's state.
static Name closest_name(const Flow* flow, Name written) {
    Closest best{nullptr, 0, &flow->program->comparisons_left};
    const CheckUnit* unit = flow->unit;
    for (int32_t i = 0; i < unit->variable_count; i++) {
        consider_name(&best, written, unit->variables[i]);
    }
    // The init's own names: its parameters, and the names its body assigns where it has no
    // variable of the unit.
    for (int32_t i = 0; flow->init != nullptr && i < flow->init->slot_count; i++) {
        const NameFacts* facts = find_facts(unit, flow->init->slot_names[i]);
        bool own = i < flow->init->param_count ||
                   (facts != nullptr &&
                    (facts->first_init == flow->init || facts->other_init == flow->init));
        if (own) {
            consider_name(&best, written, flow->init->slot_names[i]);
        }
    }
    for (const InitDef* init = unit->unit->inits; init != nullptr; init = init->next) {
        if (init->parent == nullptr) {
            consider_name(&best, written, init->name);
        }
    }
    const Keyword constants[] = {KW_TRUE, KW_FALSE, KW_NONE};
    for (Keyword keyword : constants) {
        if (name_distance(written, keyword_name(keyword)) == 1) {
            consider_name(&best, written, keyword_name(keyword));
        }
    }
    if (!unit->unit->is_app) {
        consider_name(&best, written, flow->program->state_name);
    }
    return best.name;
}

// The init, other than the walk's own, that gives name a value, when only inits do; else null.
static const InitDef* only_setting_init(const Flow* flow, const NameFacts* facts) {
    if (facts == nullptr || facts->top_assignments > 0) {
        return nullptr;
    }
    return facts->first_init != flow->init ? facts->first_init : facts->other_init;
}

// "name(...)": how a built-in function is called, in the arena.
static const char* call_form(Name name) {
    uint64_t length = static_cast<uint64_t>(name_length(name));
    char* text = static_cast<char*>(arena_alloc(round_up_8(length + 6)));
    std::memcpy(text, name, length);
    std::memcpy(text + length, "(...)", 6);
    return text;
}

// The hint for a read of name that nothing before it gives a value.
static void report_unset(Flow* flow, Name name, int32_t line) {
    if (name_builtin(name) >= 0) {
        Hint* hint = add_hint(flow->program, flow->unit, line, HINT_BUILTIN_NOT_CALLED, name);
        suggest(hint, HINT_SUGGEST_WRITE, call_form(name));
        return;
    }
    const InitDef* owner = only_setting_init(flow, find_facts(flow->unit, name));
    if (owner != nullptr) {
        Hint* hint =
            add_hint(flow->program, flow->unit, line, HINT_SET_ONLY_IN_INIT, name, owner->name);
        suggest(hint, HINT_SUGGEST_SHARE);
        return;
    }
    Hint* hint = add_hint(flow->program, flow->unit, line, HINT_NEVER_SET, name);
    Name meant = closest_name(flow, name);
    if (meant != nullptr) {
        suggest(hint, HINT_SUGGEST_NAME, meant);
    }
}

// A read of name at line; flagged once per walk.
static void check_read(Flow* flow, Name name, int32_t line) {
    if (!may_have_value(flow, name)) {
        report_unset(flow, name, line);
        mark_given(flow, name);
    }
}

// A read of name in a loaded module: a module's variable is given its value by the module's own
// lines or trigger blocks, or it is state; a top-level init is called instead. Flagged once.
static void check_module_read(Flow* flow, CheckUnit* module, Name name, int32_t line) {
    NameFacts* facts = facts_of(module, name);
    if (name == flow->program->state_name || top_init_named(module, name) != nullptr ||
        facts->top_assignments > 0 || facts->path_reported) {
        return;
    }
    facts->path_reported = 1;
    Hint* hint =
        add_hint(flow->program, flow->unit, line, HINT_MODULE_NEVER_SETS, module->unit->name, name);
    Closest best{nullptr, 0, &flow->program->comparisons_left};
    for (int32_t i = 0; i < module->variable_count; i++) {
        consider_name(&best, name, module->variables[i]);
    }
    for (const InitDef* init = module->unit->inits; init != nullptr; init = init->next) {
        if (init->parent == nullptr) {
            consider_name(&best, name, init->name);
        }
    }
    consider_name(&best, name, flow->program->state_name);
    if (best.name != nullptr) {
        suggest(hint, HINT_SUGGEST_NAME, best.name);
    }
}

// A name path without parentheses: a name, the unit's own name and a name, or a module's name
// and a name of the module. Longer paths and unknown first names are calls or errors.
static void check_path_read(Flow* flow, const Node* node, int32_t line) {
    if (node->path_len == 1) {
        check_read(flow, node->path[0], line);
    } else if (node->path_len == 2 && node->path[0] == flow->unit->unit->name) {
        check_read(flow, node->path[1], line);
    } else if (node->path_len == 2) {
        CheckUnit* module = find_loaded(flow->unit, node->path[0]);
        if (module != nullptr) {
            check_module_read(flow, module, node->path[1], line);
        }
    }
}

static bool is_path_read(const Node* node) {
    return node->kind == EX_VARIABLE || (node->kind == EX_NAME && !node->has_call);
}

static bool is_none_constant(const Node* node) {
    return node->kind == EX_CONST && node->constant.type == VAL_NONE;
}

static void flow_expression(Flow* flow, const Node* node, int32_t line) {
    node = past_fold(node);
    switch (node->kind) {
    case EX_CONST:
        return;
    case EX_VARIABLE:
        check_path_read(flow, node, line);
        return;
    case EX_NAME:
        if (!node->has_call) {
            check_path_read(flow, node, line);
        }
        for (int32_t i = 0; i < node->arg_count; i++) {
            flow_expression(flow, node->args[i], line);
        }
        return;
    case EX_NEG:
    case EX_NOT:
        flow_expression(flow, node->operand, line);
        return;
    case EX_LIST:
        for (int32_t i = 0; i < node->item_count; i++) {
            flow_expression(flow, node->items[i], line);
        }
        return;
    case EX_EQ:
    case EX_NE:
        // x == none asks whether x has a value: the read is meant to find none.
        if (!(is_none_constant(node->right) && is_path_read(node->left))) {
            flow_expression(flow, node->left, line);
        }
        if (!(is_none_constant(node->left) && is_path_read(node->right))) {
            flow_expression(flow, node->right, line);
        }
        return;
    default:
        flow_expression(flow, node->left, line);
        flow_expression(flow, node->right, line);
        return;
    }
}

// Marks every name that the statements assign, at any depth: what a loop's body assigns can
// run before any of its lines, in the loop's next round.
static void mark_assigned(Flow* flow, const Node* first) {
    guard_native_stack();
    for (const Node* statement = first; statement != nullptr; statement = statement->next) {
        if (statement->kind == ST_ASSIGN || statement->kind == ST_FOR_RANGE ||
            statement->kind == ST_FOR_IN) {
            mark_given(flow, statement->var_name);
        }
        if (statement->kind != ST_TRIGGER) {
            for (const Node* branch = statement; branch != nullptr; branch = branch->next_branch) {
                mark_assigned(flow, branch->body);
            }
        }
    }
}

static void flow_statements(Flow* flow, const Node* first);

// The expressions a statement evaluates, each optional.
static void flow_parts(Flow* flow, const Node* statement) {
    const Node* parts[] = {statement->expr, statement->expr2, statement->expr3};
    for (const Node* part : parts) {
        if (part != nullptr) {
            flow_expression(flow, part, statement->line);
        }
    }
}

// A loop's body, after what it assigns is marked.
static void flow_loop_body(Flow* flow, const Node* body) {
    mark_assigned(flow, body);
    flow_statements(flow, body);
}

// if: every condition is tested before any branch runs.
static void flow_if(Flow* flow, const Node* statement) {
    for (const Node* branch = statement; branch != nullptr; branch = branch->next_branch) {
        if (branch->kind == ST_IF) {
            flow_expression(flow, branch->expr, branch->line);
        }
    }
    for (const Node* branch = statement; branch != nullptr; branch = branch->next_branch) {
        flow_statements(flow, branch->body);
    }
}

// trigger: its until count is taken where it stands; its condition and block run at later checks.
// An in-order walk keeps it for the walk of the triggers; any other walk goes through it at once.
static void flow_trigger(Flow* flow, const Node* statement) {
    if (statement->expr2 != nullptr) {
        flow_expression(flow, statement->expr2, statement->line);
    }
    if (flow->in_order) {
        TriggerLink* link = arena_new<TriggerLink>();
        *link = TriggerLink{statement, flow->triggers};
        flow->triggers = link;
        return;
    }
    flow_expression(flow, statement->expr, statement->line);
    flow_statements(flow, statement->body);
}

static void flow_statement(Flow* flow, const Node* statement) {
    switch (statement->kind) {
    case ST_PRINT:
        for (int32_t i = 0; i < statement->item_count; i++) {
            flow_expression(flow, statement->items[i], statement->line);
        }
        return;
    case ST_ASSIGN:
        flow_parts(flow, statement);
        mark_given(flow, statement->var_name);
        return;
    case ST_FOR_RANGE:
    case ST_FOR_IN:
        flow_parts(flow, statement);
        mark_given(flow, statement->var_name);
        flow_loop_body(flow, statement->body);
        return;
    case ST_WHILE:
        mark_assigned(flow, statement->body);
        flow_parts(flow, statement);
        flow_statements(flow, statement->body);
        return;
    case ST_REPEAT:
        flow_parts(flow, statement);
        flow_loop_body(flow, statement->body);
        return;
    case ST_IF:
        flow_if(flow, statement);
        return;
    case ST_TRIGGER:
        flow_trigger(flow, statement);
        return;
    default:
        flow_parts(flow, statement);
        return;
    }
}

static void flow_statements(Flow* flow, const Node* first) {
    guard_native_stack();
    for (const Node* statement = first; statement != nullptr; statement = statement->next) {
        flow_statement(flow, statement);
    }
}

// The app's own lines in order, then its triggers' conditions and blocks in one walk of any order;
// a module's own lines in any order, triggers included; then every init in order.
static void find_unset_reads(CheckProgram* program, CheckUnit* unit) {
    bool is_app = unit->unit->is_app != 0;
    Flow own = begin_flow(program, unit, nullptr, is_app);
    flow_statements(&own, unit->unit->body);
    if (own.triggers != nullptr) {
        Flow triggers = begin_flow(program, unit, nullptr, false);
        for (TriggerLink* link = own.triggers; link != nullptr; link = link->next) {
            flow_expression(&triggers, link->trigger->expr, link->trigger->line);
            flow_statements(&triggers, link->trigger->body);
        }
    }
    for (InitDef* init = unit->unit->inits; init != nullptr; init = init->next) {
        Flow inside = begin_flow(program, unit, init, true);
        flow_statements(&inside, init->body);
    }
}

// A variable given a value by "=" that nothing reads, when a variable like it is read (a name
// read and never given a value is the misspelt one itself): the value went to a misspelt name.
// Loop variables and parameters are left alone.
static void find_unread_variables(CheckProgram* program, CheckUnit* unit) {
    for (uint32_t i = 0; i <= unit->facts_mask; i++) {
        const NameFacts* facts = unit->facts[i];
        if (facts == nullptr || facts->plain_assignments == 0 || facts->reads > 0 ||
            facts->loop_assignments > 0 || facts->is_parameter) {
            continue;
        }
        Closest best{nullptr, 0, &program->comparisons_left};
        for (int32_t j = 0; j < unit->read_variable_count; j++) {
            consider_name(&best, facts->name, unit->read_variables[j]);
        }
        if (best.name != nullptr) {
            Hint* hint = add_hint(program, unit, facts->first_line, HINT_NEVER_READ, facts->name);
            suggest(hint, HINT_SUGGEST_NAME, best.name);
        }
    }
}

void find_name_hints(CheckProgram* program) {
    for (CheckUnit* unit = program->units; unit != nullptr; unit = unit->next) {
        find_unset_reads(program, unit);
        if (unit->facts != nullptr) {
            find_unread_variables(program, unit);
        }
    }
}
