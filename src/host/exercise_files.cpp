// Files and folders for the exercise checker, through std::filesystem, with UTF-8 paths.
#include "host/exercise_files.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Attempts at a fresh name for a work folder before giving up.
constexpr int WORK_FOLDER_ATTEMPTS = 16;

// Going through char8_t tells std::filesystem that the bytes are UTF-8; a plain std::string would
// be read in the system's own narrow encoding, which on Windows is a code page. utf8_of is the way
// back.
fs::path path_of(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const fs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

bool is_nuv_file(const fs::directory_entry& entry) {
    std::error_code failed;
    // The extension is compared with its dot and by case, so "a.NUV" does not count, nor does a
    // file named just ".nuv", whose extension is empty. A failed look gives false.
    return entry.is_regular_file(failed) && entry.path().extension() == ".nuv";
}

// The app in a learner's folder: the file named app, else the folder's only .nuv file.
std::string app_in_folder(const fs::path& folder, const std::string& app) {
    std::error_code failed;
    fs::path named = folder / path_of(app);
    if (fs::is_regular_file(named, failed)) {
        return utf8_of(named);
    }
    std::vector<fs::path> programs;
    // A folder that cannot be opened yields no entries, so it ends as one without a program.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failed)) {
        if (is_nuv_file(entry)) {
            programs.push_back(entry.path());
        }
    }
    // With two or more candidates none is guessed: the result is empty, as for none, and
    // check_folder then reports no program.
    return programs.size() == 1 ? utf8_of(programs[0]) : "";
}

} // namespace

PathKind path_kind(const std::string& path) {
    std::error_code failed;
    fs::file_status status = fs::status(path_of(path), failed);
    if (fs::is_directory(status)) {
        return PATH_FOLDER;
    }
    // Whatever exists and is no folder counts as a file, devices included.
    return fs::exists(status) ? PATH_FILE : PATH_MISSING;
}

bool read_text_file(const std::string& path, std::string* text) {
    std::error_code failed;
    if (fs::is_directory(path_of(path), failed)) {
        return false;
    }
    std::ifstream in(path_of(path), std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    *text = read.str();
    // An empty file sets the fail bit of read, not of in, so it still succeeds with an empty text;
    // a failed open returns false.
    return static_cast<bool>(in);
}

std::vector<Learner> find_learners(const std::string& folder, const std::string& app) {
    std::vector<Learner> learners;
    std::error_code failed;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_of(folder), failed)) {
        std::string name = utf8_of(entry.path().filename());
        if (name.empty() || name[0] == '.') {
            continue;
        }
        // Folders are tested first, so a folder named "kim.nuv" is a learner of that full name,
        // while a file "kim.nuv" gives "kim".
        if (entry.is_directory(failed)) {
            learners.push_back({name, app_in_folder(entry.path(), app)});
        } else if (is_nuv_file(entry)) {
            learners.push_back({utf8_of(entry.path().stem()), utf8_of(entry.path())});
        }
    }
    // Directory order is unspecified. Names sort by bytes, so "Zoe" comes before "anna".
    std::sort(learners.begin(), learners.end(),
              [](const Learner& a, const Learner& b) { return a.name < b.name; });
    return learners;
}

std::string make_work_folder() {
    std::error_code failed;
    fs::path temporary = fs::temp_directory_path(failed);
    if (failed) {
        return "";
    }
    std::mt19937_64 numbers(
        std::random_device{}() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < WORK_FOLDER_ATTEMPTS; attempt++) {
        fs::path folder = temporary / ("nuv-exercise-" + std::to_string(numbers()));
        // True only when this call made the folder; a name already taken gives false and the next
        // number is tried, so two checkers never share one.
        if (fs::create_directory(folder, failed)) {
            return utf8_of(folder);
        }
    }
    return "";
}

bool write_exercise_files(const std::string& folder, const std::vector<ExerciseFile>& files) {
    for (const ExerciseFile& file : files) {
        std::ofstream out(path_of(path_in(folder, file.name)), std::ios::binary);
        out << file.text;
        // Closing flushes the buffer, so a full disk may show only here; the test must follow it.
        out.close();
        if (!out) {
            return false;
        }
    }
    return true;
}

void remove_work_folder(const std::string& folder) {
    std::error_code failed;
    fs::remove_all(path_of(folder), failed);
}

std::string path_in(const std::string& folder, const std::string& name) {
    return utf8_of(path_of(folder) / path_of(name));
}
