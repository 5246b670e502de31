// Writing the CTest script of the language tests: add_test for each test, then the properties.
#include "ctest_script.h"

#include "format.h"

#include <cstdio>

namespace {

// text as a CMake bracket argument, which keeps every character as it is: the closing bracket
// takes as many "=" as it needs to stand only at the end.
std::string bracket(const std::string& text) {
    std::string equals;
    while ((text + "]" + equals + "]").find("]" + equals + "]") != text.size()) {
        equals += "=";
    }
    return "[" + equals + "[" + text + "]" + equals + "]";
}

// The test's name: the prefix, then its path relative to the root (or its whole path).
std::string test_name(const CtestScript& script, const TestId& test) {
    std::string text = test_id_text(test);
    std::string root = script.root.back() == '/' ? script.root : script.root + "/";
    if (text.rfind(root, 0) == 0) {
        text = text.substr(root.size());
    }
    return script.prefix + "/" + text;
}

} // namespace

bool parse_ctest_script(const std::vector<std::string>& words, CtestScript* script) {
    size_t i = 0;
    for (; i < words.size() && words[i] != "--"; i++) {
        bool has_value = i + 1 < words.size();
        if (words[i] == "--prefix" && has_value) {
            script->prefix = words[++i];
        } else if (words[i] == "--root" && has_value) {
            script->root = words[++i];
        } else if (words[i] == "--property" && i + 2 < words.size()) {
            script->properties.emplace_back(words[i + 1], words[i + 2]);
            i += 2;
        } else {
            script->folders.push_back(words[i]);
        }
    }
    if (i < words.size()) {
        script->command.assign(words.begin() + static_cast<long>(i) + 1, words.end());
    }
    return !script->prefix.empty() && !script->root.empty() && !script->folders.empty() &&
           !script->command.empty();
}

bool write_ctest_script(const CtestScript& script) {
    std::vector<TestId> tests;
    std::string problem;
    for (const std::string& folder : script.folders) {
        if (!list_tests(folder, &tests, &problem)) {
            std::fprintf(stderr, "nuv_test_runner: %s\n", problem.c_str());
            return false;
        }
    }
    std::string names;
    for (const TestId& test : tests) {
        std::string name = bracket(test_name(script, test));
        std::printf("add_test(%s", name.c_str());
        for (const std::string& word : script.command) {
            std::printf(" %s", bracket(word).c_str());
        }
        std::printf(" %s)\n", bracket(test_id_text(test)).c_str());
        names += " " + name;
    }
    if (!script.properties.empty() && !tests.empty()) {
        std::printf("set_tests_properties(%s PROPERTIES", names.c_str());
        for (const auto& [name, value] : script.properties) {
            std::printf(" %s %s", name.c_str(), bracket(value).c_str());
        }
        std::printf(")\n");
    }
    return true;
}
