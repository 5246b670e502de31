// The records of a parsed program: syntax-tree nodes (statements and expressions share one
// record), units (one per loaded source file) and init definitions. All live in the arena for
// the whole run; nodes and inits do not change once parsed, but for the run-time caches of a
// name path, which only ever remember a resolution that can no longer change.
#pragma once

#include <cstdint>

#include "base/trap.h"
#include "base/value.h"
#include "memory/names.h"

// Statement kinds, for nodes that stand in a statement list.
enum StatementKind : int32_t {
    ST_PRINT = 0,
    ST_ASSIGN = 1,
    ST_INDEX_ASSIGN = 2,
    ST_EXPR = 3,
    ST_IF = 4,
    ST_ELSE = 5,
    ST_WHILE = 6,
    ST_REPEAT = 7,
    ST_FOR_RANGE = 8,
    ST_FOR_IN = 9,
    ST_BREAK = 10,
    ST_CONTINUE = 11,
    ST_RETURN = 12,
    ST_LOAD = 13,
    ST_TRIGGER = 14,
    ST_CLEAR = 15,
    ST_WAIT = 16,
    ST_EXIT = 17,
};

// Expression kinds, for nodes that stand in an expression slot. The two numberings overlap;
// where a node stands says which one applies. The parser gives a plain variable read and each
// two-operand operator a kind of its own (op still holds the operator), so that evaluation
// dispatches once per node.
enum ExpressionKind : int32_t {
    EX_CONST = 0,
    EX_NAME = 1, // a dotted path, or a name with parentheses
    EX_NEG = 2,
    EX_NOT = 3,
    EX_AND = 4,
    EX_OR = 5,
    EX_FOLD = 6, // a fold point (see is_link): operand is the link under it
    EX_LIST = 7,
    EX_INDEX = 8,
    EX_VARIABLE = 9,  // a single name without parentheses
    EX_CALL,          // a name path found to call cached_init in cached_target
    EX_PATH_VARIABLE, // a dotted name found to read the variable cached_entry of cached_target
    EX_BUILTIN_CALL,  // f(args) found to call the built-in function op
    EX_ADD,           // the two-operand operators, in the order of their symbols
    EX_SUB,
    EX_MUL,
    EX_DIV,
    EX_MOD,
    EX_LT,
    EX_GT,
    EX_LE,
    EX_GE,
    EX_EQ,
    EX_NE,
};

// A link is a node with a left and a right operand: and, or, an index and the two-operand
// operators. A chain such as 1 + 2 + 3 or a and b and c is a spine of links down their left
// operands, as long as the source makes it. The evaluator recurses from a link into its operands
// without a stack guard, so no link stands more than FOLD_HEIGHT links above a node whose routine
// guards the stack (see Node.height): where an operand would, the parser puts an EX_FOLD node
// above it, whose routine guards and walks the spine below it in a loop instead of recursing.
inline bool is_link(int32_t kind) {
    return kind == EX_AND || kind == EX_OR || kind == EX_INDEX || (kind >= EX_ADD && kind <= EX_NE);
}
// A build may lower it where the native stack is short and out of the guard's sight (the browser's
// engine keeps the frames of WebAssembly calls on a stack of its own).
#ifndef NUV_FOLD_HEIGHT
#define NUV_FOLD_HEIGHT 16
#endif
constexpr int32_t FOLD_HEIGHT = NUV_FOLD_HEIGHT;

struct Unit;
struct InitDef;
struct UnitName;

