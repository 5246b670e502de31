// The text buffer: a growable heap byte buffer, always NUL-terminated once anything was appended.
// Its user empties it by setting length to 0; the block stays for reuse and is freed only by the
// run driver's cleanup.
#pragma once

#include <cstdint>

struct TextBuffer {
    char* data;        // heap block, or null before the first append
    uint64_t length;   // bytes held, not counting the NUL
    uint64_t capacity; // size of the block, 0 while data is null
};

// Appends n bytes (n may be 0, which still gives the buffer a block and a NUL). Grows by doubling
// from 256 bytes. Raises "out of memory" when the block cannot grow or would hold more than the
// longest text (MAX_TEXT_BYTES); the contents are kept then.
void text_append(TextBuffer* buffer, const char* bytes, uint64_t n);

// Appends a NUL-terminated text.
void text_append_text(TextBuffer* buffer, const char* text);

// Frees the block and empties the record.
void text_buffer_release(TextBuffer* buffer);
