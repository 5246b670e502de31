// The platform operations on Windows: Sleep for the wait statement, the process id, the memory
// bounds from GlobalMemoryStatusEx and the job's memory limits, the stack bounds of the calling
// thread from GetCurrentThreadStackLimits, source files read through CreateFileW and ReadFile
// (their paths are UTF-8, turned into the UTF-16 names Windows keeps), and the conversion of a
// source file that is not valid UTF-8 from the system's ANSI code page (CP_ACP, whatever the
// edition) by way of UTF-16 with MultiByteToWideChar and WideCharToMultiByte.
#include "platform/platform.h"

#include <windows.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "memory/arena.h"
#include "memory/heap.h"

namespace {

constexpr UINT UTF8_CODE_PAGE = 65001;

// One ReadFile call moves at most this many bytes.
constexpr DWORD READ_PIECE = DWORD{1} << 30;

} // namespace

void platform_sleep_ms(int32_t ms) { Sleep(ms > 0 ? static_cast<DWORD>(ms) : 0); }

uint64_t platform_process_id() { return GetCurrentProcessId(); }

// The memory limit of the job the process is in, for the process or for the whole job, the
// smaller where both are set; NO_MEMORY_BOUND outside a job or without a memory limit.
static uint64_t job_memory_limit() {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = {};
    if (!QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &info, sizeof info,
                                   nullptr)) {
        return NO_MEMORY_BOUND;
    }
    DWORD flags = info.BasicLimitInformation.LimitFlags;
    uint64_t limit = NO_MEMORY_BOUND;
    if ((flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) != 0) {
        limit = info.ProcessMemoryLimit;
    }
    if ((flags & JOB_OBJECT_LIMIT_JOB_MEMORY) != 0 && info.JobMemoryLimit < limit) {
        limit = info.JobMemoryLimit;
    }
    return limit;
}

void platform_memory_bounds(MemoryBounds* bounds) {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof status;
    bool known = GlobalMemoryStatusEx(&status) != 0;
    bounds->physical = known ? status.ullTotalPhys : NO_MEMORY_BOUND;
    bounds->container = job_memory_limit();
    bounds->address_left = known ? status.ullAvailVirtual : NO_MEMORY_BOUND;
}

bool platform_stack_bounds(uintptr_t* low, uint64_t* size) {
    ULONG_PTR lowest = 0;
    ULONG_PTR highest = 0;
    GetCurrentThreadStackLimits(&lowest, &highest);
    if (lowest == 0 || highest <= lowest) {
        return false;
    }
    *low = lowest;
    *size = highest - lowest;
    return true;
}

// The conversion calls count in int, so a text whose result could pass INT_MAX bytes is kept
// as read.
char* platform_convert_legacy(const char* text) {
    size_t length = std::strlen(text);
    if (length == 0 || length > INT_MAX) {
        return nullptr;
    }
    int units = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    if (units <= 0 || units > INT_MAX / 3) {
        return nullptr;
    }
    int bound = 3 * units;
    char* result = static_cast<char*>(arena_alloc(round_up_8(static_cast<uint64_t>(bound) + 1)));
    WCHAR* wide = static_cast<WCHAR*>(heap_resize(nullptr, 2 * static_cast<uint64_t>(units)));
    if (wide == nullptr) {
        return nullptr;
    }
    MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide, units);
    int produced =
        WideCharToMultiByte(UTF8_CODE_PAGE, 0, wide, units, result, bound, nullptr, nullptr);
    heap_free(wide);
    if (produced <= 0) {
        return nullptr;
    }
    result[produced] = '\0';
    return result;
}

// The UTF-16 name of the UTF-8 path in a heap block that the caller frees; null when the path
// is not valid UTF-8 or the heap refuses the block.
static WCHAR* wide_path(const char* path) {
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (units <= 0) {
        return nullptr;
    }
    WCHAR* name = static_cast<WCHAR*>(heap_resize(nullptr, 2 * static_cast<uint64_t>(units)));
    if (name != nullptr) {
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, name, units);
    }
    return name;
}

// Opens path for reading and returns the handle, with in *size the bytes a program can be read
// from it; INVALID_HANDLE_VALUE (nothing left open) when it is nothing to read a program from.
// A disk file is read up to its size; a character device (NUL, CON) reads as an empty file
// without being read, so that nothing waits for keyboard input; pipes and everything else are
// refused. A directory cannot be opened this way at all. Other programs may go on reading,
// writing or deleting the file meanwhile, as an editor that holds it open does.
static HANDLE open_source_file(const char* path, int64_t* size) {
    if (path == nullptr) {
        return INVALID_HANDLE_VALUE;
    }
    WCHAR* name = wide_path(path);
    if (name == nullptr) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file =
        CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    heap_free(name);
    if (file == INVALID_HANDLE_VALUE) {
        return INVALID_HANDLE_VALUE;
    }
    DWORD kind = GetFileType(file);
    LARGE_INTEGER bytes;
    if (kind == FILE_TYPE_DISK && GetFileSizeEx(file, &bytes)) {
        *size = bytes.QuadPart > 0 ? static_cast<int64_t>(bytes.QuadPart) : 0;
        return file;
    }
    if (kind == FILE_TYPE_CHAR) {
        *size = 0;
        return file;
    }
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

int64_t platform_file_size(const char* path) {
    int64_t size = 0;
    HANDLE file = open_source_file(path, &size);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    CloseHandle(file);
    return size;
}

int64_t platform_read_file(const char* path, char* buffer, uint64_t capacity) {
    int64_t size = 0;
    HANDLE file = open_source_file(path, &size);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    // The file may have shrunk since it was measured; it is read up to its end or capacity.
    uint64_t wanted =
        capacity < static_cast<uint64_t>(size) ? capacity : static_cast<uint64_t>(size);
    uint64_t got = 0;
    while (got < wanted) {
        DWORD piece = wanted - got < READ_PIECE ? static_cast<DWORD>(wanted - got) : READ_PIECE;
        DWORD n = 0;
        if (!ReadFile(file, buffer + got, piece, &n, nullptr)) {
            CloseHandle(file);
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    CloseHandle(file);
    return static_cast<int64_t>(got);
}
