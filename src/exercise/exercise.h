// The exercise format: one text that holds an exercise in every language it is written in (its
// title and task, the files a learner starts from, a model solution and the exact output
// expected), read into records, and the view of it in one language. exercises/README.md describes
// the format for the teachers who write it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exercise/exercise_texts.h"

// A text of the exercise in one language, or in all of them.
struct ExercisePart {
    std::string language; // "en", "ko", ...; empty when it is for every language
    std::string text;     // the lines, each ended by "\n" (a title: one line without "\n")
};

// One file of a program: a start file or a file of the model solution.
struct ExerciseFile {
    std::string language; // empty when it is for every language, else the language it replaces
                          // the common file of the same name for
    std::string name;     // NAME.nuv, a plain file name
    std::string text;     // the file's lines, each ended by "\n"
};

// An exercise as written, every language together.
struct Exercise {
    std::vector<ExercisePart> titles;    // one per language, in the order written
    std::vector<ExercisePart> tasks;     // one per language
    std::vector<ExerciseFile> starts;    // the files a learner starts from
    std::vector<ExerciseFile> solutions; // the model solution's files
    std::vector<ExercisePart> expected;  // the expected output: common, or one per language
    std::string app;                     // the app file: the first file named, start or solution
};

// The exercise in one language: each part in that language where it is written in it, and the
// common one otherwise.
struct ExerciseView {
    std::string language;                // the language chosen
    std::string title;                   // one line
    std::string task;                    // lines ended by "\n"
    std::vector<ExerciseFile> starts;    // start files, in the order first written
    std::vector<ExerciseFile> solutions; // model solution files; empty when there is none
    std::vector<std::string> expected;   // the expected output, one entry per line
};

// Why an exercise text was refused, and where.
struct ExerciseFault {
    ExerciseTextId id;  // one of the EXT_ fault texts
    int32_t line;       // 1-based line of the text, 0 for a fault of the whole exercise
    std::string detail; // the text's first %s argument (a language or a file name), or empty
    std::string other;  // its second %s argument, or empty
};

// Reads an exercise from text (UTF-8; a byte-order mark and CR LF line ends are accepted).
// Returns true and fills exercise, or returns false and fills fault with the first fault found:
// a line that fits no section, a section written twice, or a language that lacks its task or
// expected output.
bool exercise_parse(const std::string& text, Exercise* exercise, ExerciseFault* fault);

// The languages the exercise has titles in, in the order written; never empty for a parsed one.
std::vector<std::string> exercise_languages(const Exercise& exercise);

// The language to show: preferred when the exercise is written in it, else English when it is,
// else the first language written.
std::string exercise_choose_language(const Exercise& exercise, const std::string& preferred);

// The exercise in language, which must be one of exercise_languages.
ExerciseView exercise_view(const Exercise& exercise, const std::string& language);

// The text split into lines, without their line ends; no entry for a final line end.
std::vector<std::string> exercise_split_lines(const std::string& text);
