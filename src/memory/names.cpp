// The name table: 256 buckets chosen by the djb2 hash, chains of arena records, newest first.
#include "memory/names.h"

#include <cstring>

#include "memory/arena.h"
#include "run/state.h"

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
        if (record->length == n &&
            std::memcmp(record_text(record), text, static_cast<size_t>(n)) == 0) {
            return record_text(record);
        }
    }
    uint64_t size = round_up_8(sizeof(NameRecord) + static_cast<uint64_t>(n) + 1);
    NameRecord* record = static_cast<NameRecord*>(arena_alloc(size));
    std::memcpy(record_text(record), text, static_cast<size_t>(n));
    record->length = n;
    record->next = *head;
    *head = record;
    return record_text(record);
}

void intern_tagged_names(const char* const* texts, int32_t count, bool is_keyword, Name* names) {
    for (int32_t i = 0; i < count; i++) {
        Name name = intern_name(texts[i], static_cast<int32_t>(std::strlen(texts[i])));
        NameRecord* record = const_cast<NameRecord*>(name_record(name));
        if (is_keyword) {
            record->keyword_tag = static_cast<int16_t>(i + 1);
        } else {
            record->builtin_tag = static_cast<int16_t>(i + 1);
        }
        names[i] = name;
    }
}
