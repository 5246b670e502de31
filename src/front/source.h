// The source reader: reads one source file into the arena as UTF-8 (converting it from the
// edition's legacy encoding when it is not valid UTF-8) and cuts it in place into the line table,
// without comments, trailing blanks or blank lines, with each line's indentation level.
#pragma once

#include <cstdint>

// One entry of the line table.
struct SourceLine {
    int32_t level;    // leading spaces divided by 4
    const char* text; // the line without indentation, comment and trailing blanks; never empty
    int32_t line;     // 1-based physical line number
};

// Returns the position in path just after its last '/', '\\' or ':', or path itself when it has
// none: the file name without its directory. A suffix of path, not a copy.
const char* display_name_of(const char* path);

// Length of the stem of a file name without directory: the name up to, not including, its last
// '.', or the whole name when it has none.
uint64_t stem_length(const char* display_name);

// Reads the file at path and returns its text as NUL-terminated UTF-8 in the arena (after the
// byte-order mark, up to the first NUL byte). A character device such as /dev/null reads as an
// empty text. Returns null when the path names nothing a program can be read from (no file, a
// directory, a FIFO), having allocated nothing unless the file changed between being measured
// and being read; never waits for a FIFO's writer. Raises "out of memory".
char* read_source(const char* path);

// Fills InterpState.lines, line_count and line_pos from text, which it cuts up in place. Sets
// InterpState.cur_line to each physical line while working on it, so its errors ("tabs are not
// allowed in indentation", "indentation must be a multiple of 4 spaces") name that line.
void build_line_table(char* text);
