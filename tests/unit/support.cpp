// Scratch programs and recorded runs for the unit tests.
#include "support.h"

#include "front/tokenizer.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// The path is built and the folder created on the first call only; the process id in the name
// keeps test processes running at once apart.
static std::string scratch_folder() {
    static std::string folder;
    if (folder.empty()) {
        folder = (std::filesystem::temp_directory_path() / ("nuv-unit-" + std::to_string(getpid())))
                     .string();
        std::filesystem::create_directories(folder);
    }
    return folder;
}

std::string write_program(const std::string& name, const std::string& text) {
    std::string path = scratch_folder() + "/" + name;
    // Binary mode writes "\n" untranslated, and an existing file of that name is replaced.
    std::ofstream out(path, std::ios::binary);
    out << text;
    return path;
}

void record_output(const char* text, int32_t kind, void* user) {
    // The text is copied into a std::string, so the record doesn't depend on the callback's
    // pointer afterwards.
    static_cast<std::vector<OutputCall>*>(user)->push_back({text, kind});
}

RunRecord run_recorded(const std::string& path) {
    RunRecord record;
    record.result = run_program(path.c_str(), record_output, &record.calls);
    return record;
}

std::string symbol_text(int32_t symbol) {
    switch (symbol) {
    case OP_EQ:
        return "==";
    case OP_NE:
        return "!=";
    case OP_LE:
        return "<=";
    case OP_GE:
        return ">=";
    default:
        // Other codes are the character itself, so 43 gives "+".
        return std::string(1, static_cast<char>(symbol));
    }
}
