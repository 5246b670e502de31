// Name look-up at run time: the registry (a hash by Name address beside the list in load order),
// the frame pool and the assignment rule.
#include "eval/lookup.h"

#include <cstring>

#include "base/limits.h"
#include "base/state.h"
#include "base/trap.h"
#include "memory/arena.h"
#include "memory/heap.h"

Unit* find_loaded_module(const Unit* unit, Name name) {
    const UnitName* entry = find_unit_name(unit, name);
    return entry != nullptr ? entry->module : nullptr;
}

void add_loaded_module(Unit* unit, Unit* module) {
    if (unit->loaded_count == unit->loaded_capacity) {
        int32_t capacity = unit->loaded_capacity == 0 ? 4 : unit->loaded_capacity * 2;
        Unit** grown = arena_new_array<Unit*>(static_cast<uint64_t>(capacity));
        if (unit->loaded_count > 0) {
            std::memcpy(grown, unit->loaded,
                        static_cast<size_t>(unit->loaded_count) * sizeof(Unit*));
        }
        unit->loaded = grown;
        unit->loaded_capacity = capacity;
    }
    unit->loaded[unit->loaded_count++] = module;
    unit_name(unit, module->name)->module = module;
}

// First slot count of the registry's hash; it doubles whenever it would be more than half full,
// so finding a module costs the same however many modules the run has loaded.
constexpr uint32_t FIRST_MODULE_SLOTS = 64;

// The registry slot of name: the one holding its module, or the free one where it would go.
static Unit** module_slot(Unit** slots, uint32_t mask, Name name) {
    for (uint32_t i = name_address_hash(name) & mask;; i = (i + 1) & mask) {
        if (slots[i] == nullptr || slots[i]->name == name) {
            return &slots[i];
        }
    }
}

// Moves the registry's modules into a hash twice the size (or a first one); the old hash is left
// to the arena.
static void grow_module_slots() {
    uint32_t old_count = InterpState.module_slots == nullptr ? 0 : InterpState.module_mask + 1;
    uint32_t count = old_count == 0 ? FIRST_MODULE_SLOTS : 2 * old_count;
    Unit** slots = arena_new_array<Unit*>(count);
    for (uint32_t i = 0; i < old_count; i++) {
        Unit* module = InterpState.module_slots[i];
        if (module != nullptr) {
            *module_slot(slots, count - 1, module->name) = module;
        }
    }
    InterpState.module_slots = slots;
    InterpState.module_mask = count - 1;
}

Unit* find_registered_module(Name name) {
    if (InterpState.module_slots == nullptr) {
        return nullptr;
    }
    return *module_slot(InterpState.module_slots, InterpState.module_mask, name);
}

void register_module(Unit* module) {
    if (InterpState.module_slots == nullptr ||
        2 * (InterpState.module_count + 1) > InterpState.module_mask + 1) {
        grow_module_slots();
    }
    *module_slot(InterpState.module_slots, InterpState.module_mask, module->name) = module;
    InterpState.module_count++;
    if (InterpState.units_tail != nullptr) {
        InterpState.units_tail->next_loaded = module;
    } else {
        InterpState.units = module;
    }
    InterpState.units_tail = module;
}

void set_unit_variable(Unit* unit, Name name, Value value) {
    UnitName* entry = unit_name(unit, name);
    entry->is_variable = 1;
    entry->value = value;
}

void refuse_variable_name(const UnitName* entry) {
    if (entry->init != nullptr && entry->module == nullptr) {
        raise_error(MSG_INIT_NAME_AS_VARIABLE, entry->name);
    }
    raise_error(MSG_MODULE_NAME_AS_VARIABLE, entry->name);
}

void prepare_frame(const InitDef* init) {
    if (InterpState.frame_pool == nullptr) {
        InterpState.frame_pool =
            static_cast<Frame*>(heap_zeroed_or_raise(MAX_CALL_DEPTH * sizeof(Frame)));
    }
    Frame* frame = &InterpState.frame_pool[InterpState.call_depth];
    if (frame->capacity < init->slot_count) {
        int32_t capacity = frame->capacity == 0 ? 8 : frame->capacity;
        while (capacity < init->slot_count) {
            capacity *= 2;
        }
        frame->slots = static_cast<Value*>(
            heap_resize_or_raise(frame->slots, static_cast<uint64_t>(capacity) * sizeof(Value)));
        frame->capacity = capacity;
    }
}

void release_frames() {
    if (InterpState.frame_pool != nullptr) {
        for (int32_t depth = 0; depth < MAX_CALL_DEPTH; depth++) {
            heap_free(InterpState.frame_pool[depth].slots);
        }
        heap_free(InterpState.frame_pool);
        InterpState.frame_pool = nullptr;
    }
    InterpState.call_depth = 0;
}
