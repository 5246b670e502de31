// The growable text buffer: doubles from 256 bytes, keeps a NUL after its bytes, and never holds
// more than the longest text the interpreter makes.
#include "memory/text_buffer.h"

#include <cstring>

#include "base/limits.h"
#include "base/trap.h"
#include "memory/heap.h"

// The capacity that holds needed bytes: twice the old one (256 from nothing), doubled again
// until large enough.
static uint64_t grown_capacity(uint64_t capacity, uint64_t needed) {
    uint64_t grown = capacity == 0 ? 256 : capacity * 2;
    while (grown < needed) {
        grown *= 2;
    }
    return grown;
}

void text_append(TextBuffer* buffer, const char* bytes, uint64_t n) {
    if (n > MAX_TEXT_BYTES - buffer->length) {
        raise_error(MSG_OUT_OF_MEMORY);
    }
    uint64_t needed = buffer->length + n + 1;
    if (needed > buffer->capacity) {
        uint64_t capacity = grown_capacity(buffer->capacity, needed);
        buffer->data = static_cast<char*>(heap_resize_or_raise(buffer->data, capacity));
        buffer->capacity = capacity;
    }
    if (n > 0) {
        std::memcpy(buffer->data + buffer->length, bytes, n);
    }
    buffer->length += n;
    buffer->data[buffer->length] = '\0';
}

void text_append_text(TextBuffer* buffer, const char* text) {
    text_append(buffer, text, std::strlen(text));
}

void text_buffer_release(TextBuffer* buffer) {
    heap_free(buffer->data);
    buffer->data = nullptr;
    buffer->length = 0;
    buffer->capacity = 0;
}
