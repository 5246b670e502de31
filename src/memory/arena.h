// The arena: a bump allocator over large heap chunks that owns everything a run builds. Nothing
// is freed piecemeal; the run driver releases every chunk at once when the run ends, so records
// kept here must be trivially destructible (arena_new checks it). Chunks come zeroed from the
// system, and arena memory is never handed out twice, so every allocation reads as zeros.
#pragma once

#include <cstdint>
#include <type_traits>

struct Arena {
    void* chunks;       // newest chunk; each chunk's first word links to the previous one
    char* cursor;       // next free byte of the newest chunk
    uint64_t remaining; // free bytes after cursor in the newest chunk
};

// Payload size of an ordinary chunk; a larger request gets a chunk of exactly its own size.
constexpr uint64_t ARENA_CHUNK_SIZE = 65536;

// Rounds n up to a multiple of 8.
constexpr uint64_t round_up_8(uint64_t n) { return (n + 7) & ~uint64_t{7}; }

// Returns size bytes of zero-filled arena memory, 8-byte aligned; size should be a multiple of 8.
// Raises "out of memory" when the heap refuses a new chunk.
void* arena_alloc(uint64_t size);

// Returns a NUL-terminated arena copy of the n bytes at text (which need not be terminated).
char* arena_copy(const char* text, uint64_t n);

// Returns n bytes for the bytes of a text, without alignment or terminator, so that texts made
// one after another lie next to each other. When the newest chunk lacks room, the new chunk also
// leaves room for `headroom` more bytes after these, so that a growing text can go on growing in
// place. Raises "out of memory".
char* arena_text_bytes(uint64_t n, uint64_t headroom);

// Like arena_alloc, for an array that may grow: when the newest chunk lacks room, the new chunk
// leaves room for as much again, so that the array can later grow in place.
void* arena_alloc_growable(uint64_t size);

// True when the arena's next free byte is end and n more bytes fit without a new chunk: a block
// ending at end can then grow in place by arena_extend(n).
bool arena_continues_at(const void* end, uint64_t n);

// Takes the next n bytes, after arena_continues_at said they fit.
void arena_extend(uint64_t n);

// Frees every chunk of the run's arena, newest first, and empties it.
void arena_release(Arena* arena);

// A zero-filled arena record of type T.
template <typename T> T* arena_new() {
    static_assert(std::is_trivially_destructible_v<T>, "arena records have no destructors");
    return static_cast<T*>(arena_alloc(round_up_8(sizeof(T))));
}

// A zero-filled arena array of count records of type T.
template <typename T> T* arena_new_array(uint64_t count) {
    static_assert(std::is_trivially_destructible_v<T>, "arena records have no destructors");
    return static_cast<T*>(arena_alloc(round_up_8(count * sizeof(T))));
}
