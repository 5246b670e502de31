// The program as the checker sees it: the app and every module its load lines reach, read and
// parsed by the interpreter's own loader in the order in which a run would read them, and for
// each unit what its code does with each name (the name facts). Everything lives in the run's
// arena; the checker never runs the program.
#pragma once

#include <cstdint>

#include "front/source.h"
#include "memory/names.h"
#include "parse/records.h"

struct CheckUnit;

// What one unit's code does with one name. Counts are taken over the whole unit (its own lines,
// its trigger blocks and all of its inits) and, for reads, over the dotted paths of other units
// that reach it.
struct NameFacts {
    Name name;                   // the name
    int32_t top_assignments;     // assignments in the unit's own lines and trigger blocks, loops
                                 // included: what makes it a variable of the unit
    int32_t trigger_assignments; // of those, the ones inside trigger blocks
    int32_t init_assignments;    // assignments inside inits (their own unless the unit has one)
    InitDef* first_init;         // the first init, in header order, that assigns it
    InitDef* other_init;         // the next init after first_init that assigns it
    int32_t plain_assignments;   // assignments by "=", not by a for loop
    int32_t loop_assignments;    // assignments as the variable of a for loop
    int32_t first_line;          // the first line with an "=" assignment to it, 0 if none
    int32_t reads;               // reads of its value, by its name or a dotted path
    int32_t is_parameter;        // 1 when some init of the unit has a parameter of this name
    int32_t other_values;        // 1 once some assignment gives anything but a constant text that
                                 // holds a number
    const Node* number_text;     // the first constant text holding a number assigned to it
    int32_t returns_value;       // for an init of this name: 0 not known yet, 1 it has a return
                                 // with a value or an exit, 2 it has neither
    int32_t mark;                // the walk that last found it given a value (see check/flow.h)
    int32_t path_reported;       // 1 once a dotted read of it from another unit was reported
};

// One file of the program.
struct CheckUnit {
    Unit* unit;                  // the parsed unit
    const SourceLine* lines;     // its line table, as the loader cut it (for how lines are written)
    int32_t line_count;          // entries in lines
    int32_t order;               // 0 for the app, then 1, 2, ... in the order the units were read
    CheckUnit** loaded;          // the units its load lines name, in order, each once
    int32_t loaded_count;        // entries used in loaded
    int32_t loaded_capacity;     // room in loaded
    Name* variables;             // the names its own lines or trigger blocks assign, in no order
    int32_t variable_count;      // entries in variables
    Name* read_variables;        // the names something assigns (or a parameter takes) and something
                                 // reads, in no order
    int32_t read_variable_count; // entries in read_variables
    NameFacts** facts;           // the name facts, an open-addressed hash by Name address
    uint32_t facts_mask;         // slots in facts minus 1; the slot count is a power of two
    uint32_t facts_used;         // entries in facts
    CheckUnit* next;             // the next unit in reading order
};

// One hint found, its texts already in the edition's language.
struct Hint {
    const CheckUnit* unit;  // the file it is about
    int32_t line;           // 1-based line
    int32_t id;             // its HintId
    const char* text;       // the hint's text, formatted
    const char* suggestion; // the suggestion's text, formatted, or null
};

// The program: its units in reading order (the app first) and the hints found in them.
struct CheckProgram {
    CheckUnit* units;      // the app, then the modules
    CheckUnit* tail;       // the last unit, where the next one read is appended
    int32_t count;         // units read
    Name state_name;       // the interned "state", every module's phase variable
    Hint* hints;           // the hints found so far, in the arena
    int32_t hint_count;    // entries used in hints
    int32_t hint_capacity; // room in hints
    int32_t walk_count;    // walks begun by check/flow.cpp; each walk marks facts with its number
    int64_t comparisons_left; // name comparisons the check may still make (check/similar.h)
};

// Reads the app at path and, depth first in the order of their load lines, every module that
// those lines name, as a run reads them: each module once, under the folder of the unit that
// names it. Raises what a run would raise reading them: the loader's errors (file, name, header,
// every syntax error) and the load lines' own ("load needs a .nuv file name", "file %s not
// found", and "module name '%s' clashes with a name already in use" where the clash is certain:
// the unit's own name, an init's, a variable its own lines assign before the load line and, in a
// module, state), at the place a run names. A module is read even when a run would end before
// its load line (by exit, say). The program is in the arena.
CheckProgram* read_checked_program(const char* path);

// The facts of name in unit, made empty the first time. Raises "out of memory".
NameFacts* facts_of(CheckUnit* unit, Name name);

// The facts of name in unit, or null when its code never met the name.
NameFacts* find_facts(const CheckUnit* unit, Name name);

// The module named name among those that unit's load lines name, or null.
CheckUnit* find_loaded(const CheckUnit* unit, Name name);

// The init of unit that a bare name or a call with one name reaches (a top-level init), or null.
InitDef* top_init_named(const CheckUnit* unit, Name name);

// The init reached by the dotted path parts[skip..count-1] in unit (each part nested in the one
// before, the first at the top), or null.
InitDef* init_at_path(const CheckUnit* unit, const Name* parts, int32_t skip, int32_t count);
