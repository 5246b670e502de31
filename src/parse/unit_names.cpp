// The parser's name entries: each unit's entries in an open-addressed hash by Name address (in
// the arena; a grown table leaves the old one behind), init registration and local slots.
#include "parse/unit_names.h"

#include <cstring>

#include "base/trap.h"
#include "memory/arena.h"

// First slot count of a unit's table; it doubles whenever it would be more than half full.
constexpr uint32_t FIRST_NAME_SLOTS = 16;

// The slot of name in the table: the one holding it, or the free one where it would go.
static UnitName** probe(UnitName** slots, uint32_t mask, Name name) {
    for (uint32_t i = name_address_hash(name) & mask;; i = (i + 1) & mask) {
        if (slots[i] == nullptr || slots[i]->name == name) {
            return &slots[i];
        }
    }
}

// Moves the unit's entries into a table twice the size (or a first one).
static void grow_names(Unit* unit) {
    uint32_t count = unit->names == nullptr ? FIRST_NAME_SLOTS : (unit->names_mask + 1) * 2;
    UnitName** slots = arena_new_array<UnitName*>(count);
    if (unit->names != nullptr) {
        for (uint32_t i = 0; i <= unit->names_mask; i++) {
            if (unit->names[i] != nullptr) {
                *probe(slots, count - 1, unit->names[i]->name) = unit->names[i];
            }
        }
    }
    unit->names = slots;
    unit->names_mask = count - 1;
}

UnitName* find_unit_name(const Unit* unit, Name name) {
    if (unit->names == nullptr) {
        return nullptr;
    }
    return *probe(unit->names, unit->names_mask, name);
}

UnitName* unit_name(Unit* unit, Name name) {
    if (unit->names == nullptr || 2 * (unit->names_used + 1) > unit->names_mask + 1) {
        grow_names(unit);
    }
    UnitName** slot = probe(unit->names, unit->names_mask, name);
    if (*slot == nullptr) {
        UnitName* entry = arena_new<UnitName>();
        entry->name = name;
        *slot = entry;
        unit->names_used++;
    }
    return *slot;
}

InitDef* find_nested_init(const Unit* unit, const InitDef* parent, Name name) {
    const UnitName* entry = find_unit_name(unit, name);
    if (entry == nullptr || entry->init == nullptr || entry->init->parent != parent) {
        return nullptr;
    }
    return entry->init;
}

void register_init(Unit* unit, InitDef* init) {
    UnitName* entry = unit_name(unit, init->name);
    if (entry->init != nullptr) {
        raise_error(MSG_INIT_CLASHES_INIT, init->name);
    }
    entry->init = init;
}

int32_t local_slot(InitDef* init, Name name) {
    if (init == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < init->slot_count; i++) {
        if (init->slot_names[i] == name) {
            return i;
        }
    }
    if (init->slot_count == init->slot_capacity) {
        int32_t capacity = init->slot_capacity == 0 ? 8 : init->slot_capacity * 2;
        Name* grown = arena_new_array<Name>(static_cast<uint64_t>(capacity));
        if (init->slot_count > 0) {
            std::memcpy(grown, init->slot_names,
                        static_cast<size_t>(init->slot_count) * sizeof(Name));
        }
        init->slot_names = grown;
        init->slot_capacity = capacity;
    }
    init->slot_names[init->slot_count] = name;
    return init->slot_count++;
}
