// Helpers shared by the unit tests: writing programs to a scratch folder and running them through
// the embedding interface while recording every output call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nuv.h"

// One output call as the callback received it.
struct OutputCall {
    std::string text; // the text passed
    int32_t kind;     // OUTPUT_LINE, OUTPUT_ERROR or OUTPUT_CLEAR
};

// Everything one run reported.
struct RunRecord {
    std::vector<OutputCall> calls; // in order
    int32_t result = -1;           // run_program's result
};

// The source text of a symbol code: its byte, or "==", "!=", "<=", ">=".
std::string symbol_text(int32_t symbol);

// Writes text to NAME in a scratch folder of this test process and returns the file's path.
std::string write_program(const std::string& name, const std::string& text);

// Runs the program at path and records its output calls.
RunRecord run_recorded(const std::string& path);

// The callback that run_recorded passes; user is a std::vector<OutputCall>*.
void record_output(const char* text, int32_t kind, void* user);
