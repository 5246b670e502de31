// The unit loader: reads a source file, checks its name and header line, and parses it whole
// into a new Unit.
#pragma once

#include <cstdint>

#include "parse/records.h"

// Loads the file at path (the app when is_app is 1, else a module) and returns its parsed Unit.
// Raises every error of reading, naming, the header and parsing. Leaves cur_file, cur_line,
// parsing_unit and parsing_init as it found them.
Unit* load_unit(const char* path, int32_t is_app);
