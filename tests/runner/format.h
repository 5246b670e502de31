// The test format: which files under a folder are tests, the rows of a table, and the program
// that a test runs. See tests/README.md.
#pragma once

#include <string>
#include <vector>

// One test: a program, or one row of a table.
struct TestId {
    std::string path; // the program (a .nuv file, or a folder NAME.nuv) or the table
    std::string row;  // the row's name, or empty for a program
};

// A test named as on the command line and in listings: "PATH", or "TABLE:ROW" for a row.
TestId parse_test_id(const std::string& text);
std::string test_id_text(const TestId& id);

// A row of a table, and the program t.nuv made of it.
struct TableRow {
    std::string name;
    std::string program;
};

// The rows of a table's text, in order; false, with *problem, when a row line is malformed or
// a name is used twice.
bool table_rows(const std::string& text, std::vector<TableRow>* rows, std::string* problem);

// What a test runs.
struct TestSource {
    std::string text; // the program's text (for a row, the text of t.nuv)
    std::string stem; // a program's path without ".nuv", where NAME.out may stand; empty for a row
    std::string problem; // why the test cannot be read, or empty
};

TestSource read_test(const TestId& id);

// Appends every test under folder to *tests, in name order: each .nuv file (a program with its
// expectation comments), each folder NAME.nuv with NAME.out beside it, each folder NAME that
// holds NAME.nuv (that program; the folder's other files are its fixtures) and each row of each
// .table file. False, with *problem, when the files do not form tests.
bool list_tests(const std::string& folder, std::vector<TestId>* tests, std::string* problem);
