// Lists the interpreter's own tables of names, one entry per line, so that the lists kept outside
// the interpreter (the editor grammar, the fuzzing dictionary, the indentation rules) can be
// checked against them: "keyword TEXT" for each keyword, "builtin TEXT" for each built-in
// function, and "indent N" for the spaces of one indentation level.
#include <cstdio>

#include "base/limits.h"
#include "eval/builtins.h"
#include "front/keywords.h"

int main() {
    for (int32_t k = 0; k < KEYWORD_COUNT; k++) {
        std::printf("keyword %s\n", keyword_text(static_cast<Keyword>(k)));
    }
    for (int32_t b = 0; b < BUILTIN_COUNT; b++) {
        std::printf("builtin %s\n", builtin_text(static_cast<Builtin>(b)));
    }
    std::printf("indent %d\n", SPACES_PER_LEVEL);
    return 0;
}
