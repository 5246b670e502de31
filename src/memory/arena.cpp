// The arena: chunks of 65536 bytes (or exactly one oversized request), each starting with a link
// to the previous chunk; allocation is a comparison and a pointer bump. Records are 8-byte
// aligned; text bytes are packed without gaps so that consecutive texts can be joined in place.
#include "memory/arena.h"

#include <cstring>

#include "base/state.h"
#include "base/trap.h"
#include "memory/heap.h"

// Starts a new chunk with a payload of at least size bytes; the rest of the previous chunk is
// abandoned.
static void arena_new_chunk(Arena* arena, uint64_t size) {
    uint64_t payload = size > ARENA_CHUNK_SIZE ? size : ARENA_CHUNK_SIZE;
    if (payload > UINT64_MAX / 2) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
    char* chunk = static_cast<char*>(heap_zeroed_or_raise(sizeof(void*) + payload));
    std::memcpy(chunk, &arena->chunks, sizeof(void*));
    arena->chunks = chunk;
    arena->cursor = chunk + sizeof(void*);
    arena->remaining = payload;
}

void* arena_alloc(uint64_t size) {
    Arena* arena = &InterpState.arena;
    // Text bytes may have left the cursor unaligned.
    uint64_t padding = (0 - reinterpret_cast<uintptr_t>(arena->cursor)) & 7;
    if (size > arena->remaining || padding > arena->remaining - size) {
        arena_new_chunk(arena, size);
        padding = 0;
    }
    char* result = arena->cursor + padding;
    arena->cursor = result + size;
    arena->remaining -= padding + size;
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

char* arena_text_bytes(uint64_t n, uint64_t headroom) {
    Arena* arena = &InterpState.arena;
    if (n > arena->remaining) {
        if (headroom > UINT64_MAX / 4 || n > UINT64_MAX / 4) {
            raise_error(MSG_OUT_OF_MEMORY);
        }
        arena_new_chunk(arena, n + headroom);
    }
    char* result = arena->cursor;
    arena->cursor += n;
    arena->remaining -= n;
    return result;
}

void* arena_alloc_growable(uint64_t size) {
    Arena* arena = &InterpState.arena;
    if (size > arena->remaining && size <= UINT64_MAX / 4) {
        arena_new_chunk(arena, 2 * size);
    }
    return arena_alloc(size);
}

bool arena_continues_at(const void* end, uint64_t n) {
    return end == InterpState.arena.cursor && n <= InterpState.arena.remaining;
}

void arena_extend(uint64_t n) {
    InterpState.arena.cursor += n;
    InterpState.arena.remaining -= n;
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
