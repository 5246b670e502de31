// The unit loader: reads a source file, checks its name and header line, and parses it whole
// into a new Unit.
#pragma once

#include <cstdint>

#include "parse/records.h"

// Loads the file at path (the app when is_app is 1, else a module) and returns its parsed Unit.
// Raises every error of reading, naming, the header and parsing. Leaves cur_file, cur_line,
// parsing_unit and parsing_init as it found them.
Unit* load_unit(const char* path, int32_t is_app);

// The interned stem of a name on a load line: its file part (what follows the last '/', '\\' or
// ':', the part from which the loader takes a module's name) without ".nuv". Raises "load needs
// a .nuv file name" when the whole name does not end in ".nuv" or its file part is ".nuv" alone.
Name load_name_stem(const char* file);
