// Reading the exercise format. A line at the left margin starts a section ("title LANG: TEXT",
// "task LANG:", "start [LANG] NAME.nuv:", "solution [LANG] NAME.nuv:", "expected [LANG]:") or is
// a comment ("#"); the lines of a section below it are indented by four spaces, which are taken
// off. Blank lines inside a section belong to it; those that end it do not.
#include "exercise/exercise.h"

#include <cstddef>
#include <iterator>

namespace {

// The kinds of section.
enum SectionKind { SECTION_TITLE, SECTION_TASK, SECTION_START, SECTION_SOLUTION, SECTION_EXPECTED };

// The header line of a section, read.
struct SectionHeader {
    SectionKind kind;     // which section
    std::string language; // empty when it is for every language
    std::string file;     // the file name of a start or solution section
    std::string rest;     // the text after the colon (a title's text)
    int32_t line;         // the header's line in the exercise text
};

// The section being read: its header and the lines taken so far.
struct OpenSection {
    bool open;            // a section with a body is being read
    SectionHeader header; // its header
    std::string body;     // its lines so far, each ended by "\n"
    int32_t blank_lines;  // blank lines seen since the last line of text, not yet added
};

constexpr int32_t BODY_INDENT = 4;

bool is_language(const std::string& word) {
    if (word.size() < 2 || word.size() > 3) {
        return false;
    }
    for (char c : word) {
        if (c < 'a' || c > 'z') {
            return false;
        }
    }
    return true;
}

bool is_name_character(char c, bool first) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '_'));
}

