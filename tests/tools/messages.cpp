// Lists the message catalogue of the edition it is linked with, so that tests and documents can
// be checked against the catalogue without repeating it.
//
//   nuv_messages_EDITION          every entry, one a line in message order: first every error
//                                 message format, then the usage line and the error-line prefix
//                                 (which ends in one space). No entry contains a line end.
//   nuv_messages_EDITION NAME     the one entry NAME: error_prefix, usage, or a message that the
//                                 test scripts name (see named_messages below)
#include <cstdio>
#include <cstring>

#include "base/messages.h"

namespace {

struct NamedMessage {
    const char* name;
    MessageId id;
};

// The messages that test scripts look for in output.
constexpr NamedMessage named_messages[] = {
    {"out_of_memory", MSG_OUT_OF_MEMORY},
    {"cannot_open_file", MSG_CANNOT_OPEN_FILE},
    {"division_by_zero", MSG_DIVISION_BY_ZERO},
};

void list_all() {
    for (int32_t id = 0; id < MSG_COUNT; id++) {
        std::printf("%s\n", message_text(static_cast<MessageId>(id)));
    }
    std::printf("%s\n%s\n", catalogue_usage, catalogue_error_prefix);
}

// The entry called name, or null.
const char* named_entry(const char* name) {
    if (std::strcmp(name, "error_prefix") == 0) {
        return catalogue_error_prefix;
    }
    if (std::strcmp(name, "usage") == 0) {
        return catalogue_usage;
    }
    for (const NamedMessage& message : named_messages) {
        if (std::strcmp(name, message.name) == 0) {
            return message_text(message.id);
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        list_all();
        return 0;
    }
    const char* entry = argc == 2 ? named_entry(argv[1]) : nullptr;
    if (entry == nullptr) {
        std::fprintf(stderr, "usage: %s [error_prefix | usage | MESSAGE_NAME]\n", argv[0]);
        return 2;
    }
    // The error prefix ends in a space, which a shell's $(...) keeps.
    std::printf("%s\n", entry);
    return 0;
}
