// The name table: buckets chosen by the djb2 hash, chains of arena records, newest first. A grown
// bucket array leaves the old one to the arena.
#include "memory/names.h"

#include <cstring>

#include "base/state.h"
#include "memory/arena.h"

// The bytes start right where the record ends, the same address from which name_record steps back
// one record, so a record and its text must stay one allocation.
static char* record_text(NameRecord* record) { return reinterpret_cast<char*>(record + 1); }

// djb2 over the bytes taken as unsigned.
static uint32_t name_hash(const char* text, int32_t n) {
    uint32_t h = 5381;
    for (int32_t i = 0; i < n; i++) {
        h = h * 33 + static_cast<unsigned char>(text[i]);
    }
    return h;
}

// Moves every record into a bucket array twice the size (or makes the first one).
static void grow_buckets(NameTable* table) {
    uint32_t count = table->buckets == nullptr ? NAME_FIRST_BUCKETS : (table->mask + 1) * 2;
    NameRecord** buckets = arena_new_array<NameRecord*>(count);
    if (table->buckets != nullptr) {
        for (uint32_t i = 0; i <= table->mask; i++) {
            for (NameRecord* record = table->buckets[i]; record != nullptr;) {
                // Read before the relinking below overwrites it; otherwise the walk would continue
                // in the new chain.
                NameRecord* next = record->next;
                // The count is a power of two, so the mask picks the bucket: hash 511 sits in
                // bucket 255 of 256 and moves to 511 of 512. Records are only relinked, so Names
                // already given out stay valid.
                NameRecord** head = &buckets[record->hash & (count - 1)];
                record->next = *head;
                *head = record;
                record = next;
            }
        }
    }
    table->buckets = buckets;
    table->mask = count - 1;
}

Name intern_name(const char* text, int32_t n) {
    NameTable* table = &InterpState.names;
    // Growing comes before head is taken, which would otherwise point into the old array. With 256
    // names and mask 255, the next call grows the table, even if its name is already known.
    if (table->buckets == nullptr || table->count > table->mask) {
        grow_buckets(table);
    }
    uint32_t hash = name_hash(text, n);
    NameRecord** head = &table->buckets[hash & table->mask];
    for (NameRecord* record = *head; record != nullptr; record = record->next) {
        // Equal lengths keep memcmp within the record's own bytes.
        if (record->hash == hash && record->length == n &&
            std::memcmp(record_text(record), text, static_cast<size_t>(n)) == 0) {
            return record_text(record);
        }
    }
    // The extra byte is the NUL; it and both tags rely on the arena's zero fill.
    uint64_t size = round_up_8(sizeof(NameRecord) + static_cast<uint64_t>(n) + 1);
    NameRecord* record = static_cast<NameRecord*>(arena_alloc(size));
    std::memcpy(record_text(record), text, static_cast<size_t>(n));
    record->hash = hash;
    record->length = n;
    record->next = *head;
    *head = record;
    table->count++;
    return record_text(record);
}

void intern_tagged_names(const char* const* texts, int32_t count, bool is_keyword, Name* names) {
    for (int32_t i = 0; i < count; i++) {
        Name name = intern_name(texts[i], static_cast<int32_t>(std::strlen(texts[i])));
        NameRecord* record = const_cast<NameRecord*>(name_record(name));
        if (is_keyword) {
            // Stored one higher so that 0, the zero-filled state, means untagged; name_keyword
            // subtracts it again.
            record->keyword_tag = static_cast<int16_t>(i + 1);
        } else {
            record->builtin_tag = static_cast<int16_t>(i + 1);
        }
        names[i] = name;
    }
}
