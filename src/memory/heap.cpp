// The heap funnel: the only place the interpreter calls realloc, calloc and free. Every block
// starts with a header that holds its size, so that the bytes held can be counted and kept
// within the budget.
#include "memory/heap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/trap.h"

int64_t heap_fail_countdown = 0;
int64_t heap_refusal_count = 0;
uint64_t heap_budget = NO_MEMORY_BOUND;

// Bytes before the caller's part of a block: its size, padded so that the caller's part stays
// aligned as the system aligns its blocks.
constexpr uint64_t BLOCK_HEADER = 16;

// Shares of the bounds that the budget takes, as fractions: of the physical memory and of a
// container's limit, which the system and other programs share, half; of an address space that
// only this process maps, all but an eighth.
constexpr uint64_t MEMORY_SHARE_NUMERATOR = 1;
constexpr uint64_t MEMORY_SHARE_DENOMINATOR = 2;
constexpr uint64_t ADDRESS_SHARE_NUMERATOR = 7;
constexpr uint64_t ADDRESS_SHARE_DENOMINATOR = 8;

static int64_t live_blocks = 0;
static uint64_t held_bytes = 0;

// bound times numerator / denominator, without overflow; NO_MEMORY_BOUND stays so.
static uint64_t share_of(uint64_t bound, uint64_t numerator, uint64_t denominator) {
    if (bound == NO_MEMORY_BOUND) {
        return NO_MEMORY_BOUND;
    }
    return bound / denominator * numerator + bound % denominator * numerator / denominator;
}

static uint64_t smaller(uint64_t a, uint64_t b) { return a < b ? a : b; }

uint64_t heap_budget_for(const MemoryBounds* bounds) {
    uint64_t budget = share_of(bounds->physical, MEMORY_SHARE_NUMERATOR, MEMORY_SHARE_DENOMINATOR);
    budget = smaller(budget,
                     share_of(bounds->container, MEMORY_SHARE_NUMERATOR, MEMORY_SHARE_DENOMINATOR));
    return smaller(
        budget, share_of(bounds->address_left, ADDRESS_SHARE_NUMERATOR, ADDRESS_SHARE_DENOMINATOR));
}

// True when the test hook says this request must fail.
static bool request_must_fail() {
    if (heap_fail_countdown <= 0) {
        return false;
    }
    if (heap_fail_countdown > 1) {
        heap_fail_countdown--;
        return false;
    }
    heap_refusal_count++;
    return true; // stays at 1, so every later request fails too
}

// True when a block of old_size bytes (0: a new block) may become size bytes: a block that grows
// may move, and while it moves its old and new copies are both held, so the new size must fit
// beside everything held now. The size must also be one that the system can be asked for.
static bool request_fits(uint64_t old_size, uint64_t size) {
    if (size > SIZE_MAX - BLOCK_HEADER) {
        return false;
    }
    return size <= old_size || (size <= heap_budget && held_bytes <= heap_budget - size);
}

static uint64_t block_size(const char* base) {
    uint64_t size;
    std::memcpy(&size, base, sizeof size);
    return size;
}

// Writes the block's size into its header, counts it and returns the caller's part.
static void* take_block(char* base, uint64_t old_size, uint64_t size) {
    std::memcpy(base, &size, sizeof size);
    held_bytes = held_bytes - old_size + size;
    return base + BLOCK_HEADER;
}

void* heap_resize(void* block, uint64_t size) {
    if (size == 0) {
        size = 1;
    }
    char* base = block != nullptr ? static_cast<char*>(block) - BLOCK_HEADER : nullptr;
    uint64_t old_size = base != nullptr ? block_size(base) : 0;
    if (request_must_fail() || !request_fits(old_size, size)) {
        return nullptr;
    }
    char* resized =
        static_cast<char*>(std::realloc(base, static_cast<size_t>(size + BLOCK_HEADER)));
    if (resized == nullptr) {
        return nullptr;
    }
    if (block == nullptr) {
        live_blocks++;
    }
    return take_block(resized, old_size, size);
}

void* heap_resize_or_raise(void* block, uint64_t size) {
    void* resized = heap_resize(block, size);
    if (resized == nullptr) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
    return resized;
}

void* heap_zeroed_or_raise(uint64_t size) {
    if (size == 0) {
        size = 1;
    }
    bool allowed = !request_must_fail() && request_fits(0, size);
    char* base = allowed
                     ? static_cast<char*>(std::calloc(1, static_cast<size_t>(size + BLOCK_HEADER)))
                     : nullptr;
    if (base == nullptr) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
    live_blocks++;
    return take_block(base, 0, size);
}

void heap_free(void* block) {
    if (block != nullptr) {
        char* base = static_cast<char*>(block) - BLOCK_HEADER;
        held_bytes -= block_size(base);
        live_blocks--;
        std::free(base);
    }
}

int64_t heap_live_blocks() { return live_blocks; }

uint64_t heap_held_bytes() { return held_bytes; }
