// Reading expectation comments and expected-output files, and the Korean expectation of a test.
#include "expectation.h"

#include "process.h"

namespace {

// The text after the first "#" that starts an expectation comment in line, or npos.
size_t expectation_start(const std::string& line) {
    for (size_t hash = line.find('#'); hash != std::string::npos; hash = line.find('#', hash + 1)) {
        size_t p = line.find_first_not_of(" \t", hash + 1);
        if (p != std::string::npos && line.compare(p, 6, "expect") == 0) {
            return p;
        }
    }
    return std::string::npos;
}

// Adds the line of one comment ("KIND: TEXT" or "KIND error: TEXT") to e; other comments are
// not of this kind.
void add_comment(const std::string& rest, const std::string& kind, const std::string& error_prefix,
                 Expectation* e) {
    std::string plain = kind + ":", error = kind + " error:";
    bool is_error = rest.rfind(error, 0) == 0;
    if (!is_error && rest.rfind(plain, 0) != 0) {
        return;
    }
    std::string text = rest.substr(is_error ? error.size() : plain.size());
    if (!text.empty() && text[0] == ' ') {
        text.erase(0, 1);
    }
    e->found = true;
    if (is_error) {
        e->error_index = static_cast<int>(e->lines.size());
        e->error_text = text;
    }
    e->lines.push_back(is_error ? error_prefix + text : text);
}

// The expectation in the file NAME (NAME.out or NAME.out-ko) beside a program.
bool sidecar_expectation(const std::string& name, const std::string& error_prefix, Expectation* e) {
    bool ok = false;
    std::string text = read_file(name, &ok);
    if (!ok) {
        return false;
    }
    e->found = true;
    e->lines = split_lines(text);
    if (!e->lines.empty() && e->lines.back().rfind(error_prefix, 0) == 0) {
        e->error_index = static_cast<int>(e->lines.size()) - 1;
        e->error_text = e->lines.back().substr(error_prefix.size());
    }
    return true;
}

// The Korean expectation of a test. Written Korean lines are taken as they are, but their error
// line must also agree with the one derived from the English error line wherever that can be
// derived. Without them the English lines stand, with the error line derived.
bool korean_expectation(const Written& written, const Catalogue& en, const Catalogue& ko,
                        Expectation* result, std::string* problem) {
    const Expectation& english = written.english;
    *result = written.korean.found ? written.korean : english;
    if (english.error_index < 0) {
        if (written.korean.found && written.korean.error_index >= 0) {
            *problem = "the Korean lines expect an error but the English lines do not";
            return false;
        }
        return true;
    }
    std::string derived;
    if (!derive_korean(english.error_text, en, ko, &derived, problem)) {
        if (written.korean.found) {
            return true; // a message the catalogue cannot explain, such as a cut one
        }
        *problem = "cannot derive the Korean error line from \"" + english.error_text +
                   "\": " + *problem + "; write an expect-ko line";
        return false;
    }
    if (!written.korean.found) {
        result->lines[static_cast<size_t>(english.error_index)] = derived;
        return true;
    }
    const Expectation& korean = written.korean;
    if (korean.error_index < 0 ||
        korean.lines[static_cast<size_t>(korean.error_index)] != derived) {
        *problem = "the written Korean error line differs from the one derived from the "
                   "English line: " +
                   derived;
        return false;
    }
    return true;
}

} // namespace

Expectation comment_expectation(const std::string& source, const std::string& kind,
                                const std::string& error_prefix) {
    Expectation e;
    for (std::string line : split_lines(source)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        size_t start = expectation_start(line);
        if (start == std::string::npos) {
            continue;
        }
        std::string rest = line.substr(start);
        if (rest.rfind("expect-nothing", 0) == 0) {
            e.found = true;
            e.nothing++;
            continue;
        }
        add_comment(rest, kind, error_prefix, &e);
    }
    return e;
}

Written written_expectations(const TestSource& source, const Catalogue& en, const Catalogue* ko) {
    Written written;
    if (!source.stem.empty() &&
        sidecar_expectation(source.stem + ".out", en.error_prefix, &written.english)) {
        if (ko != nullptr) {
            sidecar_expectation(source.stem + ".out-ko", ko->error_prefix, &written.korean);
        }
        return written;
    }
    written.english = comment_expectation(source.text, "expect", en.error_prefix);
    if (ko != nullptr) {
        written.korean = comment_expectation(source.text, "expect-ko", ko->error_prefix);
    }
    return written;
}

bool expected_output(const Written& written, const std::string& edition, const Catalogue& en,
                     const Catalogue* ko, Expectation* result, std::string* problem) {
    *result = written.english;
    if (edition == "ko" && !korean_expectation(written, en, *ko, result, problem)) {
        return false;
    }
    if (!result->found) {
        *problem = "no expectation";
        return false;
    }
    return true;
}
