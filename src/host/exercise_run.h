// Running one program for the exercise checker: in this process through the embedding interface,
// on the console host's run thread, with a watchdog that asks the run to stop when its time is
// up. The output is compared with the expected lines as it comes, and a program whose output has
// gone wrong is stopped at once, since nothing it prints later changes the verdict.
#pragma once

#include <string>
#include <vector>

#include "exercise/compare.h"

// Runs the app file at path (UTF-8) and compares what it prints with expected, each line as the
// console edition would write it: a printed text that holds line breaks is several lines, the
// error line starts with the edition's error prefix, and a clear-screen request writes nothing.
// A program still running after seconds is stopped and, if its output was right so far, is
// CHECK_TIMED_OUT. Only one program runs at a time in the process.
CheckResult run_and_compare(const std::string& path, const std::vector<std::string>& expected,
                            double seconds);
