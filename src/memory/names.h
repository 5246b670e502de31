// The name table: every name of a run (keywords, built-in names, identifiers, file stems) is
// interned once, so a Name is one address for the whole run. All names are unified here: two
// Names are the same name exactly when they are the same pointer, and code compares them with ==,
// never with strcmp. A Name is also a plain NUL-terminated text, usable in messages. Each name
// carries its length and two tags, set when the run interns its fixed names, that say which
// keyword or built-in function it is, so recognising one is a single field read.
#pragma once

#include <cstdint>

using Name = const char*;

// First bucket count of the table; it doubles whenever the names outnumber the buckets, so a
// look-up walks a chain of about one record however many names a run has.
constexpr uint32_t NAME_FIRST_BUCKETS = 256;

// The arena record of a name; the name's bytes and a NUL follow it directly, and a Name is the
// address of those bytes.
struct NameRecord {
    NameRecord* next;    // next record of the same bucket
    uint32_t hash;       // djb2 of the bytes, which chooses the bucket
    int32_t length;      // bytes of the name
    int16_t keyword_tag; // keyword index + 1, or 0
    int16_t builtin_tag; // built-in function index + 1, or 0
};

struct NameTable {
    NameRecord** buckets; // arena: chain heads, newest first; null before the first name
    uint32_t mask;        // buckets minus 1; the count is a power of two
    uint32_t count;       // names in the table
};

// Returns the Name of the n bytes at text (not necessarily NUL-terminated), adding it to the
// run's table the first time. Raises "out of memory".
Name intern_name(const char* text, int32_t n);

// The record of a name.
inline const NameRecord* name_record(Name name) {
    return reinterpret_cast<const NameRecord*>(name) - 1;
}

// A hash of the name's address, for tables keyed by Name: since equal names are one address, a
// table compares addresses and never reads the bytes.
inline uint32_t name_address_hash(Name name) {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(h >> 32);
}

// Length of the name in bytes.
inline int32_t name_length(Name name) { return name_record(name)->length; }

// The keyword index the name was tagged with, or -1 when it is no keyword.
inline int32_t name_keyword(Name name) { return name_record(name)->keyword_tag - 1; }

// The built-in function index the name was tagged with, or -1 when it names no built-in.
inline int32_t name_builtin(Name name) { return name_record(name)->builtin_tag - 1; }

// Interns the texts, in order, and tags each with its index as a keyword (is_keyword) or as a
// built-in function name, writing the Names to names.
void intern_tagged_names(const char* const* texts, int32_t count, bool is_keyword, Name* names);
