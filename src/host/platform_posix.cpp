// The platform operations on Linux and other POSIX systems: sleep through the standard library,
// the stack bounds of the calling thread from pthreads, source files read through open and read,
// and the legacy encoding through iconv.
// There is no system-wide legacy code page here, so the edition chooses it: Windows-1252 for the
// English edition and CP949 for the Korean one. The conversion goes by way of UTF-16 as the
// counting unit, as it does where the system converts: the text is measured in UTF-16 units
// first, the result is bounded by 3 bytes per unit, and any failure leaves the text as read.
#include "host/platform.h"

#include <fcntl.h>
#include <iconv.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "memory/arena.h"
#include "memory/heap.h"
#include "run/messages.h"

namespace {

// Bytes of UTF-16 produced per counting step.
constexpr size_t COUNT_PIECE = 256;

} // namespace

// True when iconv_open refused the pair of encodings.
static bool not_opened(iconv_t cd) { return cd == reinterpret_cast<iconv_t>(-1); }

// Runs the whole input through cd into pieces of a local buffer and returns the number of bytes
// produced, or 0 when the input holds a byte sequence that cd cannot convert.
static uint64_t count_output_bytes(iconv_t cd, const char* input, size_t length) {
    char piece[COUNT_PIECE];
    char* in = const_cast<char*>(input);
    size_t in_left = length;
    uint64_t total = 0;
    bool flushing = false; // input consumed; emptying the converter's shift state
    for (;;) {
        char* out = piece;
        size_t out_left = sizeof piece;
        size_t done = flushing ? iconv(cd, nullptr, nullptr, &out, &out_left)
                               : iconv(cd, &in, &in_left, &out, &out_left);
        total += sizeof piece - out_left;
        if (done != static_cast<size_t>(-1)) {
            if (flushing) {
                return total;
            }
            flushing = true;
        } else if (errno != E2BIG) {
            return 0;
        }
    }
}

// Number of UTF-16 units of the legacy text, 0 when it cannot be converted.
static uint64_t count_utf16_units(const char* text, size_t length) {
    iconv_t cd = iconv_open("UTF-16LE", catalogue_legacy_encoding);
    if (not_opened(cd)) {
        return 0;
    }
    uint64_t bytes = count_output_bytes(cd, text, length);
    iconv_close(cd);
    return bytes / 2;
}

// Converts the length bytes at input from one encoding to another into output, at most capacity
// bytes; returns the bytes written, or 0 when the conversion cannot be made in full.
static uint64_t convert(const char* to, const char* from, const char* input, size_t length,
                        char* output, size_t capacity) {
    iconv_t cd = iconv_open(to, from);
    if (not_opened(cd)) {
        return 0;
    }
    char* in = const_cast<char*>(input);
    size_t in_left = length;
    char* out = output;
    size_t out_left = capacity;
    bool ok = iconv(cd, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1) &&
              iconv(cd, nullptr, nullptr, &out, &out_left) != static_cast<size_t>(-1);
    iconv_close(cd);
    return ok ? capacity - out_left : 0;
}

char* platform_convert_legacy(const char* text) {
    size_t length = strlen(text);
    uint64_t units = count_utf16_units(text, length);
    if (units == 0) {
        return nullptr;
    }
    uint64_t bound = 3 * units;
    char* result = static_cast<char*>(arena_alloc(round_up_8(bound + 1)));
    char* wide = static_cast<char*>(heap_resize(nullptr, 2 * units));
    if (wide == nullptr) {
        return nullptr;
    }
    // Nothing below raises, so the temporary block is freed on every path.
    uint64_t wide_bytes =
        convert("UTF-16LE", catalogue_legacy_encoding, text, length, wide, 2 * units);
    uint64_t produced = 0;
    if (wide_bytes != 0) {
        produced = convert("UTF-8", "UTF-16LE", wide, wide_bytes, result, bound);
    }
    heap_free(wide);
    if (produced == 0) {
        return nullptr;
    }
    result[produced] = '\0';
    return result;
}

void platform_sleep_ms(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool platform_stack_bounds(uintptr_t* low, uint64_t* size) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) {
        return false;
    }
    void* address = nullptr;
    size_t bytes = 0;
    int failed = pthread_attr_getstack(&attributes, &address, &bytes);
    pthread_attr_destroy(&attributes);
    if (failed != 0 || address == nullptr) {
        return false;
    }
    *low = reinterpret_cast<uintptr_t>(address);
    *size = bytes;
    return true;
}

// Opens path for reading without blocking and returns the descriptor, with in *size the bytes a
// program can be read from it; -1 (nothing left open) when it is nothing to read a program from.
// The kind is judged from the open descriptor, so a path that changes between a look and the open
// cannot make the reader wait on a FIFO.
static int open_source_file(const char* path, int64_t* size) {
    if (path == nullptr) {
        return -1;
    }
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    bool known = fstat(fd, &info) == 0;
    if (known && S_ISREG(info.st_mode)) {
        *size = info.st_size > 0 ? static_cast<int64_t>(info.st_size) : 0;
        return fd;
    }
    if (known && S_ISCHR(info.st_mode)) {
        *size = 0; // what seeking to its end tells: a device has no length to read up to
        return fd;
    }
    close(fd);
    return -1;
}

int64_t platform_file_size(const char* path) {
    int64_t size = 0;
    int fd = open_source_file(path, &size);
    if (fd < 0) {
        return -1;
    }
    close(fd);
    return size;
}

int64_t platform_read_file(const char* path, char* buffer, uint64_t capacity) {
    int64_t size = 0;
    int fd = open_source_file(path, &size);
    if (fd < 0) {
        return -1;
    }
    // The file may have shrunk since it was measured; it is read up to its end or capacity.
    uint64_t wanted =
        capacity < static_cast<uint64_t>(size) ? capacity : static_cast<uint64_t>(size);
    uint64_t got = 0;
    while (got < wanted) {
        // One read moves at most about 2 GiB on Linux; ask for at most 1 GiB at a time.
        uint64_t piece = wanted - got < (uint64_t{1} << 30) ? wanted - got : uint64_t{1} << 30;
        ssize_t n = read(fd, buffer + got, piece);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            close(fd);
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<uint64_t>(n);
    }
    close(fd);
    return static_cast<int64_t>(got);
}
