// Reading the program for the checker: the app through the loader, then the modules its load
// lines name, in the order and under the names a run gives them (exec/modules.cpp does the same
// when the load statements run); and the name facts, one open-addressed hash per unit.
#include "check/program.h"

#include <cstring>

#include "base/state.h"
#include "base/trap.h"
#include "check/similar.h"
#include "memory/arena.h"
#include "parse/loader.h"
#include "parse/unit_names.h"

// Length of the ".nuv" ending that every loaded file name needs.

// First slot count of a unit's facts; it doubles whenever it would be more than half full.
constexpr uint32_t FIRST_FACT_SLOTS = 16;

// Where the probe for name starts: a multiplicative hash of its address.
static uint32_t facts_hash(Name name) {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 32);
}

// The slot of name: the one holding its facts, or the free one where they would go.
static NameFacts** probe(NameFacts** slots, uint32_t mask, Name name) {
    for (uint32_t i = facts_hash(name) & mask;; i = (i + 1) & mask) {
        if (slots[i] == nullptr || slots[i]->name == name) {
            return &slots[i];
        }
    }
}

// Moves the unit's facts into a table twice the size (or a first one).
static void grow_facts(CheckUnit* unit) {
    uint32_t count = unit->facts == nullptr ? FIRST_FACT_SLOTS : (unit->facts_mask + 1) * 2;
    NameFacts** slots = arena_new_array<NameFacts*>(count);
    if (unit->facts != nullptr) {
        for (uint32_t i = 0; i <= unit->facts_mask; i++) {
            if (unit->facts[i] != nullptr) {
                *probe(slots, count - 1, unit->facts[i]->name) = unit->facts[i];
            }
        }
    }
    unit->facts = slots;
    unit->facts_mask = count - 1;
}

NameFacts* find_facts(const CheckUnit* unit, Name name) {
    if (unit->facts == nullptr) {
        return nullptr;
    }
    return *probe(unit->facts, unit->facts_mask, name);
}

NameFacts* facts_of(CheckUnit* unit, Name name) {
    if (unit->facts == nullptr || 2 * (unit->facts_used + 1) > unit->facts_mask + 1) {
        grow_facts(unit);
    }
    NameFacts** slot = probe(unit->facts, unit->facts_mask, name);
    if (*slot == nullptr) {
        NameFacts* facts = arena_new<NameFacts>();
        facts->name = name;
        *slot = facts;
        unit->facts_used++;
    }
    return *slot;
}

CheckUnit* find_loaded(const CheckUnit* unit, Name name) {
    for (int32_t i = 0; i < unit->loaded_count; i++) {
        if (unit->loaded[i]->unit->name == name) {
            return unit->loaded[i];
        }
    }
    return nullptr;
}

InitDef* top_init_named(const CheckUnit* unit, Name name) {
    return find_nested_init(unit->unit, nullptr, name);
}

InitDef* init_at_path(const CheckUnit* unit, const Name* parts, int32_t skip, int32_t count) {
    InitDef* init = nullptr;
    for (int32_t i = skip; i < count; i++) {
        init = find_nested_init(unit->unit, init, parts[i]);
        if (init == nullptr) {
            return nullptr;
        }
    }
    return init;
}

// Records that unit's load lines name module.
static void add_loaded(CheckUnit* unit, CheckUnit* module) {
    if (unit->loaded_count == unit->loaded_capacity) {
        int32_t capacity = unit->loaded_capacity == 0 ? 4 : unit->loaded_capacity * 2;
        CheckUnit** grown = arena_new_array<CheckUnit*>(static_cast<uint64_t>(capacity));
        for (int32_t i = 0; i < unit->loaded_count; i++) {
            grown[i] = unit->loaded[i];
        }
        unit->loaded = grown;
        unit->loaded_capacity = capacity;
    }
    unit->loaded[unit->loaded_count++] = module;
}

