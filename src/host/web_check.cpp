// The checker's browser host: a WebAssembly module of its own, one per edition, for the page and
// for an editor's language server (in a browser, a worker or Node). The caller hands in the
// program's files, which go into the module's in-memory file system, names the app file, and gets
// the hints back as JSON text. A check only reads and walks the program, so it runs at once on
// the caller's thread; this module runs no program.
//
//   web_check_reset()                 forgets the files handed in before
//   web_check_add_file(name, text)    one file, by its name relative to the app's folder
//   web_check_run(app)                checks the app file and returns
//     {"hints": [{"file", "line", "kind", "text", "suggestion"}], "error": null or
//      {"file", "line", "text", "line_text"}, "hint_prefix", "error_prefix"}
//   where kind is a name of the hint that does not depend on the edition, suggestion is null
//   where there is none, and line_text is the error as nuv prints it, prefix included.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/hints.h"
#include "base/messages.h"
#include "check/checker.h"

namespace {

// The folder of the files handed in; the app and its modules lie in it as in one folder.
constexpr const char* CHECK_FOLDER = "/check";

std::vector<std::string> written; // paths of the files written since the last reset
std::string result;               // the JSON text of the last check

} // namespace

// Appends text as a JSON string, in quotes, or null.
static void append_json_text(std::string* out, const char* text) {
    if (text == nullptr) {
        out->append("null");
        return;
    }
    out->push_back('"');
    for (const char* p = text; *p != '\0'; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out->append(escape);
        } else {
            out->push_back(static_cast<char>(c));
        }
    }
    out->push_back('"');
}

// One report of the check, as an element of "hints" or as the value of "error".
static void collect(const CheckReport* report, void* user) {
    std::string* error = static_cast<std::string*>(user);
    if (report->is_error) {
        error->append("{\"file\":");
        append_json_text(error, report->file);
        error->append(",\"line\":" + std::to_string(report->line) + ",\"text\":");
        append_json_text(error, report->text);
        error->append(",\"line_text\":");
        append_json_text(error, (std::string(catalogue_error_prefix) + report->text).c_str());
        error->push_back('}');
        return;
    }
    if (result.back() != '[') {
        result.push_back(',');
    }
    result.append("{\"file\":");
    append_json_text(&result, report->file);
    result.append(",\"line\":" + std::to_string(report->line) + ",\"kind\":");
    append_json_text(&result, check_hint_kind(report->id));
    result.append(",\"text\":");
    append_json_text(&result, report->text);
    result.append(",\"suggestion\":");
    append_json_text(&result, report->suggestion);
    result.push_back('}');
}

// True for a name that stays inside the folder: no empty part, no "." or "..", no leading "/".
static bool is_plain_name(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        std::string part = name.substr(start, end == std::string::npos ? end : end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (end == std::string::npos) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_check_reset() {
    for (const std::string& path : written) {
        std::remove(path.c_str());
    }
    written.clear();
}

// Writes one file of the program; returns 0, or 1 when the name leaves the folder or the file
// cannot be written.
EMSCRIPTEN_KEEPALIVE int32_t web_check_add_file(const char* name, const char* text) {
    std::string relative = name != nullptr ? name : "";
    if (!is_plain_name(relative) || text == nullptr) {
        return 1;
    }
    std::string path = CHECK_FOLDER;
    mkdir(path.c_str(), 0755);
    for (size_t slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1)) {
        mkdir((path + "/" + relative.substr(0, slash)).c_str(), 0755);
    }
    path += "/" + relative;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return 1;
    }
    std::string content = text;
    bool complete = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    complete = std::fclose(file) == 0 && complete;
    written.push_back(path);
    return complete ? 0 : 1;
}

// Checks the app file handed in under app_name; the text returned stays valid until the next
// check.
EMSCRIPTEN_KEEPALIVE const char* web_check_run(const char* app_name) {
    std::string path = std::string(CHECK_FOLDER) + "/" + (app_name != nullptr ? app_name : "");
    std::string error;
    result = "{\"hints\":[";
    check_program(path.c_str(), collect, &error);
    result.append("],\"error\":");
    result.append(error.empty() ? "null" : error);
    result.append(",\"hint_prefix\":");
    append_json_text(&result, catalogue_hint_prefix);
    result.append(",\"error_prefix\":");
    append_json_text(&result, catalogue_error_prefix);
    result.push_back('}');
    return result.c_str();
}

} // extern "C"
