// The CTest script that registers the language tests of a folder with ctest: tests/CMakeLists.txt
// has ctest run it whenever it reads the tests, so the tests are always those the files hold.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct CtestScript {
    std::string prefix;                                          // the tests' names start PREFIX/
    std::string root;                                            // names hold paths relative to it
    std::vector<std::pair<std::string, std::string>> properties; // set on every test
    std::vector<std::string> folders;                            // the tests under these
    std::vector<std::string> command;                            // each test runs COMMAND TEST
};

// Reads "--prefix P --root R [--property NAME VALUE]... FOLDER... -- COMMAND..."; false when
// something is missing.
bool parse_ctest_script(const std::vector<std::string>& words, CtestScript* script);

// Writes the script to standard output; false, after saying why, when the tests cannot be
// listed.
bool write_ctest_script(const CtestScript& script);
