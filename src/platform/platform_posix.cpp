// The platform operations on Linux and other POSIX systems: sleep through the standard library,
// the process id, the memory bounds (the physical memory from sysconf, the cgroup's memory limit
// from /proc/self/cgroup and /sys/fs/cgroup, the limits from getrlimit and what counts against
// them from /proc/self/statm), the stack bounds of the calling thread from pthreads, source files
// read through open and read, and the legacy encoding through iconv.
// There is no system-wide legacy code page here, so the edition chooses it: Windows-1252 for the
// English edition and CP949 for the Korean one. The conversion gives byte for byte what Windows
// gives for the same file and code page, bytes the code page leaves undefined included, and goes
// the same way: by way of UTF-16, measured in UTF-16 units first, the result bounded by 3 bytes
// per unit, and any failure leaves the text as read.
#include "platform/platform.h"

#include <fcntl.h>
#include <iconv.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include "base/messages.h"
#include "memory/arena.h"
#include "memory/heap.h"
#include "platform/platform_posix.h"

namespace {

// Where the system mounts the cgroup hierarchies: the unified one (version 2), and the memory
// controller's own (version 1).
constexpr char CGROUP_UNIFIED_ROOT[] = "/sys/fs/cgroup";
constexpr char CGROUP_MEMORY_ROOT[] = "/sys/fs/cgroup/memory";

// A cgroup version 1 without a limit shows the largest page count in bytes (about 2^63); any
// limit from 2^62 up is taken for none.
constexpr uint64_t CGROUP_NO_LIMIT_FROM = uint64_t{1} << 62;

// Room for a path in the cgroup hierarchy and for the small system files read here.
constexpr size_t CGROUP_PATH_ROOM = 4096;
constexpr size_t SMALL_FILE_ROOM = 4096;

// Room for what iconv makes of one character: at most a surrogate pair.
constexpr size_t CHARACTER_UTF16_BYTES = 4;

constexpr char16_t REPLACEMENT_QUESTION_MARK = u'?';

// CP949's lead bytes: each takes the byte after it into one character.
constexpr unsigned char CP949_LEAD_FIRST = 0x81;
constexpr unsigned char CP949_LEAD_LAST = 0xFE;

// The two lead-byte rows of CP949 that Windows leaves to the user: each maps its trail bytes
// A1 to FE onto 94 private-use characters, the first row from U+E000, the second after it.
constexpr unsigned char CP949_USER_ROW_FIRST = 0xC9;
constexpr unsigned char CP949_USER_ROW_SECOND = 0xFE;
constexpr char16_t CP949_USER_AREA_START = 0xE000;
constexpr unsigned char CP949_TRAIL_ROW_START = 0xA1;
constexpr unsigned char CP949_TRAIL_ROW_END = 0xFE;
constexpr char16_t CP949_ROW_SIZE = 94;

// Collects decoded UTF-16LE bytes: counts them, and stores them when a block is given.
struct UnitSink {
    char* block;       // where the bytes are stored, or null to count them only
    uint64_t capacity; // bytes the block holds
    uint64_t bytes;    // bytes decoded so far, two per unit
};

} // namespace

// True when iconv_open refused the pair of encodings.
static bool not_opened(iconv_t cd) { return cd == reinterpret_cast<iconv_t>(-1); }

static bool is_double_byte_encoding() {
    return std::strcmp(catalogue_legacy_encoding, "CP949") == 0;
}

// The number of bytes of the character at text[0], left bytes remaining: in CP949 a lead byte
// and the byte after it make one character, defined or not, as the system's conversion reads
// them; every other byte is one.
static size_t legacy_character_length(bool double_byte, const unsigned char* text, size_t left) {
    bool lead = text[0] >= CP949_LEAD_FIRST && text[0] <= CP949_LEAD_LAST;
    return double_byte && lead && left >= 2 ? 2 : 1;
}

// What the system's conversion makes of a character that the code page leaves undefined, and
// that iconv refuses:
// - Windows-1252: each of its five undefined bytes becomes the control character of the same
//   value.
// - CP949: 80 stands for U+0080 and FF for U+F8F7; a pair in the two user rows stands for a
//   private-use character; every other undefined pair, and a lead byte at the end of the text,
//   stands for "?".
static char16_t substitute_for(bool double_byte, const unsigned char* character, size_t length) {
    unsigned char byte = character[0];
    if (!double_byte) {
        return byte;
    }
    if (byte == 0x80) {
        return 0x0080;
    }
    if (byte == 0xFF) {
        return 0xF8F7;
    }
    if (length < 2) {
        return REPLACEMENT_QUESTION_MARK;
    }
    unsigned char trail = character[1];
    bool user_row = byte == CP949_USER_ROW_FIRST || byte == CP949_USER_ROW_SECOND;
    if (user_row && trail >= CP949_TRAIL_ROW_START && trail <= CP949_TRAIL_ROW_END) {
        char16_t row = byte == CP949_USER_ROW_SECOND ? CP949_ROW_SIZE : 0;
        return static_cast<char16_t>(CP949_USER_AREA_START + row + (trail - CP949_TRAIL_ROW_START));
    }
    return REPLACEMENT_QUESTION_MARK;
}

