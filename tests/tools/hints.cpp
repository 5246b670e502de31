// Lists the hint catalogue of the edition it is linked with, one entry per line in HintId order,
// so that documents can be checked against it without repeating it: first every hint and
// suggestion format, then the checker's usage line and the prefix of a hint (which ends in one
// space). No entry contains a line end.
#include <cstdio>

#include "base/hints.h"

int main() {
    for (int32_t id = 0; id < HINT_COUNT; id++) {
        std::printf("%s\n", hint_text(static_cast<HintId>(id)));
    }
    std::printf("%s\n%s\n", catalogue_check_usage, catalogue_hint_prefix);
    return 0;
}
