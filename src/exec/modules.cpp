// Modules and their phases: the load statement reads each module once per run, records it in the
// registry and in the loading unit's list, and runs its body for the start and running phases;
// the final phase at the end of the run runs every registered module's body once more.
#include "exec/modules.h"

#include <cstring>

#include "base/state.h"
#include "base/trap.h"
#include "eval/lookup.h"
#include "exec/executor.h"
#include "front/source.h"
#include "memory/arena.h"
#include "parse/loader.h"

// Length of the ".nuv" ending that every loaded file name needs.

static Name state_name; // the interned "state"; written anew at every run's start

void intern_state_name() { state_name = intern_name("state", 5); }

// A module may not take a name that the loading unit already uses: its own, an init's (nested
// ones included) or a variable's (state included).
static void check_clashes(Unit* unit, Name stem) {
    const UnitName* entry = find_unit_name(unit, stem);
    if (stem == unit->name ||
        (entry != nullptr && (entry->init != nullptr || entry->is_variable))) {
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
    register_module(module);
    return module;
}

// One name of a load statement. A module new to the run is in the registry and in the loader's
// list before its start phase, so a module that loads its loader back finds it there and a load
// cycle ends.
static void load_one(Unit* unit, const char* file) {
    Name stem = load_name_stem(file);
    if (find_loaded_module(unit, stem) != nullptr) {
        return;
    }
    check_clashes(unit, stem);
    Unit* module = find_registered_module(stem);
    bool is_new = module == nullptr;
    if (is_new) {
        module = read_module(unit, file);
    }
    add_loaded_module(unit, module);
    if (is_new) {
        run_unit_phase(module, "start");
        run_unit_phase(module, "running");
    }
}

void exec_load(Unit* unit, Node* statement) {
    for (int32_t i = 0; i < statement->file_count; i++) {
        load_one(unit, statement->files[i]);
    }
}

void run_unit_phase(Unit* unit, const char* phase_text) {
    SavedPosition saved = save_position();
    set_unit_variable(unit, state_name,
                      phase_text != nullptr
                          ? make_text(phase_text, static_cast<uint32_t>(std::strlen(phase_text)))
                          : make_none());
    exec_body(unit, unit->body, nullptr);
    restore_position(saved);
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
