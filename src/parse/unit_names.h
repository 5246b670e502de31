// What a name means in a unit, as the parser records it: every unit keeps one hash of entries by
// Name, one per name its code uses, holding the unit's init of that name, the module its load
// statements reached and its variable; and the local slots of each init. The parser makes every
// entry and slot a statement needs, so the run time only follows them (eval/lookup.h).
#pragma once

#include <cstdint>

#include "base/value.h"
#include "parse/records.h"

// What one name means in one unit. Entries never move once made, so the tree may keep them.
struct UnitName {
    Name name;           // the name
    InitDef* init;       // the unit's init of this name at any nesting (names are unique), or null
    Unit* module;        // the module of this name that the unit's load statements reached, or null
    int32_t is_variable; // 1 once the unit has a variable of this name
    Value value;         // the variable's value
};

// The entry of name in unit, made empty the first time. Raises "out of memory".
UnitName* unit_name(Unit* unit, Name name);

// The entry of name in unit, or null when the unit has none.
UnitName* find_unit_name(const Unit* unit, Name name);

// The init of unit named name written directly inside parent (null: at the top), or null.
InitDef* find_nested_init(const Unit* unit, const InitDef* parent, Name name);

// Makes init known by its name in unit. Raises "init name '%s' clashes with another init" when
// the unit has an init of that name already.
void register_init(Unit* unit, InitDef* init);

// The local slot of name in init (found or added; parameters hold the first slots), or -1 when
// init is null (code outside every init has no locals).
int32_t local_slot(InitDef* init, Name name);
