// The one funnel through which the interpreter takes and returns heap blocks. Everything a run
// holds on the heap (arena chunks, text buffers, the token and trigger arrays, the call frames)
// passes here, so a test can make the Nth request fail and can count the blocks still live, and
// so the bytes a run holds are counted and kept within a budget that the memory of the machine,
// the container and the process's limits allow.
#pragma once

#include <cstdint>

// Stands for a bound that nothing sets, or that cannot be told.
constexpr uint64_t NO_MEMORY_BOUND = UINT64_MAX;

// What bounds the memory of the process, as the platform tells it (platform_memory_bounds); each
// field is NO_MEMORY_BOUND where nothing bounds it.
struct MemoryBounds {
    uint64_t physical;     // bytes of physical memory of the machine
    uint64_t container;    // the memory limit of the container (cgroup) or job the process is in
    uint64_t address_left; // what the address-space and data-size limits leave unmapped now
};

// The bytes that the funnel may hold at once under bounds: half of the physical memory, half of
// the container's limit and seven eighths of the address space left, whichever is least (the
// rest is for the program's code, the system's own allocations and the heap's bookkeeping);
// NO_MEMORY_BOUND when no field bounds it.
uint64_t heap_budget_for(const MemoryBounds* bounds);

// The most bytes the funnel's blocks may hold together. A request that would pass it, a growing
// block counted with its old copy, is refused as if the heap had refused it. The run driver sets
// it at every run's start; NO_MEMORY_BOUND: no budget.
extern uint64_t heap_budget;

// Resizes block to size bytes, keeping its contents (block may be null: a new block). Returns
// null when the heap refuses; block is then untouched. Never raises.
void* heap_resize(void* block, uint64_t size);

// Like heap_resize, but raises "out of memory" when the heap refuses.
void* heap_resize_or_raise(void* block, uint64_t size);

// A new block of size bytes, all zero (the system hands out zeroed pages for large blocks, so
// this costs less than clearing). Raises "out of memory" when the heap refuses.
void* heap_zeroed_or_raise(uint64_t size);

// Releases a block from heap_resize or heap_zeroed_or_raise; null is ignored.
void heap_free(void* block);

// Test hooks. heap_fail_countdown: when above 0, each request lowers it and the request that
// brings it to 0 fails (and so does every later one, until it is set again). 0 turns failing off.
extern int64_t heap_fail_countdown;

// Requests refused through heap_fail_countdown so far.
extern int64_t heap_refusal_count;

// Blocks taken and not yet released, over the whole process.
int64_t heap_live_blocks();

// Bytes that the blocks taken and not yet released hold, as requested, over the whole process.
uint64_t heap_held_bytes();