// NAME.nuv with NAME as nuv takes a file name: a letter, then letters, digits and _.
bool is_file_name(const std::string& word) {
    const std::string suffix = ".nuv";
    if (word.size() <= suffix.size() || word.compare(word.size() - 4, 4, suffix) != 0) {
        return false;
    }
    for (size_t i = 0; i + suffix.size() < word.size(); i++) {
        if (!is_name_character(word[i], i == 0)) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> split_words(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        size_t start = text.find_first_not_of(' ', at);
        if (start == std::string::npos) {
            break;
        }
        size_t end = text.find(' ', start);
        end = end == std::string::npos ? text.size() : end;
        words.push_back(text.substr(start, end - start));
        at = end;
    }
    return words;
}

std::string trim_spaces(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
        return "";
    }
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// The words that start sections, in SectionKind order.
const char* const SECTION_WORDS[] = {"title", "task", "start", "solution", "expected"};
static_assert(std::size(SECTION_WORDS) == SECTION_EXPECTED + 1, "a word for each section kind");

bool kind_of(const std::string& word, SectionKind* kind) {
    for (size_t i = 0; i < std::size(SECTION_WORDS); i++) {
        if (word == SECTION_WORDS[i]) {
            *kind = static_cast<SectionKind>(i);
            return true;
        }
    }
    return false;
}

// The words after the kind: [LANG] for title, task and expected (LANG required for the first
// two), [LANG] NAME.nuv for start and solution.
bool read_header_words(const std::vector<std::string>& words, SectionHeader* header,
                       ExerciseFault* fault) {
    bool with_file = header->kind == SECTION_START || header->kind == SECTION_SOLUTION;
    size_t next = 1;
    if (words.size() > next && is_language(words[next]) &&
        (!with_file || words.size() > next + 1)) {
        header->language = words[next++];
    }
    if (with_file && words.size() == next + 1) {
        header->file = words[next++];
        if (!is_file_name(header->file)) {
            *fault = {EXT_BAD_FILE_NAME, header->line, header->file, ""};
            return false;
        }
    }
    bool needs_language = header->kind == SECTION_TITLE || header->kind == SECTION_TASK;
    bool complete = next == words.size() && (!with_file || !header->file.empty()) &&
                    (!needs_language || !header->language.empty());
    if (!complete) {
        *fault = {EXT_UNKNOWN_SECTION, header->line, "", ""};
    }
    return complete;
}

// Reads a line at the left margin that is not a comment.
bool read_header(const std::string& line, int32_t number, SectionHeader* header,
                 ExerciseFault* fault) {
    *header = {SECTION_TITLE, "", "", "", number};
    size_t colon = line.find(':');
    std::vector<std::string> words = split_words(line.substr(0, colon));
    if (colon == std::string::npos || words.empty() || !kind_of(words[0], &header->kind)) {
        *fault = {EXT_UNKNOWN_SECTION, number, "", ""};
        return false;
    }
    header->rest = trim_spaces(line.substr(colon + 1));
    if (!header->rest.empty() && header->kind != SECTION_TITLE) {
        *fault = {EXT_UNKNOWN_SECTION, number, "", ""};
        return false;
    }
    if (header->rest.empty() && header->kind == SECTION_TITLE) {
        *fault = {EXT_EMPTY_SECTION, number, "", ""};
        return false;
    }
    return read_header_words(words, header, fault);
}

bool same_part_twice(const std::vector<ExercisePart>& parts, const std::string& language) {
    for (const ExercisePart& part : parts) {
        if (part.language == language) {
            return true;
        }
    }
    return false;
}

bool same_file_twice(const std::vector<ExerciseFile>& files, const SectionHeader& header) {
    for (const ExerciseFile& file : files) {
        if (file.language == header.language && file.name == header.file) {
            return true;
        }
    }
    return false;
}

bool written_before(const Exercise& exercise, const SectionHeader& header) {
    switch (header.kind) {
    case SECTION_TITLE:
        return same_part_twice(exercise.titles, header.language);
    case SECTION_TASK:
        return same_part_twice(exercise.tasks, header.language);
    case SECTION_START:
        return same_file_twice(exercise.starts, header);
    case SECTION_SOLUTION:
        return same_file_twice(exercise.solutions, header);
    case SECTION_EXPECTED:
        return same_part_twice(exercise.expected, header.language);
    }
    return false;
}

// Stores a finished section in the exercise. An empty task or file is refused; an empty
// expected output stands for a program that prints nothing.
bool store_section(const SectionHeader& header, const std::string& body, Exercise* exercise,
                   ExerciseFault* fault) {
    if (written_before(*exercise, header)) {
        *fault = {EXT_SECTION_TWICE, header.line, "", ""};
        return false;
    }
    if (body.empty() && header.kind != SECTION_EXPECTED && header.kind != SECTION_TITLE) {
        *fault = {EXT_EMPTY_SECTION, header.line, "", ""};
        return false;
    }
    switch (header.kind) {
    case SECTION_TITLE:
        exercise->titles.push_back({header.language, header.rest});
        break;
    case SECTION_TASK:
        exercise->tasks.push_back({header.language, body});
        break;
    case SECTION_START:
        exercise->starts.push_back({header.language, header.file, body});
        break;
    case SECTION_SOLUTION:
        exercise->solutions.push_back({header.language, header.file, body});
        break;
    case SECTION_EXPECTED:
        exercise->expected.push_back({header.language, body});
        break;
    }
    if (!header.file.empty() && exercise->app.empty()) {
        exercise->app = header.file;
    }
    return true;
}

bool close_section(OpenSection* section, Exercise* exercise, ExerciseFault* fault) {
    if (!section->open) {
        return true;
    }
    section->open = false;
    return store_section(section->header, section->body, exercise, fault);
}

bool is_blank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// An indented line: a line of the open section, its first four spaces taken off.
bool read_body_line(const std::string& line, int32_t number, OpenSection* section,
                    ExerciseFault* fault) {
    size_t spaces = line.find_first_not_of(' ');
    if (spaces < BODY_INDENT && line[spaces] == '\t') {
        *fault = {EXT_TAB, number, "", ""};
        return false;
    }
    if (!section->open) {
        *fault = {EXT_OUTSIDE_SECTION, number, "", ""};
        return false;
    }
    if (spaces < BODY_INDENT) {
        *fault = {EXT_NOT_INDENTED, number, "", ""};
        return false;
    }
    section->body.append(static_cast<size_t>(section->blank_lines), '\n');
    section->blank_lines = 0;
    section->body += line.substr(BODY_INDENT) + "\n";
    return true;
}

// A line at the left margin: a comment, or the header of a new section.
bool read_margin_line(const std::string& line, int32_t number, OpenSection* section,
                      Exercise* exercise, ExerciseFault* fault) {
    if (line[0] == '#') {
        return true;
    }
    if (!close_section(section, exercise, fault)) {
        return false;
    }
    SectionHeader header;
    if (!read_header(line, number, &header, fault)) {
        return false;
    }
    if (header.kind == SECTION_TITLE) {
        return store_section(header, "", exercise, fault);
    }
    *section = {true, header, "", 0};
    return true;
}

bool read_line(const std::string& line, int32_t number, OpenSection* section, Exercise* exercise,
               ExerciseFault* fault) {
    if (is_blank(line)) {
        section->blank_lines++;
        return true;
    }
    if (line[0] == ' ' || line[0] == '\t') {
        return read_body_line(line, number, section, fault);
    }
    return read_margin_line(line, number, section, exercise, fault);
}

bool has_title(const Exercise& exercise, const std::string& language) {
    return same_part_twice(exercise.titles, language);
}

// Every language a task, file or expected output is written in has a title.
bool languages_have_titles(const Exercise& exercise, ExerciseFault* fault) {
    std::vector<std::string> used;
    for (const ExercisePart& part : exercise.tasks) {
        used.push_back(part.language);
    }
    for (const ExercisePart& part : exercise.expected) {
        used.push_back(part.language);
    }
    for (const std::vector<ExerciseFile>* files : {&exercise.starts, &exercise.solutions}) {
        for (const ExerciseFile& file : *files) {
            used.push_back(file.language);
        }
    }
    for (const std::string& language : used) {
        if (!language.empty() && !has_title(exercise, language)) {
            *fault = {EXT_NO_TITLE_IN, 0, language, ""};
            return false;
        }
    }
    return true;
}

bool has_solution_file(const ExerciseView& view, const std::string& name) {
    for (const ExerciseFile& file : view.solutions) {
        if (file.name == name) {
            return true;
        }
    }
    return false;
}

// Each language has its task and expected output, and a model solution that holds the app.
bool language_complete(const Exercise& exercise, const std::string& language,
                       ExerciseFault* fault) {
    if (!same_part_twice(exercise.tasks, language)) {
        *fault = {EXT_NO_TASK, 0, language, ""};
        return false;
    }
    if (!same_part_twice(exercise.expected, language) && !same_part_twice(exercise.expected, "")) {
        *fault = {EXT_NO_EXPECTED, 0, language, ""};
        return false;
    }
    ExerciseView view = exercise_view(exercise, language);
    if (!view.solutions.empty() && !has_solution_file(view, exercise.app)) {
        *fault = {EXT_SOLUTION_NO_APP, 0, language, exercise.app};
        return false;
    }
    return true;
}

bool exercise_complete(const Exercise& exercise, ExerciseFault* fault) {
    if (exercise.titles.empty()) {
        *fault = {EXT_NO_TITLE, 0, "", ""};
        return false;
    }
    if (exercise.app.empty()) {
        *fault = {EXT_NO_FILE, 0, "", ""};
        return false;
    }
    if (!languages_have_titles(exercise, fault)) {
        return false;
    }
    for (const ExercisePart& title : exercise.titles) {
        if (!language_complete(exercise, title.language, fault)) {
            return false;
        }
    }
    return true;
}

const ExercisePart* part_in(const std::vector<ExercisePart>& parts, const std::string& language) {
    const ExercisePart* common = nullptr;
    for (const ExercisePart& part : parts) {
        if (part.language == language) {
            return &part;
        }
        if (part.language.empty()) {
            common = &part;
        }
    }
    return common;
}

// The files for language: each name in the order first written, in language's own version where
// there is one, else the common one.
std::vector<ExerciseFile> files_in(const std::vector<ExerciseFile>& files,
                                   const std::string& language) {
    std::vector<ExerciseFile> chosen;
    for (const ExerciseFile& file : files) {
        if (!file.language.empty() && file.language != language) {
            continue;
        }
        bool replaced = false;
        for (ExerciseFile& taken : chosen) {
            if (taken.name == file.name) {
                taken = file.language.empty() ? taken : file;
                replaced = true;
            }
        }
        if (!replaced) {
            chosen.push_back(file);
        }
    }
    return chosen;
}

} // namespace

