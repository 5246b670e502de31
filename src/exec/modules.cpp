// Modules and their phases: the load statement reads each module once per run, records it in the
// registry and in the loading unit's list, and runs its body for the start and running phases;
// the final phase at the end of the run runs every registered module's body once more.
#include "exec/modules.h"

#include <cstring>

#include "eval/evaluator.h"
#include "eval/scope.h"
#include "exec/executor.h"
#include "front/loader.h"
#include "front/source.h"
#include "memory/arena.h"
#include "run/interp.h"

// First capacity of a unit's loaded array; it doubles from there.
constexpr int32_t LOADED_FIRST_CAPACITY = 4;

// Length of the ".nuv" ending that every loaded file name needs.
constexpr size_t NUV_ENDING_LENGTH = 4;

// The interned stem of a load name: its file part (what follows the last '/', '\\' or ':', the
// same part from which the loader takes the module's name) without ".nuv". Raises "load needs a
// .nuv file name" when the whole name does not end in ".nuv" or its file part is ".nuv" alone.
static Name stem_of_load_name(const char* file) {
    size_t length = std::strlen(file);
    const char* part = display_name_of(file);
    size_t part_length = length - static_cast<size_t>(part - file);
    if (part_length <= NUV_ENDING_LENGTH ||
        std::memcmp(file + length - NUV_ENDING_LENGTH, ".nuv", NUV_ENDING_LENGTH) != 0) {
        raise_error(MSG_LOAD_NEEDS_NUV_FILE);
    }
    return intern_name(part, static_cast<int32_t>(part_length - NUV_ENDING_LENGTH));
}

// The registered module named name, or null.
static Unit* find_registered(Name name) {
    for (Unit* module = InterpState.units; module != nullptr; module = module->next_loaded) {
        if (module->name == name) {
            return module;
        }
    }
    return nullptr;
}

// A module may not take a name that the loading unit already uses: its own, an init's (nested
// ones included) or a variable's (state included).
static void check_clashes(Unit* unit, Name stem) {
    if (stem == unit->name || find_any_init(unit, stem) != nullptr ||
        find_global(unit, stem) != nullptr) {
        raise_error(MSG_MODULE_NAME_CLASH, stem);
    }
}

// Reads the module under the loading unit's directory and appends it to the registry.
static Unit* read_module(Unit* unit, const char* file) {
    size_t prefix_length = std::strlen(unit->dir_prefix);
    size_t file_length = std::strlen(file);
    char* path = static_cast<char*>(arena_alloc(round_up_8(prefix_length + file_length + 1)));
    std::memcpy(path, unit->dir_prefix, prefix_length);
    std::memcpy(path + prefix_length, file, file_length + 1);
    Unit* module = load_unit(path, 0);
    if (InterpState.units_tail != nullptr) {
        InterpState.units_tail->next_loaded = module;
    } else {
        InterpState.units = module;
    }
    InterpState.units_tail = module;
    return module;
}

// Appends module to unit's loaded list; a full array is replaced by one twice its size and the
// old one is left to the arena.
static void add_loaded(Unit* unit, Unit* module) {
    if (unit->loaded_count == unit->loaded_capacity) {
        int32_t capacity =
            unit->loaded_capacity == 0 ? LOADED_FIRST_CAPACITY : unit->loaded_capacity * 2;
        Unit** grown = arena_new_array<Unit*>(static_cast<uint64_t>(capacity));
        if (unit->loaded_count > 0) {
            std::memcpy(grown, unit->loaded,
                        static_cast<size_t>(unit->loaded_count) * sizeof(Unit*));
        }
        unit->loaded = grown;
        unit->loaded_capacity = capacity;
    }
    unit->loaded[unit->loaded_count++] = module;
}

// One name of a load statement. A module new to the run is in the registry and in the loader's
// list before its start phase, so a module that loads its loader back finds it there and a load
// cycle ends.
static void load_one(Unit* unit, const char* file) {
    Name stem = stem_of_load_name(file);
    if (find_loaded_module(unit, stem) != nullptr) {
        return;
    }
    check_clashes(unit, stem);
    Unit* module = find_registered(stem);
    bool is_new = module == nullptr;
    if (is_new) {
        module = read_module(unit, file);
    }
    add_loaded(unit, module);
    if (is_new) {
        run_unit_phase(module, "start");
        run_unit_phase(module, "running");
    }
}

Unit* find_loaded_module(Unit* unit, Name name) {
    for (int32_t i = 0; i < unit->loaded_count; i++) {
        if (unit->loaded[i]->name == name) {
            return unit->loaded[i];
        }
    }
    return nullptr;
}

void exec_load(Unit* unit, Node* statement) {
    for (int32_t i = 0; i < statement->file_count; i++) {
        load_one(unit, statement->files[i]);
    }
}

void run_unit_phase(Unit* unit, const char* phase_text) {
    const char* saved_file = InterpState.cur_file;
    int32_t saved_line = InterpState.cur_line;
    set_global(unit, InterpState.state_name,
               phase_text != nullptr ? make_text(phase_text) : make_none());
    if (exec_block(unit, unit->body, nullptr) != EXEC_NORMAL) {
        raise_error(MSG_BREAK_OUTSIDE_LOOP);
    }
    InterpState.cur_file = saved_file;
    InterpState.cur_line = saved_line;
}

void run_final_phase() {
    InterpState.trigger_count = 0;
    // The next unit is read only after the phase, so modules first loaded during it (appended
    // at the tail) get their final phase too.
    for (Unit* module = InterpState.units; module != nullptr; module = module->next_loaded) {
        if (module->finished == 0) {
            module->finished = 1;
            run_unit_phase(module, nullptr);
        }
    }
}
