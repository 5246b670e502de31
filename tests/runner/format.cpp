// The test format: listing the tests of a folder, the rows of a table, a test's program.
#include "format.h"

#include "expectation.h"
#include "process.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Walks a folder tree into a flat list of tests, and turns one listed test back into the program
// text to run. list_tests starts the walk; list_folder sorts each folder and passes its entries to
// list_entry, which appends a test, expands a table or calls list_folder again for a subfolder.
// Listing and read_test both take rows from table_rows, so a malformed table is refused the same
// way in both. The first failure ends the walk with *problem set, and tests appended before it
// stay in the caller's vector.
const std::string table_suffix = ".table";
const std::string program_suffix = ".nuv";

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The allowed characters leave out the colon, which is why parse_test_id can split TABLE:ROW at
// the last one.
bool is_row_name(const std::string& name) {
    return !name.empty() && name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                   "abcdefghijklmnopqrstuvwxyz"
                                                   "0123456789_") == std::string::npos;
}

// Starts a row at a line "case NAME: LINE", "case NAME:" or "file NAME:"; false when the line
// names no row well.
bool start_row(const std::string& line, TableRow* row) {
    size_t colon = line.find(':');
    // Both keywords are five characters long with their blank, so "case add: print 1" has its
    // colon at 8 and gives substr(5, 3), "add". Without a colon the length is 0, and the empty
    // name is refused below.
    row->name = line.substr(5, colon == std::string::npos ? 0 : colon - 5);
    if (!is_row_name(row->name)) {
        return false;
    }
    // The caller reuses one TableRow for the whole table, so the previous row's program has to go.
    row->program.clear();
    if (line.rfind("case ", 0) == 0) {
        // A case is wrapped in an app header and its first line indented: "case add: print 1"
        // becomes "app t:" and "    print 1". Lines below it are added unchanged by end_row, so
        // they carry their own indentation. A file row starts empty and consists of the lines
        // below it.
        row->program = "app t:\n";
        size_t first = line.find_first_not_of(' ', colon + 1);
        if (first != std::string::npos) {
            row->program += "    " + line.substr(first) + "\n";
        }
    }
    return true;
}

// Leaves out the blank lines that end a row.
void trim_row(std::vector<std::string>* lines) {
    // Counting \r as blank also drops empty lines that end in CR LF. Blank lines inside a row
    // stay.
    while (!lines->empty() && lines->back().find_first_not_of(" \t\r") == std::string::npos) {
        lines->pop_back();
    }
}

// Closes the row being read: its lines join its program.
void end_row(TableRow* row, std::vector<std::string>* lines, std::vector<TableRow>* rows) {
    trim_row(lines);
    for (const std::string& line : *lines) {
        row->program += line + "\n";
    }
    // Emptied here so that the next row does not begin with this row's lines.
    lines->clear();
    rows->push_back(*row);
}

bool has_expectations(const std::string& path) {
    bool ok = false;
    std::string text = read_file(path, &ok);
    // Only found is used, so no error prefix is needed to recognise error lines.
    return comment_expectation(text, "expect", "").found ||
           comment_expectation(text, "expect-ko", "").found;
}

std::vector<fs::directory_entry> sorted_entries(const fs::path& folder) {
    // A directory iterator gives entries in no specified order; sorting keeps the listing the same
    // from run to run.
    std::vector<fs::directory_entry> entries(fs::directory_iterator(folder), {});
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Checks that nothing in the folder of a program with fixtures (below it too) is a test.
bool check_fixtures(const fs::path& folder, const fs::path& program, std::string* problem) {
    // list_entry does not descend into a folder with fixtures, so a test placed there would be
    // skipped silently. This search turns that into an error.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::string path = entry.path().string();
        bool nuv = ends_with(path, program_suffix) && entry.path() != program;
        // Cutting the four characters of ".nuv" turns "a/b.nuv" into "a/b.out". A folder named
        // NAME.nuv can match this half of the test; the expectation comments are looked for in
        // regular files alone.
        if (nuv && (fs::exists(path.substr(0, path.size() - 4) + ".out") ||
                    (entry.is_regular_file() && has_expectations(path)))) {
            *problem = path + " has expectations, but it is a fixture of " + program.string() +
                       ": a test with fixtures of its own needs a folder of its own";
            return false;
        }
        if (ends_with(path, table_suffix)) {
            *problem = path + " lies among the fixtures of " + program.string() +
                       ", where no table is run";
            return false;
        }
    }
    return true;
}

bool list_table(const std::string& table, std::vector<TestId>* tests, std::string* problem) {
    bool ok = false;
    std::string text = read_file(table, &ok);
    // Rows are gathered here first, so a table that fails to parse adds no tests at all.
    std::vector<TableRow> rows;
    if (!ok || !table_rows(text, &rows, problem)) {
        *problem = table + ": " + (ok ? *problem : "cannot be read");
        return false;
    }
    for (const TableRow& row : rows) {
        tests->push_back({table, row.name});
    }
    return true;
}

