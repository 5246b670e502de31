// The few operations of the interpreter core that each platform carries out in its own way. The
// core calls them through this header, which includes no system header; the build links exactly
// one source file that defines them (platform_posix.cpp on Linux).
#pragma once

#include <cstdint>

// Sleeps for ms whole milliseconds (the wait statement sleeps in slices of at most 50 ms).
void platform_sleep_ms(int32_t ms);

// Converts a source text that is not valid UTF-8 from the platform's legacy encoding to UTF-8 in
// the arena: the text is measured in UTF-16 units first and the result takes at most 3 bytes per
// unit. Returns null, without an error, when the conversion cannot be made; the caller then keeps
// the text as read. Raises "out of memory" only for the arena block of the result.
char* platform_convert_legacy(const char* text);

// The lowest address and the size of the calling thread's stack; false when they cannot be told.
bool platform_stack_bounds(uintptr_t* low, uint64_t* size);