// Reads and parses one file and appends it to the program, with the line table the loader made.
static CheckUnit* read_unit(CheckProgram* program, const char* path, int32_t is_app) {
    Unit* unit = load_unit(path, is_app);
    CheckUnit* checked = arena_new<CheckUnit>();
    checked->unit = unit;
    checked->lines = InterpState.lines;
    checked->line_count = InterpState.line_count;
    checked->order = program->count++;
    if (program->tail != nullptr) {
        program->tail->next = checked;
    } else {
        program->units = checked;
    }
    program->tail = checked;
    return checked;
}

// True when one of the unit's own statements before the load line assigns name: whenever the
// load line runs, that assignment has run before it.
static bool assigned_before(const CheckUnit* unit, const Node* load, Name name) {
    for (const Node* statement = unit->unit->body; statement != load; statement = statement->next) {
        if (statement->kind == ST_ASSIGN && statement->var_name == name) {
            return true;
        }
    }
    return false;
}

// The clashes of a module's name that are certain whenever the load line runs: the loading
// unit's own name, an init of it, a variable that its own lines assign before the load line, and
// in a module the phase variable state, which its phase has set.
static void refuse_certain_clash(const CheckProgram* program, const CheckUnit* unit,
                                 const Node* load, Name stem) {
    const UnitName* entry = find_unit_name(unit->unit, stem);
    bool is_state = !unit->unit->is_app && stem == program->state_name;
    if (stem == unit->unit->name || (entry != nullptr && entry->init != nullptr) || is_state ||
        assigned_before(unit, load, stem)) {
        raise_error(MSG_MODULE_NAME_CLASH, stem);
    }
}

// The module of this name already read for the program, or null. The app is none of them.
static CheckUnit* find_read_module(const CheckProgram* program, Name stem) {
    for (CheckUnit* unit = program->units->next; unit != nullptr; unit = unit->next) {
        if (unit->unit->name == stem) {
            return unit;
        }
    }
    return nullptr;
}

// The path of a module named in unit's load line: unit's folder, then the name as written.
static const char* module_path(const Unit* unit, const char* file) {
    size_t prefix_length = std::strlen(unit->dir_prefix);
    size_t file_length = std::strlen(file);
    char* path = static_cast<char*>(arena_alloc(round_up_8(prefix_length + file_length + 1)));
    std::memcpy(path, unit->dir_prefix, prefix_length);
    std::memcpy(path + prefix_length, file, file_length + 1);
    return path;
}

static void read_loads(CheckProgram* program, CheckUnit* unit);

// One name of a load line, at the line's position: a module new to the program is read, and the
// modules its own load lines name follow before the next name, as its start phase would load them.
static void read_load_name(CheckProgram* program, CheckUnit* unit, const Node* load,
                           const char* file) {
    InterpState.cur_file = unit->unit->display_name;
    InterpState.cur_line = load->line;
    Name stem = load_name_stem(file);
    if (find_loaded(unit, stem) != nullptr) {
        return;
    }
    refuse_certain_clash(program, unit, load, stem);
    CheckUnit* module = find_read_module(program, stem);
    bool is_new = module == nullptr;
    if (is_new) {
        module = read_unit(program, module_path(unit->unit, file), 0);
    }
    add_loaded(unit, module);
    if (is_new) {
        read_loads(program, module);
    }
}

// The load lines stand at the top level of a unit, so its own statement list holds them all.
static void read_loads(CheckProgram* program, CheckUnit* unit) {
    guard_native_stack();
    for (const Node* statement = unit->unit->body; statement != nullptr;
         statement = statement->next) {
        if (statement->kind == ST_LOAD) {
            for (int32_t i = 0; i < statement->file_count; i++) {
                read_load_name(program, unit, statement, statement->files[i]);
            }
        }
    }
}

CheckProgram* read_checked_program(const char* path) {
    CheckProgram* program = arena_new<CheckProgram>();
    program->state_name = intern_name("state", 5);
    program->comparisons_left = NAME_COMPARISONS_PER_CHECK;
    InterpState.cur_file = path;
    CheckUnit* app = read_unit(program, path, 1);
    read_loads(program, app);
    return program;
}
