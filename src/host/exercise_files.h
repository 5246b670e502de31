// The files and folders the exercise checker works with: reading an exercise, finding the
// learners' programs in a folder handed in by a class, and a folder of its own for a model
// solution. Paths are UTF-8 texts on every system (on Windows they are turned into UTF-16 names
// for opening), as run_program takes them.
#pragma once

#include <string>
#include <vector>

#include "exercise/exercise.h"

// What a path names.
enum PathKind { PATH_MISSING, PATH_FILE, PATH_FOLDER };

// One learner's program in a class folder.
struct Learner {
    std::string name;    // the program's name without .nuv, or the learner's folder name
    std::string program; // path of the app to run; empty when the learner's folder holds none
};

PathKind path_kind(const std::string& path);

// Reads the whole file at path into text. Returns false when it cannot be read.
bool read_text_file(const std::string& path, std::string* text);

// The learners of a class folder, sorted by name: each NAME.nuv in it is the app of learner
// NAME, and each folder in it is a learner's, whose app is the file named app, or its only .nuv
// file when it has no file of that name. Names starting with "." are passed over.
std::vector<Learner> find_learners(const std::string& folder, const std::string& app);

// A new empty folder for a model solution, in the system's folder for temporary files. Returns
// its path, or an empty text when none could be made.
std::string make_work_folder();

// Writes the files into folder. Returns false when one cannot be written.
bool write_exercise_files(const std::string& folder, const std::vector<ExerciseFile>& files);

// Removes folder and everything in it; a failure is passed over.
void remove_work_folder(const std::string& folder);

// The path of name inside folder.
std::string path_in(const std::string& folder, const std::string& name);
