// The name table: 256 buckets chosen by the djb2 hash, chains of arena records, newest first.
#include "memory/names.h"

#include <cstring>

#include "memory/arena.h"
#include "run/interp.h"

// The name's bytes and NUL follow the record directly; the record is allocated as long as it needs.
struct NameRecord {
    NameRecord* next; // next record of the same bucket
};

static char* record_text(NameRecord* record) { return reinterpret_cast<char*>(record + 1); }

// djb2 over the bytes taken as unsigned; only the low 8 bits choose the bucket.
static uint8_t name_bucket(const char* text, int32_t n) {
    uint8_t h = 5381 & 0xFF;
    for (int32_t i = 0; i < n; i++) {
        h = static_cast<uint8_t>(h * 33 + static_cast<unsigned char>(text[i]));
    }
    return h;
}

Name intern_name(const char* text, int32_t n) {
    NameRecord** head = &InterpState.names.buckets[name_bucket(text, n)];
    for (NameRecord* record = *head; record != nullptr; record = record->next) {
        char* stored = record_text(record);
        if (std::strlen(stored) == static_cast<size_t>(n) &&
            std::memcmp(stored, text, static_cast<size_t>(n)) == 0) {
            return stored;
        }
    }
    uint64_t size = round_up_8(sizeof(NameRecord*) + static_cast<uint64_t>(n) + 8);
    NameRecord* record = static_cast<NameRecord*>(arena_alloc(size));
    std::memcpy(record_text(record), text, static_cast<size_t>(n));
    record->next = *head;
    *head = record;
    return record_text(record);
}
