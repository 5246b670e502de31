// The heap funnel: the only place the interpreter calls realloc, calloc and free.
#include "memory/heap.h"

#include <cstdlib>

#include "base/trap.h"

int64_t heap_fail_countdown = 0;
int64_t heap_refusal_count = 0;

static int64_t live_blocks = 0;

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

void* heap_resize(void* block, uint64_t size) {
    if (size == 0) {
        size = 1;
    }
    if (request_must_fail()) {
        return nullptr;
    }
    void* resized = std::realloc(block, size);
    if (resized != nullptr && block == nullptr) {
        live_blocks++;
    }
    return resized;
}

void* heap_resize_or_raise(void* block, uint64_t size) {
    void* resized = heap_resize(block, size);
    if (resized == nullptr) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
    return resized;
}

void* heap_zeroed_or_raise(uint64_t size) {
    void* block = request_must_fail() ? nullptr : std::calloc(1, size == 0 ? 1 : size);
    if (block == nullptr) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
    live_blocks++;
    return block;
}

void heap_free(void* block) {
    if (block != nullptr) {
        live_blocks--;
        std::free(block);
    }
}

int64_t heap_live_blocks() { return live_blocks; }
