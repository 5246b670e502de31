// Conversion of a source text that is not valid UTF-8 from the edition's legacy encoding.
#pragma once

// Converts the NUL-terminated text from catalogue_legacy_encoding to UTF-8 in the arena, taking at
// most 3 bytes per UTF-16 unit of the input. Returns null, without an error, when the conversion
// cannot be opened or fails on any byte, or gives nothing; the caller then keeps the text as read.
// Raises "out of memory" only for the arena block of the result.
char* convert_legacy_text(const char* text);
