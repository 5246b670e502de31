// The console on Windows. The console's output code page is switched to UTF-8 (65001) for the
// run and set back afterwards; the results of both calls are not looked at, since a program
// whose output is redirected has no console (GetConsoleOutputCP then answers 0). Each line goes
// to the standard output handle with WriteFile at once, its bytes as they are but for the line
// ends, which are CR LF as in Windows programs' text output; the console shows them in its output
// code page, UTF-8. A clear-screen request runs "cls" through the command processor once
// everything printed before it has been written, so that it is shown first. The run gets a thread
// whose stack reserves 256 MB of address space, which costs memory only as it is used.

// windows.h first: the other Windows headers build on it.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

#include "host/console.h"

namespace {

// Address space reserved for the run thread's stack: room for the deepest nesting the
// interpreter allows before its stack guard stops a program.
constexpr SIZE_T RUN_STACK_RESERVATION = SIZE_T{256} << 20;

constexpr UINT UTF8_CODE_PAGE = 65001;

// Bytes of a line gathered before they are written.
constexpr DWORD OUTPUT_BUFFER_BYTES = 64 * 1024;

// A line on its way to standard output.
struct OutputBuffer {
    char bytes[OUTPUT_BUFFER_BYTES];
    DWORD used;
};

} // namespace

uint32_t console_begin() {
    UINT remembered = GetConsoleOutputCP();
    SetConsoleOutputCP(UTF8_CODE_PAGE);
    return remembered;
}

void console_end(uint32_t remembered_code_page) { SetConsoleOutputCP(remembered_code_page); }

// The argument is taken from the command line as Windows keeps it, in UTF-16, and passed on as
// UTF-8, which is what the file functions of this build take (platform_windows.cpp). The narrow
// argv holds it in the ANSI code page instead: a name that the code page cannot spell (a Korean
// folder name on a system whose code page is 1252) would arrive as question marks and not be
// found, and one that it can would be shown in the ANSI code page on a UTF-8 console.
// The UTF-8 text lives as long as the process.
const char* console_program_path(int, char** argv) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return argv[1];
    }
    char* path = nullptr;
    if (count == 2) {
        int bytes = WideCharToMultiByte(CP_UTF8, 0, arguments[1], -1, nullptr, 0, nullptr, nullptr);
        path = bytes > 0 ? static_cast<char*>(std::malloc(static_cast<size_t>(bytes))) : nullptr;
        if (path != nullptr) {
            WideCharToMultiByte(CP_UTF8, 0, arguments[1], -1, path, bytes, nullptr, nullptr);
        }
    }
    LocalFree(arguments);
    return path != nullptr ? path : argv[1];
}

// Like console_program_path, for any argument: taken from the UTF-16 command line and passed on
// as UTF-8, or as the narrow argv holds it when the command line cannot be read.
const char* console_argument(int, char** argv, int index) {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        return argv[index];
    }
    char* text = nullptr;
    if (index < count) {
        int bytes =
            WideCharToMultiByte(CP_UTF8, 0, arguments[index], -1, nullptr, 0, nullptr, nullptr);
        text = bytes > 0 ? static_cast<char*>(std::malloc(static_cast<size_t>(bytes))) : nullptr;
        if (text != nullptr) {
            WideCharToMultiByte(CP_UTF8, 0, arguments[index], -1, text, bytes, nullptr, nullptr);
        }
    }
    LocalFree(arguments);
    return text != nullptr ? text : argv[index];
}

// Writes the buffered bytes to standard output whole; false when it cannot take them.
static bool flush_output(OutputBuffer* buffer) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD done = 0;
    while (done < buffer->used) {
        DWORD written = 0;
        if (!WriteFile(out, buffer->bytes + done, buffer->used - done, &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    buffer->used = 0;
    return true;
}

static bool put_byte(OutputBuffer* buffer, char byte) {
    if (buffer->used == sizeof buffer->bytes && !flush_output(buffer)) {
        return false;
    }
    buffer->bytes[buffer->used++] = byte;
    return true;
}

// Every line end is CR LF, also one inside a printed text, as in a Windows program's text output.
static bool put_text(OutputBuffer* buffer, const char* text) {
    for (; *text != '\0'; text++) {
        if ((*text == '\n' && !put_byte(buffer, '\r')) || !put_byte(buffer, *text)) {
            return false;
        }
    }
    return true;
}

bool console_write_line(const char* const* texts, int32_t count) {
    static OutputBuffer buffer;
    bool written = true;
    for (int32_t i = 0; i < count && written; i++) {
        written = put_text(&buffer, texts[i]);
    }
    written = written && put_text(&buffer, "\n") && flush_output(&buffer);
    buffer.used = 0;
    return written;
}

// Every line was handed to the system when it was written, so nothing waits to be flushed on
// either side of the command. A failing "cls" is not reported: the program goes on with the
// screen as it is.
bool console_clear_screen() {
    std::system("cls");
    return true;
}

static DWORD WINAPI run_thread(LPVOID argument) {
    RunRequest* request = static_cast<RunRequest*>(argument);
    request->result = run_program(request->path, request->output, nullptr);
    return 0;
}

int32_t console_run_program(const char* path, OutputFn output) {
    RunRequest request = {path, output, 1};
    HANDLE thread = CreateThread(nullptr, RUN_STACK_RESERVATION, run_thread, &request,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) {
        return run_program(path, output, nullptr);
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return request.result;
}
