// Gathering the name facts: one walk over every statement and expression of every unit, with the
// unit, the init (null outside inits) and whether the walk is inside a trigger block.
#include "check/facts.h"

#include "base/trap.h"
#include "front/chars.h"
#include "memory/arena.h"

// Where the walk is.
struct Gathering {
    CheckUnit* unit; // the unit whose code is walked
    InitDef* init;   // the init whose body is walked, or null for the unit's own lines
    bool in_trigger; // inside a trigger's block
};

bool text_holds_number(Value text) {
    if (text.type != VAL_TEXT) {
        return false;
    }
    const char* p = text.text;
    const char* end = text.text + text.length;
    while (p < end && *p == ' ') {
        p++;
    }
    if (p < end && *p == '-') {
        p++;
    }
    if (p == end || !is_digit(*p)) {
        return false;
    }
    while (p < end && is_digit(*p)) {
        p++;
    }
    if (p < end && *p == '.') {
        p++;
        if (p == end || !is_digit(*p)) {
            return false;
        }
        while (p < end && is_digit(*p)) {
            p++;
        }
    }
    while (p < end && *p == ' ') {
        p++;
    }
    return p == end;
}

// One assignment of name at line: value is the expression assigned by "=", null for a for loop.
static void note_assignment(const Gathering* at, Name name, int32_t line, const Node* value) {
    NameFacts* facts = facts_of(at->unit, name);
    if (at->init == nullptr) {
        facts->top_assignments++;
        facts->trigger_assignments += at->in_trigger ? 1 : 0;
    } else {
        facts->init_assignments++;
        if (facts->first_init == nullptr) {
            facts->first_init = at->init;
        } else if (facts->other_init == nullptr && facts->first_init != at->init) {
            facts->other_init = at->init;
        }
    }
    if (value == nullptr) {
        facts->loop_assignments++;
        facts->other_values = 1;
        return;
    }
    facts->plain_assignments++;
    if (facts->first_line == 0 || line < facts->first_line) {
        facts->first_line = line;
    }
    bool number_text = value->kind == EX_CONST && text_holds_number(value->constant);
    if (!number_text) {
        facts->other_values = 1;
    } else if (facts->number_text == nullptr) {
        facts->number_text = value;
    }
}

// A name path without parentheses reads a variable: a name alone in this unit, the unit's own
// name and a name, or a loaded module's name and a name of that module.
static void note_path_read(const Gathering* at, const Node* node) {
    if (node->path_len == 1) {
        facts_of(at->unit, node->path[0])->reads++;
    } else if (node->path_len == 2 && node->path[0] == at->unit->unit->name) {
        facts_of(at->unit, node->path[1])->reads++;
    } else if (node->path_len == 2) {
        CheckUnit* module = find_loaded(at->unit, node->path[0]);
        if (module != nullptr) {
            facts_of(module, node->path[1])->reads++;
        }
    }
}

static void gather_expression(const Gathering* at, const Node* node) {
    node = past_fold(node);
    switch (node->kind) {
    case EX_CONST:
        return;
    case EX_VARIABLE:
        note_path_read(at, node);
        return;
    case EX_NAME:
        if (!node->has_call) {
            note_path_read(at, node);
        }
        for (int32_t i = 0; i < node->arg_count; i++) {
            gather_expression(at, node->args[i]);
        }
        return;
    case EX_NEG:
    case EX_NOT:
        gather_expression(at, node->operand);
        return;
    case EX_LIST:
        for (int32_t i = 0; i < node->item_count; i++) {
            gather_expression(at, node->items[i]);
        }
        return;
    default: // and, or, indexing and the two-operand operators
        gather_expression(at, node->left);
        gather_expression(at, node->right);
        return;
    }
}

static void gather_statements(const Gathering* at, const Node* first);

// The expressions a statement evaluates, each optional.
static void gather_parts(const Gathering* at, const Node* statement) {
    const Node* parts[] = {statement->expr, statement->expr2, statement->expr3};
    for (const Node* part : parts) {
        if (part != nullptr) {
            gather_expression(at, part);
        }
    }
}

