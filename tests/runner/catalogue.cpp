// Catalogue listings, and the Korean error line derived from an English one: the English message
// is matched against every format of the English catalogue, its placeholders standing for any
// text of their kind, and the texts found in their place are filled into the Korean format of
// the same entry.
#include "catalogue.h"

#include "process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <set>

namespace {

// An error text is cut to this many bytes, its location included.
constexpr size_t error_text_bound = 699;

bool is_program(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// A placeholder of a catalogue format at format[at] ('%'): "%s", "%.Ns", "%d", "%ld" or "%c".
// Returns its conversion letter and sets *end past it and *bound to the byte bound of "%.Ns".
char placeholder_at(const std::string& format, size_t at, size_t* end, size_t* bound) {
    size_t i = at + 1;
    *bound = std::string::npos;
    if (i < format.size() && format[i] == '.') {
        *bound = 0;
        for (i++; i < format.size() && format[i] >= '0' && format[i] <= '9'; i++) {
            *bound = *bound * 10 + static_cast<size_t>(format[i] - '0');
        }
    }
    if (i < format.size() && format[i] == 'l') {
        i++;
    }
    *end = i + 1;
    return i < format.size() ? format[i] : '\0';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The furthest end in text of what a placeholder starting at text[t] may stand for.
size_t placeholder_reach(char conversion, size_t bound, const std::string& text, size_t t) {
    size_t last = text.size();
    if (conversion == 's' && bound != std::string::npos && t + bound < last) {
        last = t + bound;
    } else if (conversion == 'c') {
        last = t + 1 <= text.size() ? t + 1 : t;
    } else if (conversion == 'd') {
        size_t digits = t < text.size() && text[t] == '-' ? t + 1 : t;
        while (digits < text.size() && is_digit(text[digits])) {
            digits++;
        }
        last = digits;
    }
    return last;
}

// Collects in *ways every way in which text[t..] matches format[f..], each placeholder standing
// for any text of its kind: a "%s" for any bytes, a "%d" or "%ld" for a whole number, a "%c"
// for one byte. A way is the list of texts in place of the placeholders, in order.
void match_format(const std::string& format, size_t f, const std::string& text, size_t t,
                  std::vector<std::string>* args, std::vector<std::vector<std::string>>* ways) {
    if (f == format.size()) {
        if (t == text.size()) {
            ways->push_back(*args);
        }
        return;
    }
    if (format[f] != '%') {
        if (t < text.size() && text[t] == format[f]) {
            match_format(format, f + 1, text, t + 1, args, ways);
        }
        return;
    }
    size_t next = 0, bound = 0;
    char conversion = placeholder_at(format, f, &next, &bound);
    size_t last = placeholder_reach(conversion, bound, text, t);
    for (size_t end = t; end <= last; end++) {
        std::string arg = text.substr(t, end - t);
        bool fits = conversion == 's' || (conversion == 'c' && arg.size() == 1) ||
                    (conversion == 'd' && !arg.empty() && is_digit(arg.back()));
        if (fits) {
            args->push_back(arg);
            match_format(format, next, text, end, args, ways);
            args->pop_back();
        }
    }
}

// The format with its placeholders replaced by args in order; false when the counts differ.
bool fill_format(const std::string& format, const std::vector<std::string>& args,
                 std::string* out) {
    size_t used = 0;
    for (size_t f = 0; f < format.size();) {
        if (format[f] != '%') {
            out->push_back(format[f++]);
            continue;
        }
        if (used == args.size()) {
            return false;
        }
        size_t bound = 0;
        placeholder_at(format, f, &f, &bound);
        out->append(args[used++]);
    }
    return used == args.size();
}

} // namespace

bool load_catalogue(const std::string& listing, Catalogue* catalogue, std::string* problem) {
    std::string text;
    bool ok = false;
    if (is_program(listing)) {
        Outcome got = run_command({listing}, "", 10.0);
        text = got.out;
        ok = got.status == 0;
    } else {
        text = read_file(listing, &ok);
    }
    // Every message format, then the usage line and the error prefix, one a line.
    std::vector<std::string> lines = split_lines(text);
    if (!ok || lines.size() < 3) {
        *problem = "cannot read the catalogue listing " + listing;
        return false;
    }
    catalogue->error_prefix = lines.back();
    catalogue->usage = lines[lines.size() - 2];
    catalogue->messages.assign(lines.begin(), lines.end() - 2);
    return true;
}

bool derive_korean(const std::string& english, const Catalogue& en, const Catalogue& ko,
                   std::string* korean, std::string* problem) {
    std::set<std::string> results;
    std::set<std::string> matched;
    for (size_t p = english.find(": "); p != std::string::npos; p = english.find(": ", p + 1)) {
        std::string location = english.substr(0, p + 2), message = english.substr(p + 2);
        for (size_t i = 0; i < en.messages.size() && i < ko.messages.size(); i++) {
            std::vector<std::string> args;
            std::vector<std::vector<std::string>> ways;
            match_format(en.messages[i], 0, message, 0, &args, &ways);
            for (const std::vector<std::string>& way : ways) {
                std::string text = location;
                if (!fill_format(ko.messages[i], way, &text)) {
                    *problem = "the Korean catalogue entry \"" + ko.messages[i] +
                               "\" does not have the placeholders of \"" + en.messages[i] + "\"";
                    return false;
                }
                results.insert(ko.error_prefix + text.substr(0, error_text_bound));
                matched.insert("\"" + en.messages[i] + "\"");
            }
        }
    }
    if (results.size() == 1) {
        *korean = *results.begin();
        return true;
    }
    if (results.empty()) {
        *problem = "no message of the English catalogue matches it";
    } else {
        *problem = "it matches the catalogue in several ways:";
        for (const std::string& m : matched) {
            *problem += " " + m;
        }
    }
    return false;
}