struct Node {
    int32_t kind; // StatementKind or ExpressionKind
    int32_t line; // statements: 1-based source line
    int32_t op;   // two-operand operators: the operator as a Token.symbol code; EX_BUILTIN_CALL:
                  // the built-in function
    int32_t slot; // ST_ASSIGN, ST_FOR_*, EX_VARIABLE, own-name paths: the local slot of the name
                  // in the enclosing init, -1 outside inits
    union {
        Node* expr;    // statements: first sub-expression
        Node* operand; // EX_NEG, EX_NOT
        Node* left;    // two operands: the left one; EX_INDEX: the value indexed
    };
    union {
        Node* expr2; // statements: second sub-expression
        Node* right; // two operands: the right one; EX_INDEX: the index
    };
    union {
        Node* expr3;  // statements: third sub-expression
        Node* parent; // links: the link whose left operand this one is (a fold point may stand
                      // in between), null for none; the fold walks back up the spine through it
    };
    Value constant;     // EX_CONST: the value
    Name var_name;      // ST_ASSIGN, ST_FOR_RANGE, ST_FOR_IN: the variable assigned
    UnitName* entry;    // the unit's entry of var_name (statements) or of path[0] (names)
    Node** items;       // ST_PRINT: values to print; EX_LIST: elements
    int32_t item_count; // entries used in items
    int32_t path_len;   // EX_NAME, EX_VARIABLE: parts of the dotted name
    Name* path;         // EX_NAME, EX_VARIABLE: the dotted name, first part first
    int32_t has_call;   // EX_NAME: 1 when written with parentheses
    int32_t arg_count;  // EX_NAME: entries used in args
    Node** args;        // EX_NAME: argument expressions, null when there are none
    char** files;       // ST_LOAD: the file names as written
    int32_t file_count; // ST_LOAD: entries in files
    int32_t height;     // links: how many links evaluating this one recurses through at most, 1 +
                        // the larger height of its operands (0 for an operand that is no link)
    Node* body;         // compound statements: first statement of the indented block
    Node* next_branch;  // ST_IF: the next else-if (ST_IF) or final else (ST_ELSE) branch
    Node* next;         // statements: the next statement of the same block
    // EX_CALL, EX_PATH_VARIABLE: the unit that a name path's prefix led to, and the init or the
    // variable entry that the rest of the path means there (see eval_name).
    Unit* cached_target;
    InitDef* cached_init;
    UnitName* cached_entry;
};

// What a walker of the tree that is not the evaluator reads in place of node: the link under a
// fold point, which stands for it. Such a walker recurses into operands and calls this at every
// node it enters, so it guards the native stack at each fold point, at most FOLD_HEIGHT links
// apart, as the evaluator does; a chain of any length then ends in "nests too deep" at worst.
inline const Node* past_fold(const Node* node) {
    if (node->kind != EX_FOLD) {
        return node;
    }
    guard_native_stack();
    return node->operand;
}

struct Unit {
    Name name;                // the file stem
    const char* display_name; // the file name without directory, as used in messages
    const char* dir_prefix;   // the path before the file name, separator included; "" if none
    int32_t is_app;           // 1 for the app file, 0 for a module
    int32_t finished;         // run time: 1 once the final phase of the unit has begun
    Node* body;               // first statement of the top-level block, or null
    InitDef* inits;           // every init of the file, nested ones included, in header order
    InitDef* inits_tail;      // the last of inits, where the next one is appended
    UnitName** names;         // every name the unit binds or uses, by hash (see parse/unit_names.h)
    uint32_t names_mask;      // slots in names minus 1; the slot count is a power of two
    uint32_t names_used;      // entries in names
    Unit** loaded;            // run time: modules this unit's load statements reached, in order
    int32_t loaded_count;     // entries used in loaded
    int32_t loaded_capacity;  // slots in loaded
    Unit* next_loaded;        // run time: link of the registry InterpState.units
};

struct InitDef {
    Name name;               // the init's name, unique within its unit
    Name* params;            // parameter names in source order
    int32_t param_count;     // 0 to 16
    int32_t line;            // line of the header
    Node* body;              // first statement of the indented block, or null
    InitDef* parent;         // innermost enclosing init, null at the top
    InitDef* next;           // next init of the same unit in header order
    Name* slot_names;        // the locals a call may have: the parameters first, then every other
                             // name that the body assigns or reads, each once
    int32_t slot_count;      // entries used in slot_names
    int32_t slot_capacity;   // room in slot_names
    int32_t params_distinct; // 1 when no two parameters share a name, so parameter j has slot j
};

// A new zero-filled node with kind and line set (and no local slot). Raises "out of memory".
Node* new_node(int32_t kind, int32_t line);