// Declared ahead because list_entry and list_folder call each other.
bool list_folder(const fs::path& folder, std::vector<TestId>* tests, std::string* problem);

// One entry of a folder: a test, a table's rows, a folder with tests, or nothing of the kind.
bool list_entry(const fs::directory_entry& entry, std::vector<TestId>* tests,
                std::string* problem) {
    std::string path = entry.path().string();
    std::string name = entry.path().filename().string();
    if (entry.is_directory()) {
        // For a folder "imports" this is "imports/imports.nuv"; if that file exists, the folder
        // yields this one test and its other files are fixtures.
        fs::path own_program = entry.path() / (name + program_suffix);
        if (ends_with(name, program_suffix)) {
            if (!fs::exists(path.substr(0, path.size() - 4) + ".out")) {
                *problem = path + " is a folder named like a program without NAME.out beside it";
                return false;
            }
            tests->push_back({path, ""});
        } else if (fs::is_regular_file(own_program)) {
            tests->push_back({own_program.string(), ""});
            return check_fixtures(entry.path(), own_program, problem);
        } else {
            return list_folder(entry.path(), tests, problem);
        }
    } else if (ends_with(name, program_suffix)) {
        tests->push_back({path, ""});
    } else if (ends_with(name, table_suffix)) {
        return list_table(path, tests, problem);
    }
    // Files with other endings, such as the .out files, are passed over without an error.
    return true;
}

bool list_folder(const fs::path& folder, std::vector<TestId>* tests, std::string* problem) {
    for (const fs::directory_entry& entry : sorted_entries(folder)) {
        if (!list_entry(entry, tests, problem)) {
            return false;
        }
    }
    return true;
}

} // namespace

TestId parse_test_id(const std::string& text) {
    size_t colon = text.rfind(':');
    // The part before the colon must end in ".table": "t/math.table:add" splits into
    // "t/math.table" and "add", while any other path with a colon in it stays whole.
    if (colon != std::string::npos && ends_with(text.substr(0, colon), table_suffix)) {
        return {text.substr(0, colon), text.substr(colon + 1)};
    }
    return {text, ""};
}

std::string test_id_text(const TestId& id) {
    return id.row.empty() ? id.path : id.path + ":" + id.row;
}

// A row starts at a line "case NAME..." or "file NAME..." at the left margin and runs to the
// next such line; the lines before the first row describe the table.
bool table_rows(const std::string& text, std::vector<TableRow>* rows, std::string* problem) {
    // split_lines marks a last line that has no line end, and that mark would become part of the
    // last row's program; adding the newline avoids it.
    std::vector<std::string> lines =
        split_lines(text.empty() || text.back() == '\n' ? text : text + "\n");
    std::set<std::string> names;
    TableRow row;
    std::vector<std::string> row_lines;
    bool inside = false;
    for (size_t number = 1; number <= lines.size(); number++) {
        const std::string& line = lines[number - 1];
        if (line.rfind("case ", 0) != 0 && line.rfind("file ", 0) != 0) {
            if (inside) {
                row_lines.push_back(line);
            }
            continue;
        }
        // The finished row must be stored before start_row overwrites the shared row.
        if (inside) {
            end_row(&row, &row_lines, rows);
        }
        // The name is inserted only if the line is well formed. start_row sets row.name before
        // checking it, so the message below can test the name again to tell a duplicate from a
        // malformed line.
        if (!start_row(line, &row) || !names.insert(row.name).second) {
            *problem = "line " + std::to_string(number) +
                       (is_row_name(row.name) ? ": a second row named " + row.name
                                              : ": a row's name is letters, digits and _, "
                                                "followed by a colon");
            return false;
        }
        inside = true;
    }
    // No further row line follows the last row, so it is closed here; a table without rows gives
    // an empty list and still succeeds.
    if (inside) {
        end_row(&row, &row_lines, rows);
    }
    return true;
}

TestSource read_test(const TestId& id) {
    TestSource source;
    bool ok = false;
    std::string text = read_file(id.path, &ok);
    if (id.row.empty()) {
        source.text = text;
        source.stem = id.path.substr(0, id.path.size() - program_suffix.size());
        return source;
    }
    std::vector<TableRow> rows;
    if (!ok) {
        source.problem = "cannot read the table";
    } else if (table_rows(text, &rows, &source.problem)) {
        // The whole table has been parsed by now, so a bad line anywhere in it fails each of its
        // rows, not just the one asked for.
        auto row = std::find_if(rows.begin(), rows.end(),
                                [&](const TableRow& r) { return r.name == id.row; });
        if (row == rows.end()) {
            source.problem = "no row named " + id.row;
        } else {
            source.text = row->program;
        }
    }
    return source;
}

bool list_tests(const std::string& folder, std::vector<TestId>* tests, std::string* problem) {
    // Iterating over a missing folder would throw; this check reports it through *problem instead.
    if (!fs::is_directory(folder)) {
        *problem = folder + " is not a folder";
        return false;
    }
    return list_folder(folder, tests, problem);
}
