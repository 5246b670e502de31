// The unit loader: reads one source file, checks its name and header line, has the statement
// parser build its body, and checks what the parser cannot see line by line. It is called for
// the app before the run and for modules in the middle of a load statement, so it leaves the
// current position and parser context as it found them.
#include "front/loader.h"

#include <cstdint>
#include <cstring>

#include "front/source.h"
#include "front/tokenizer.h"
#include "memory/arena.h"
#include "memory/names.h"
#include "parse/records.h"
#include "parse/stmt_parser.h"
#include "run/interp.h"

namespace {

// The fields of InterpState that a load must give back as it found them.
struct LoaderSaved {
    const char* cur_file;  // file of the caller's position
    int32_t cur_line;      // line of the caller's position
    Unit* parsing_unit;    // unit the caller was parsing, if any
    InitDef* parsing_init; // init the caller was parsing, if any
};

// An open-addressed set of Names, keyed by address, in the arena.
struct NameSet {
    Name* slots;   // null marks a free slot
    uint64_t mask; // slot count minus 1; the count is a power of two
};

} // namespace

static bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

static bool is_stem_byte(char c) {
    return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_';
}

// The stem must be a name of the language: a letter, then letters, digits and '_'.
static bool is_valid_stem(const char* stem, uint64_t length) {
    if (length == 0 || !is_ascii_letter(stem[0])) {
        return false;
    }
    for (uint64_t i = 1; i < length; i++) {
        if (!is_stem_byte(stem[i])) {
            return false;
        }
    }
    return true;
}

// Length of the display name up to its last '.', or the whole of it when it has none.
static uint64_t stem_length(const char* display_name) {
    const char* dot = strrchr(display_name, '.');
    return dot != nullptr ? static_cast<uint64_t>(dot - display_name) : strlen(display_name);
}

// Reads the file. One that cannot be opened is reported for the app at its display name without
// a line, for a module at the position of the load statement that asked for it.
static char* read_unit_text(const char* path, const char* display_name, int32_t is_app) {
    char* text = read_source(path);
    if (text == nullptr) {
        if (is_app) {
            InterpState.cur_file = display_name;
            InterpState.cur_line = 0;
            raise_error(MSG_CANNOT_OPEN_FILE);
        }
        raise_error(MSG_FILE_NOT_FOUND, display_name);
    }
    return text;
}

// Checks that the stem is a name of the language and not a keyword, and creates the Unit.
static Unit* new_unit(const char* path, const char* display_name, int32_t is_app) {
    uint64_t length = stem_length(display_name);
    if (!is_valid_stem(display_name, length)) {
        raise_error(MSG_BAD_FILE_NAME);
    }
    Unit* unit = arena_new<Unit>();
    unit->name = intern_name(display_name, static_cast<int32_t>(length));
    unit->display_name = display_name;
    unit->dir_prefix = arena_copy(path, static_cast<uint64_t>(display_name_of(path) - path));
    unit->is_app = is_app;
    if (is_keyword(unit->name)) {
        raise_error(MSG_BAD_FILE_NAME);
    }
    return unit;
}

// True when the tokens of the current line are exactly KIND NAME ":" and the end.
static bool is_header(Name kind, Name name) {
    const Token* t = InterpState.tokens;
    return InterpState.token_count == 4 && t[0].kind == TOK_NAME && t[0].text == kind &&
           t[1].kind == TOK_NAME && t[1].text == name && t[2].kind == TOK_SYMBOL &&
           t[2].symbol == ':' && t[3].kind == TOK_END;
}

// The first entry must be the unindented header "KIND NAME:". An empty table or an indented
// first entry is reported at line 1, a wrong header at its own line.
static void check_header(const Unit* unit, Name kind) {
    InterpState.cur_line = 1;
    if (InterpState.line_count == 0 || InterpState.lines[0].level != 0) {
        raise_error(MSG_BAD_HEADER, kind, unit->name);
    }
    InterpState.cur_line = InterpState.lines[0].line;
    tokenize_line(InterpState.lines[0].text);
    if (!is_header(kind, unit->name)) {
        raise_error(MSG_BAD_HEADER, kind, unit->name);
    }
}

// Where the probe for name starts: a multiplicative hash of its address.
static uint64_t name_slot(const NameSet* set, Name name) {
    uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name)) * 0x9E3779B97F4A7C15ull;
    return (h >> 32) & set->mask;
}

static bool name_set_has(const NameSet* set, Name name) {
    for (uint64_t i = name_slot(set, name);; i = (i + 1) & set->mask) {
        if (set->slots[i] == name) {
            return true;
        }
        if (set->slots[i] == nullptr) {
            return false;
        }
    }
}

// Adds name to the set unless it is there already.
static void name_set_add(NameSet* set, Name name) {
    uint64_t i = name_slot(set, name);
    while (set->slots[i] != nullptr && set->slots[i] != name) {
        i = (i + 1) & set->mask;
    }
    set->slots[i] = name;
}

// The names of the unit's inits, so that each parameter is tested against all of them at once
// (at most half of the slots are used, so every probe ends at a free slot).
static NameSet init_name_set(const Unit* unit) {
    uint64_t count = 0;
    for (const InitDef* init = unit->inits; init != nullptr; init = init->next) {
        count++;
    }
    uint64_t slots = 8;
    while (slots < 2 * count) {
        slots *= 2;
    }
    NameSet set = {arena_new_array<Name>(slots), slots - 1};
    for (const InitDef* init = unit->inits; init != nullptr; init = init->next) {
        name_set_add(&set, init->name);
    }
    return set;
}

// In init order and parameter order, the first parameter named like any init of the unit is
// reported at the header line of the init that has it.
static void check_parameters(const Unit* unit) {
    if (unit->inits == nullptr) {
        return;
    }
    NameSet names = init_name_set(unit);
    for (const InitDef* init = unit->inits; init != nullptr; init = init->next) {
        for (int32_t i = 0; i < init->param_count; i++) {
            if (name_set_has(&names, init->params[i])) {
                InterpState.cur_line = init->line;
                raise_error(MSG_PARAMETER_CLASHES_INIT, init->params[i]);
            }
        }
    }
}

Unit* load_unit(const char* path, int32_t is_app) {
    LoaderSaved saved = {InterpState.cur_file, InterpState.cur_line, InterpState.parsing_unit,
                         InterpState.parsing_init};
    const char* display_name = display_name_of(path);
    Name kind = keyword_name(is_app ? KW_APP : KW_MODULE);
    char* text = read_unit_text(path, display_name, is_app);
    display_name = arena_copy(display_name, strlen(display_name));
    InterpState.cur_file = display_name;
    InterpState.cur_line = 0;
    Unit* unit = new_unit(path, display_name, is_app);

    build_line_table(text);
    check_header(unit, kind);
    InterpState.parsing_unit = unit;
    InterpState.parsing_init = nullptr;
    InterpState.line_pos = 1;
    unit->body = parse_block(1);
    if (InterpState.line_pos < InterpState.line_count) {
        InterpState.cur_line = InterpState.lines[InterpState.line_pos].line;
        raise_error(MSG_NOTHING_OUTSIDE, kind);
    }
    check_parameters(unit);

    InterpState.cur_file = saved.cur_file;
    InterpState.cur_line = saved.cur_line;
    InterpState.parsing_unit = saved.parsing_unit;
    InterpState.parsing_init = saved.parsing_init;
    return unit;
}
