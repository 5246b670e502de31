// The error trap: raise_error formats the message with the current position into the state's
// error text, and both unwinds are a C++ exception of type Unwind that only run_program catches.
// Everything a run allocates is reachable from InterpState, so nothing needs releasing on the way.
#include "base/trap.h"

#include <cstdarg>
#include <cstdio>

#include "base/state.h"

uintptr_t native_stack_floor = 0;

// Room kept free below the deepest frame the interpreter may push, for raise_error and the
// library calls made from the deepest routine. Sanitized builds have much larger frames.
#if defined(__SANITIZE_ADDRESS__)
constexpr uintptr_t STACK_SAFETY_MARGIN = 4 * 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr uintptr_t STACK_SAFETY_MARGIN = 4 * 1024 * 1024;
#else
constexpr uintptr_t STACK_SAFETY_MARGIN = 256 * 1024;
#endif
#else
constexpr uintptr_t STACK_SAFETY_MARGIN = 256 * 1024;
#endif

void arm_stack_guard(bool known, uintptr_t low, uint64_t size) {
    // No guard when the thread's stack cannot be told.
    native_stack_floor = 0;
    if (known) {
        uint64_t margin = STACK_SAFETY_MARGIN < size / 2 ? STACK_SAFETY_MARGIN : size / 2;
        native_stack_floor = low + margin;
    }
}

void raise_error(int32_t id, ...) {
    char* text = InterpState.error_text;
    const int32_t room = static_cast<int32_t>(sizeof InterpState.error_text);
    const char* file = InterpState.cur_file != nullptr ? InterpState.cur_file : "?";
    int32_t written = InterpState.cur_line > 0
                          ? std::snprintf(text, room, "%.200s:%d: ", file, InterpState.cur_line)
                          : std::snprintf(text, room, "%.200s: ", file);
    if (written < 0) {
        written = 0;
    }
    if (written > room - 1) {
        written = room - 1;
    }
    va_list arguments;
    va_start(arguments, id);
    std::vsnprintf(text + written, static_cast<size_t>(room - written),
                   message_text(static_cast<MessageId>(id)), arguments);
    va_end(arguments);
    throw Unwind{UNWIND_ERROR};
}

void unwind_exit() { throw Unwind{UNWIND_EXIT}; }