// Stores (or counts) n bytes of UTF-16LE.
static void take_bytes(UnitSink* sink, const char* bytes, size_t n) {
    if (sink->block != nullptr && sink->bytes + n <= sink->capacity) {
        std::memcpy(sink->block + sink->bytes, bytes, n);
    }
    sink->bytes += n;
}

static void take_unit(UnitSink* sink, char16_t unit) {
    const char little_endian[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    take_bytes(sink, little_endian, 2);
}

// Decodes the length bytes of a legacy text to UTF-16 into the sink, the way the system's
// conversion does. It goes one character at a time, cut as the system cuts them: iconv decodes
// each, and a character that iconv refuses gets the system's substitute. (Where iconv refuses a
// longer stretch, it does not tell reliably where the refused character began.) Returns false
// when the encoding cannot be opened.
static bool decode_legacy(const char* text, size_t length, UnitSink* sink) {
    iconv_t cd = iconv_open("UTF-16LE", catalogue_legacy_encoding);
    if (not_opened(cd)) {
        return false;
    }
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    bool double_byte = is_double_byte_encoding();
    size_t position = 0;
    while (position < length) {
        if (bytes[position] < 0x80) { // ASCII stands for itself in both encodings
            take_unit(sink, bytes[position++]);
            continue;
        }
        size_t character_length =
            legacy_character_length(double_byte, bytes + position, length - position);
        char* in = const_cast<char*>(text + position);
        size_t in_left = character_length;
        char piece[CHARACTER_UTF16_BYTES];
        char* out = piece;
        size_t out_left = sizeof piece;
        bool decoded =
            iconv(cd, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1) && in_left == 0;
        if (decoded) {
            take_bytes(sink, piece, sizeof piece - out_left);
        } else {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            take_unit(sink, substitute_for(double_byte, bytes + position, character_length));
        }
        position += character_length;
    }
    iconv_close(cd);
    return true;
}

// Converts the UTF-16LE bytes to UTF-8 into output, at most capacity bytes; returns the bytes
// written, or 0 when the conversion cannot be made in full.
static uint64_t utf16_to_utf8(const char* input, size_t length, char* output, size_t capacity) {
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    if (not_opened(cd)) {
        return 0;
    }
    char* in = const_cast<char*>(input);
    size_t in_left = length;
    char* out = output;
    size_t out_left = capacity;
    bool ok = iconv(cd, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1);
    iconv_close(cd);
    return ok ? capacity - out_left : 0;
}

char* platform_convert_legacy(const char* text) {
    size_t length = strlen(text);
    UnitSink counter = {nullptr, 0, 0};
    if (!decode_legacy(text, length, &counter) || counter.bytes == 0) {
        return nullptr;
    }
    uint64_t units = counter.bytes / 2;
    uint64_t bound = 3 * units;
    char* result = static_cast<char*>(arena_alloc(round_up_8(bound + 1)));
    char* wide = static_cast<char*>(heap_resize(nullptr, counter.bytes));
    if (wide == nullptr) {
        return nullptr;
    }
    // Nothing below raises, so the temporary block is freed on every path.
    UnitSink sink = {wide, counter.bytes, 0};
    uint64_t produced = 0;
    if (decode_legacy(text, length, &sink) && sink.bytes == counter.bytes) {
        produced = utf16_to_utf8(wide, sink.bytes, result, bound);
    }
    heap_free(wide);
    if (produced == 0) {
        return nullptr;
    }
    result[produced] = '\0';
    return result;
}

// Reads the small file at path (a /proc or /sys file) into buffer, NUL-terminated, at most room - 1
// bytes; false when it cannot be read.
static bool read_small_file(const char* path, char* buffer, size_t room) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    size_t got = 0;
    while (got < room - 1) {
        ssize_t n = read(fd, buffer + got, room - 1 - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    close(fd);
    buffer[got] = '\0';
    return got > 0;
}

// The whole number that text starts with, and in *end where it ends; NO_MEMORY_BOUND when text
// starts with no digit (a cgroup's "max") or the number does not fit.
static uint64_t leading_number(const char* text, const char** end) {
    uint64_t value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; p++) {
        uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (value > (NO_MEMORY_BOUND - digit) / 10) {
            value = NO_MEMORY_BOUND;
            break;
        }
        value = value * 10 + digit;
    }
    *end = p;
    return p == text ? NO_MEMORY_BOUND : value;
}

static uint64_t smaller(uint64_t a, uint64_t b) { return a < b ? a : b; }

// The limit in the file limit_file of the cgroup at the path of length length under root, and of
// every cgroup above it up to root (a parent's limit holds for its children too): the least of
// those found. A cgroup directory that is missing (the process sees the hierarchy from inside a
// container, with its own cgroup as the root) is passed over on the way up.
static uint64_t cgroup_limit_upwards(const char* root, const char* path, size_t length,
                                     const char* limit_file) {
    uint64_t limit = NO_MEMORY_BOUND;
    char file[CGROUP_PATH_ROOM];
    char text[SMALL_FILE_ROOM];
    while (true) {
        int written = std::snprintf(file, sizeof file, "%s%.*s/%s", root, static_cast<int>(length),
                                    path, limit_file);
        const char* end = nullptr;
        if (written > 0 && static_cast<size_t>(written) < sizeof file &&
            read_small_file(file, text, sizeof text)) {
            uint64_t value = leading_number(text, &end);
            limit = smaller(limit, value >= CGROUP_NO_LIMIT_FROM ? NO_MEMORY_BOUND : value);
        }
        if (length == 0) {
            return limit;
        }
        while (length > 0 && path[length - 1] != '/') { // up to the parent
            length--;
        }
        if (length > 0) {
            length--; // the separator
        }
    }
}

// True when the comma-separated list of length length names the memory controller.
static bool names_memory_controller(const char* list, size_t length) {
    const char* end = list + length;
    for (const char* item = list; item < end;) {
        const char* comma = static_cast<const char*>(std::memchr(item, ',', end - item));
        const char* item_end = comma != nullptr ? comma : end;
        if (item_end - item == 6 && std::memcmp(item, "memory", 6) == 0) {
            return true;
        }
        item = item_end + 1;
    }
    return false;
}

uint64_t platform_cgroup_memory_limit(const char* unified_root, const char* memory_root,
                                      const char* membership) {
    uint64_t limit = NO_MEMORY_BOUND;
    for (const char* line = membership; *line != '\0';) {
        const char* newline = std::strchr(line, '\n');
        const char* line_end = newline != nullptr ? newline : line + std::strlen(line);
        // ID:CONTROLLERS:PATH, where the unified hierarchy has ID 0 and no controllers.
        const char* first = static_cast<const char*>(std::memchr(line, ':', line_end - line));
        const char* second =
            first != nullptr
                ? static_cast<const char*>(std::memchr(first + 1, ':', line_end - first - 1))
                : nullptr;
        if (second != nullptr) {
            const char* path = second + 1;
            size_t path_length = static_cast<size_t>(line_end - path);
            if (path_length > 0 && path[path_length - 1] == '/') {
                path_length--; // the root "/" is the root folder itself
            }
            size_t controllers = static_cast<size_t>(second - first - 1);
            if (controllers == 0 && first - line == 1 && line[0] == '0') {
                limit = smaller(
                    limit, cgroup_limit_upwards(unified_root, path, path_length, "memory.max"));
            } else if (names_memory_controller(first + 1, controllers)) {
                limit = smaller(limit, cgroup_limit_upwards(memory_root, path, path_length,
                                                            "memory.limit_in_bytes"));
            }
        }
        line = newline != nullptr ? newline + 1 : line_end;
    }
    return limit;
}

// What the address-space and data-size limits (ulimit -v, ulimit -d) leave unmapped: each limit
// less what counts against it now, as /proc/self/statm tells it in pages (all mappings for the
// one, writable private ones and the stack for the other); where that file cannot be read, each
// limit whole.
static uint64_t address_space_left() {
    char text[SMALL_FILE_ROOM];
    uint64_t mapped = 0;
    uint64_t data = 0;
    if (read_small_file("/proc/self/statm", text, sizeof text)) {
        const char* p = text;
        uint64_t fields[6] = {}; // size, resident, shared, text, lib, data
        for (uint64_t& field : fields) {
            field = leading_number(p, &p);
            if (*p == ' ') {
                p++;
            }
        }
        uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        if (fields[0] != NO_MEMORY_BOUND && fields[5] != NO_MEMORY_BOUND) {
            mapped = fields[0] * page;
            data = fields[5] * page;
        }
    }
    const int resources[] = {RLIMIT_AS, RLIMIT_DATA};
    const uint64_t in_use[] = {mapped, data};
    uint64_t left = NO_MEMORY_BOUND;
    for (int i = 0; i < 2; i++) {
        struct rlimit limit;
        if (getrlimit(resources[i], &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            uint64_t cap = static_cast<uint64_t>(limit.rlim_cur);
            left = smaller(left, cap > in_use[i] ? cap - in_use[i] : 0);
        }
    }
    return left;
}

void platform_memory_bounds(MemoryBounds* bounds) {
    long pages = sysconf(_SC_PHYS_PAGES);
    long page = sysconf(_SC_PAGESIZE);
    bounds->physical = pages > 0 && page > 0
                           ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page)
                           : NO_MEMORY_BOUND;
    char membership[SMALL_FILE_ROOM];
    bounds->container =
        read_small_file("/proc/self/cgroup", membership, sizeof membership)
            ? platform_cgroup_memory_limit(CGROUP_UNIFIED_ROOT, CGROUP_MEMORY_ROOT, membership)
            : NO_MEMORY_BOUND;
    bounds->address_left = address_space_left();
}

void platform_sleep_ms(int32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t platform_process_id() { return static_cast<uint64_t>(getpid()); }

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
