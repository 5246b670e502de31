// The name table: every name of a run (keywords, built-in names, identifiers, file stems) is
// interned once, so a Name is one address for the whole run. All names are unified here: two
// Names are the same name exactly when they are the same pointer, and code compares them with ==,
// never with strcmp. A Name is also a plain NUL-terminated text, usable in messages.
#pragma once

#include <cstdint>

using Name = const char*;

constexpr int32_t NAME_BUCKET_COUNT = 256;

struct NameRecord; // arena record: link to the next record of its bucket, then the bytes

struct NameTable {
    NameRecord* buckets[NAME_BUCKET_COUNT]; // chain heads, newest first
};

// Returns the Name of the n bytes at text (not necessarily NUL-terminated), adding it to the
// run's table the first time. Raises "out of memory".
Name intern_name(const char* text, int32_t n);
