// The few operations of the interpreter core that each platform carries out in its own way. The
// core calls them through this header, which includes no system header; the build links exactly
// one source file that defines them (platform_posix.cpp, platform_windows.cpp, platform_web.cpp).
#pragma once

#include <cstdint>

struct MemoryBounds;

// Sleeps for ms whole milliseconds (the wait statement sleeps in slices of at most 50 ms).
void platform_sleep_ms(int32_t ms);

// Converts a source text that is not valid UTF-8 from the platform's legacy encoding to UTF-8 in
// the arena: the text is measured in UTF-16 units first and the result takes at most 3 bytes per
// unit. Returns null, without an error, when the conversion cannot be made; the caller then keeps
// the text as read. Raises "out of memory" only for the arena block of the result.
char* platform_convert_legacy(const char* text);

// The process's identifier, which no other process running at the same time shares; in the
// browser, which has none, a number drawn from the page's own random generator. Feeds the seed of
// random, so that runs started at the same moment differ.
uint64_t platform_process_id();

// Fills bounds with what bounds the process's memory now (memory/heap.h): the physical memory,
// the memory limit of its container or job, and what its address-space and data-size limits
// leave unmapped (in the browser, what the heap may still grow by). Never raises.
void platform_memory_bounds(MemoryBounds* bounds);

// The lowest address and the size of the calling thread's stack; false when they cannot be told.
bool platform_stack_bounds(uintptr_t* low, uint64_t* size);

// How many bytes a program can be read from the file at path: a regular file's size, and 0 for a
// character device (/dev/null reads as an empty file). Returns -1 when there is nothing to read a
// program from: no such file, no permission, a directory, a FIFO, a socket or a block device.
// Never blocks: the file is opened without waiting (a FIFO would wait for a writer) and what was
// opened is looked at then. Never raises.
int64_t platform_file_size(const char* path);

// Reads at most capacity bytes of the file at path into buffer, opening and checking it as
// platform_file_size does, and closes it again. Returns the number of bytes read, or -1 when the
// file cannot be opened or is nothing to read a program from. Never blocks and never raises, so
// nothing is left open on any path.
int64_t platform_read_file(const char* path, char* buffer, uint64_t capacity);
