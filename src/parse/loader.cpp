// The unit loader: reads one source file, checks its name and header line, has the statement
// parser build its body, and checks what the parser cannot see line by line. It is called for
// the app before the run and for modules in the middle of a load statement, so it leaves the
// current position and parser context as it found them.
#include "parse/loader.h"

#include <cstdint>
#include <cstring>

#include "base/state.h"
#include "base/trap.h"
#include "front/chars.h"
#include "front/keywords.h"
#include "front/source.h"
#include "front/tokenizer.h"
#include "memory/arena.h"
#include "memory/names.h"
#include "parse/records.h"
#include "parse/stmt_parser.h"
#include "parse/unit_names.h"

// The stem must be a name of the language that starts with a letter: a letter, then letters,
// digits and '_'.
static bool is_valid_stem(const char* stem, uint64_t length) {
    if (length == 0 || !is_ascii_letter(stem[0])) {
        return false;
    }
    for (uint64_t i = 1; i < length; i++) {
        if (!is_name_byte(stem[i])) {
            return false;
        }
    }
    return true;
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

// In init order and parameter order, the first parameter named like any init of the unit is
// reported at the header line of the init that has it.
static void check_parameters(const Unit* unit) {
    for (const InitDef* init = unit->inits; init != nullptr; init = init->next) {
        for (int32_t i = 0; i < init->param_count; i++) {
            const UnitName* entry = find_unit_name(unit, init->params[i]);
            if (entry != nullptr && entry->init != nullptr) {
                InterpState.cur_line = init->line;
                raise_error(MSG_PARAMETER_CLASHES_INIT, init->params[i]);
            }
        }
    }
}

Unit* load_unit(const char* path, int32_t is_app) {
    SavedPosition saved = save_position();
    Unit* saved_unit = InterpState.parsing_unit;
    InitDef* saved_init = InterpState.parsing_init;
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

    restore_position(saved);
    InterpState.parsing_unit = saved_unit;
    InterpState.parsing_init = saved_init;
    return unit;
}

// The stem of a load name: its file part (what follows the last '/', '\\' or ':', the
// same part from which the loader takes the module's name) without ".nuv". Raises "load needs a
// .nuv file name" when the whole name does not end in ".nuv" or its file part is ".nuv" alone.
Name load_name_stem(const char* file) {
    constexpr size_t NUV_ENDING_LENGTH = 4;
    size_t length = std::strlen(file);
    const char* part = display_name_of(file);
    if (length - static_cast<size_t>(part - file) <= NUV_ENDING_LENGTH ||
        std::memcmp(file + length - NUV_ENDING_LENGTH, ".nuv", NUV_ENDING_LENGTH) != 0) {
        raise_error(MSG_LOAD_NEEDS_NUV_FILE);
    }
    return intern_name(part, static_cast<int32_t>(stem_length(part)));
}
