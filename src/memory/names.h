// The name table: every name of a run (keywords, built-in names, identifiers, file stems) is
// interned once, so a Name is one address for the whole run. All names are unified here: two
// Names are the same name exactly when they are the same pointer, and code compares them with ==,
// never with strcmp. A Name is also a plain NUL-terminated text, usable in messages. Each name
// carries its length and two tags, set when the run interns its fixed names, that say which
// keyword or built-in function it is, so recognising one is a single field read.
#pragma once

#include <cstdint>

using Name = const char*;

constexpr int32_t NAME_BUCKET_COUNT = 256;

struct NameRecord; // arena record: link, length and tags, then the bytes and a NUL

struct NameTable {
    NameRecord* buckets[NAME_BUCKET_COUNT]; // chain heads, newest first
};

// Returns the Name of the n bytes at text (not necessarily NUL-terminated), adding it to the
// run's table the first time. Raises "out of memory".
Name intern_name(const char* text, int32_t n);

// Length of the name in bytes.
int32_t name_length(Name name);

// The keyword index the name was tagged with, or -1 when it is no keyword.
int32_t name_keyword(Name name);

// The built-in function index the name was tagged with, or -1 when it names no built-in.
int32_t name_builtin(Name name);

// Interns the texts, in order, and tags each with its index as a keyword (is_keyword) or as a
// built-in function name, writing the Names to names.
void intern_tagged_names(const char* const* texts, int32_t count, bool is_keyword, Name* names);
