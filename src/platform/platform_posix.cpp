// The platform operations on Linux and other POSIX systems: sleep through the standard library,
// the process id, the stack bounds of the calling thread from pthreads, source files read through
// open and read, and the legacy encoding through iconv. There is no system-wide legacy code page
// here, so the edition chooses it: Windows-1252 for the English edition and CP949 for the Korean
// one. The conversion gives byte for byte what Windows gives for the same file and code page, bytes
// the code page leaves undefined included, and goes the same way: by way of UTF-16, measured in
// UTF-16 units first, the result bounded by 3 bytes per unit, and any failure leaves the text as
// read.
#include "platform/platform.h"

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

#include "base/messages.h"
#include "memory/arena.h"
#include "memory/heap.h"

namespace {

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
