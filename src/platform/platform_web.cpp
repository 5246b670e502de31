// The platform operations in the browser (a WebAssembly build whose runs take place on a thread
// of their own, a Web Worker with shared memory). The sleep of the wait statement blocks that
// thread on an atomic wait, which uses no processor time and leaves the page free. The stack
// bounds are those of the thread's stack in linear memory, where the compiler keeps the frames
// that the stack guard measures. The memory is bounded by how far the heap may still grow. There
// is no legacy encoding: every file of a browser run is written by the page from the editor's
// text, which is always UTF-8, so a text that is not valid UTF-8 is kept as read. Those files are
// ordinary files in the module's in-memory file system, where nothing blocks: they are read with
// the standard library once stat has said what they are.
#include "platform/platform.h"

#include <emscripten/emscripten.h>
#include <emscripten/heap.h>
#include <emscripten/stack.h>
#include <emscripten/threading.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "memory/heap.h"

void platform_sleep_ms(int32_t ms) { emscripten_thread_sleep(static_cast<double>(ms)); }

// A page has no process id; two pages that start a run at the same moment still differ here.
uint64_t platform_process_id() { return static_cast<uint64_t>(emscripten_random() * 0x1.0p53); }

char* platform_convert_legacy(const char*) { return nullptr; }

// The heap grows up to the module's largest memory and no further, as an address-space limit
// would let it; the machine's memory is the browser's to manage.
void platform_memory_bounds(MemoryBounds* bounds) {
    uint64_t top = reinterpret_cast<uintptr_t>(sbrk(0));
    uint64_t most = emscripten_get_heap_max();
    bounds->physical = NO_MEMORY_BOUND;
    bounds->container = NO_MEMORY_BOUND;
    bounds->address_left = most > top ? most - top : 0;
}

bool platform_stack_bounds(uintptr_t* low, uint64_t* size) {
    uintptr_t base = emscripten_stack_get_base();
    uintptr_t end = emscripten_stack_get_end();
    if (end == 0 || base <= end) {
        return false;
    }
    *low = end;
    *size = base - end;
    return true;
}

int64_t platform_file_size(const char* path) {
    struct stat info;
    if (path == nullptr || stat(path, &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return info.st_size > 0 ? static_cast<int64_t>(info.st_size) : 0;
}

int64_t platform_read_file(const char* path, char* buffer, uint64_t capacity) {
    if (platform_file_size(path) < 0) {
        return -1;
    }
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return -1;
    }
    size_t got = std::fread(buffer, 1, capacity, file);
    std::fclose(file);
    return static_cast<int64_t>(got);
}
