// The one funnel through which the interpreter takes and returns heap blocks. Everything a run
// holds on the heap (arena chunks, text buffers, the token and trigger arrays, the call frames)
// passes here, so a test can make the Nth request fail and can count the blocks still live.
#pragma once

#include <cstdint>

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
