// Lists the message catalogue of the edition it is linked with, one entry per line in message
// order, so that tests and documents can be checked against the catalogue without repeating it:
// first every error message format, then the usage line and the error-line prefix (which ends in
// one space). No entry contains a line end.
#include <cstdio>

#include "base/messages.h"

int main() {
    for (int32_t id = 0; id < MSG_COUNT; id++) {
        std::printf("%s\n", message_text(static_cast<MessageId>(id)));
    }
    std::printf("%s\n%s\n", catalogue_usage, catalogue_error_prefix);
    return 0;
}
