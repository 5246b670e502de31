// The one constructor of the program records: syntax-tree nodes come zero-filled from the arena.
// Units and inits are created by their owners (the unit loader and the declarations).
#include "parse/records.h"

#include "memory/arena.h"

Node* new_node(int32_t kind, int32_t line) {
    Node* node = arena_new<Node>();
    node->kind = kind;
    node->line = line;
    node->slot = -1;
    return node;
}
