// The arena: chunks of 65536 bytes (or exactly one oversized request), each starting with a link
// to the previous chunk; allocation is a comparison and a pointer bump.
#include "memory/arena.h"

#include <cstring>

#include "memory/heap.h"
#include "run/interp.h"

// Starts a new chunk large enough for size; the rest of the previous chunk is abandoned.
static void arena_new_chunk(Arena* arena, uint64_t size) {
    uint64_t payload = size > ARENA_CHUNK_SIZE ? size : ARENA_CHUNK_SIZE;
    if (payload > UINT64_MAX - sizeof(void*)) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
    char* chunk = static_cast<char*>(heap_resize_or_raise(nullptr, sizeof(void*) + payload));
    std::memcpy(chunk, &arena->chunks, sizeof(void*));
    arena->chunks = chunk;
    arena->cursor = chunk + sizeof(void*);
    arena->remaining = payload;
}

void* arena_alloc(uint64_t size) {
    Arena* arena = &InterpState.arena;
    if (size > arena->remaining) {
        arena_new_chunk(arena, size);
    }
    char* result = arena->cursor;
    arena->cursor += size;
    arena->remaining -= size;
    std::memset(result, 0, size);
    return result;
}

char* arena_copy(const char* text, uint64_t n) {
    if (n >= UINT64_MAX - 8) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
    char* copy = static_cast<char*>(arena_alloc(round_up_8(n + 1)));
    if (n > 0) {
        std::memcpy(copy, text, n);
    }
    return copy;
}

void arena_release(Arena* arena) {
    void* chunk = arena->chunks;
    while (chunk != nullptr) {
        void* previous;
        std::memcpy(&previous, chunk, sizeof(void*));
        heap_free(chunk);
        chunk = previous;
    }
    arena->chunks = nullptr;
    arena->cursor = nullptr;
    arena->remaining = 0;
}
