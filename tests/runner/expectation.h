// What a test expects in each edition: the expectation comments of its program, or the files
// NAME.out and NAME.out-ko beside it, with the Korean error line derived from the English one
// where it is not written out. See tests/README.md.
#pragma once

#include "catalogue.h"
#include "format.h"

#include <string>
#include <vector>

struct Expectation {
    std::vector<std::string> lines; // expected output lines, the error line included
    bool found = false;             // any expectation at all
    int error_index = -1;           // the index in lines of the error line, or -1 for none
    std::string error_text;         // the error line without the edition's error prefix
    int nothing = 0;                // how many times the program says it expects no output
};

// The expectation comments of one kind ("expect" or "expect-ko") in a program's text; error
// lines start with error_prefix.
Expectation comment_expectation(const std::string& source, const std::string& kind,
                                const std::string& error_prefix);

// What a test's files say: the English expectation, and the lines written out for the Korean
// edition (not found when there are none).
struct Written {
    Expectation english;
    Expectation korean;
};

// The Korean lines are read only when ko is given.
Written written_expectations(const TestSource& source, const Catalogue& en, const Catalogue* ko);

// The lines expected in edition ("en" or "ko"); ko is needed for the Korean edition. False, with
// *problem, when they cannot be told.
bool expected_output(const Written& written, const std::string& edition, const Catalogue& en,
                     const Catalogue* ko, Expectation* result, std::string* problem);