std::vector<std::string> exercise_split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end;
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

bool exercise_parse(const std::string& text, Exercise* exercise, ExerciseFault* fault) {
    *exercise = Exercise();
    const std::string bom = "\xEF\xBB\xBF";
    bool has_bom = text.compare(0, bom.size(), bom) == 0;
    std::vector<std::string> lines = exercise_split_lines(text.substr(has_bom ? bom.size() : 0));
    OpenSection section = {false, {}, "", 0};
    for (size_t i = 0; i < lines.size(); i++) {
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!read_line(line, static_cast<int32_t>(i + 1), &section, exercise, fault)) {
            return false;
        }
    }
    return close_section(&section, exercise, fault) && exercise_complete(*exercise, fault);
}

std::vector<std::string> exercise_languages(const Exercise& exercise) {
    std::vector<std::string> languages;
    for (const ExercisePart& title : exercise.titles) {
        languages.push_back(title.language);
    }
    return languages;
}

std::string exercise_choose_language(const Exercise& exercise, const std::string& preferred) {
    if (has_title(exercise, preferred)) {
        return preferred;
    }
    if (has_title(exercise, "en")) {
        return "en";
    }
    return exercise.titles.empty() ? preferred : exercise.titles[0].language;
}

ExerciseView exercise_view(const Exercise& exercise, const std::string& language) {
    ExerciseView view;
    view.language = language;
    const ExercisePart* title = part_in(exercise.titles, language);
    const ExercisePart* task = part_in(exercise.tasks, language);
    const ExercisePart* expected = part_in(exercise.expected, language);
    view.title = title != nullptr ? title->text : "";
    view.task = task != nullptr ? task->text : "";
    view.starts = files_in(exercise.starts, language);
    view.solutions = files_in(exercise.solutions, language);
    view.expected = expected != nullptr ? exercise_split_lines(expected->text) : view.expected;
    return view;
}