static void gather_statement(const Gathering* at, const Node* statement) {
    switch (statement->kind) {
    case ST_PRINT:
        for (int32_t i = 0; i < statement->item_count; i++) {
            gather_expression(at, statement->items[i]);
        }
        return;
    case ST_ASSIGN:
        gather_expression(at, statement->expr);
        note_assignment(at, statement->var_name, statement->line, statement->expr);
        return;
    case ST_FOR_RANGE:
    case ST_FOR_IN:
        gather_parts(at, statement);
        note_assignment(at, statement->var_name, statement->line, nullptr);
        gather_statements(at, statement->body);
        return;
    case ST_IF:
        for (const Node* branch = statement; branch != nullptr; branch = branch->next_branch) {
            if (branch->kind == ST_IF) {
                gather_expression(at, branch->expr);
            }
            gather_statements(at, branch->body);
        }
        return;
    case ST_TRIGGER: {
        gather_parts(at, statement);
        Gathering inside = *at;
        inside.in_trigger = true;
        gather_statements(&inside, statement->body);
        return;
    }
    case ST_EXIT:
        // An init that may end the program may never give a value back: it is not judged.
        if (at->init != nullptr) {
            facts_of(at->unit, at->init->name)->returns_value = 1;
        }
        return;
    case ST_RETURN:
        if (statement->expr != nullptr && at->init != nullptr) {
            facts_of(at->unit, at->init->name)->returns_value = 1;
        }
        gather_parts(at, statement);
        return;
    default: // the rest evaluate their parts, and the loops run a body
        gather_parts(at, statement);
        gather_statements(at, statement->body);
        return;
    }
}

static void gather_statements(const Gathering* at, const Node* first) {
    guard_native_stack();
    for (const Node* statement = first; statement != nullptr; statement = statement->next) {
        gather_statement(at, statement);
    }
}

// The unit's own lines, then each init with its parameters; an init that no return with a value
// marked is known to return none.
static void gather_unit(CheckUnit* unit) {
    Gathering own{unit, nullptr, false};
    gather_statements(&own, unit->unit->body);
    for (InitDef* init = unit->unit->inits; init != nullptr; init = init->next) {
        for (int32_t i = 0; i < init->param_count; i++) {
            facts_of(unit, init->params[i])->is_parameter = 1;
        }
        Gathering inside{unit, init, false};
        gather_statements(&inside, init->body);
    }
    for (InitDef* init = unit->unit->inits; init != nullptr; init = init->next) {
        NameFacts* facts = facts_of(unit, init->name);
        if (facts->returns_value == 0) {
            facts->returns_value = 2;
        }
    }
}

// True when the name is a variable that something gives a value: an assignment, a loop or a
// parameter.
static bool is_given_values(const NameFacts* facts) {
    return facts->top_assignments > 0 || facts->init_assignments > 0 || facts->is_parameter;
}

// The names of the unit's facts that pass the test, in an arena array; their count in *count.
static Name* names_where(const CheckUnit* unit, bool (*test)(const NameFacts*), int32_t* count) {
    *count = 0;
    for (uint32_t i = 0; unit->facts != nullptr && i <= unit->facts_mask; i++) {
        *count += unit->facts[i] != nullptr && test(unit->facts[i]) ? 1 : 0;
    }
    Name* names = arena_new_array<Name>(static_cast<uint64_t>(*count > 0 ? *count : 1));
    int32_t used = 0;
    for (uint32_t i = 0; unit->facts != nullptr && i <= unit->facts_mask; i++) {
        if (unit->facts[i] != nullptr && test(unit->facts[i])) {
            names[used++] = unit->facts[i]->name;
        }
    }
    return names;
}

static bool is_unit_variable(const NameFacts* facts) { return facts->top_assignments > 0; }

static bool is_read_variable(const NameFacts* facts) {
    return facts->reads > 0 && is_given_values(facts);
}

// Once every unit was walked (reads through dotted paths reach other units), the lists of names
// that suggestions are chosen from.
void gather_facts(CheckProgram* program) {
    for (CheckUnit* unit = program->units; unit != nullptr; unit = unit->next) {
        gather_unit(unit);
    }
    for (CheckUnit* unit = program->units; unit != nullptr; unit = unit->next) {
        unit->variables = names_where(unit, is_unit_variable, &unit->variable_count);
        unit->read_variables = names_where(unit, is_read_variable, &unit->read_variable_count);
    }
}
