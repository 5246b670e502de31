// Running a command with standard input closed, collecting its standard output and error, under
// a timeout.
#pragma once

#include <string>
#include <vector>

struct Outcome {
    std::string out; // standard output
    std::string err; // standard error
    int status = -1; // exit status, or -1 when killed
    bool timed_out = false;
};

// Runs argv in directory dir (or here, when dir is empty), killing it after timeout seconds.
Outcome run_command(const std::vector<std::string>& argv, const std::string& dir, double timeout);

// The text split into lines without their line ends; a last line without one is marked so.
std::vector<std::string> split_lines(const std::string& text);

// The whole file at path; *ok says whether it could be read.
std::string read_file(const std::string& path, bool* ok);
