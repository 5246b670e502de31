// The browser host: the page's side of a run in a WebAssembly module. The page writes the
// program's files into the module's in-memory file system and calls web_run, which starts the
// run on a thread of its own (a Web Worker sharing the module's memory), so that the page stays
// free while the program computes or waits. Everything the run reports is queued here and the
// page is told, once per batch, that output is waiting; it takes the whole queue with
// web_take_output. The page stops a run by calling request_stop from its own thread: the flag
// lives in the shared memory, so the run sees it at its next test, as it would natively.
#include <emscripten/em_asm.h>
#include <emscripten/emscripten.h>
#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "base/messages.h"
#include "nuv.h"

namespace {

// Stack of the run thread, in linear memory: room for the deepest nesting the interpreter
// allows before its stack guard stops a program.
constexpr size_t RUN_STACK_SIZE = 32 * 1024 * 1024;

// Bytes of output that may wait for the page; a run that prints faster than the page shows its
// lines waits here until the page has taken them.
constexpr size_t OUTPUT_BACKLOG_LIMIT = 64 * 1024;

// Kind of the record that ends every run's output; its text is the result, "0" or "1".
constexpr char RECORD_RUN_ENDED = 3;

// Kind of the record that follows a record whose text was cut; its text is the number of
// characters left out, in decimal.
constexpr char RECORD_CUT = 4;

// The most bytes of text one record carries. The page shows no more of a line than this, so a
// longer text is cut (at a character's start) before it is copied into the queue: a line of
// many megabytes costs neither a copy of itself nor the page's time.
constexpr size_t RECORD_TEXT_LIMIT = 16 * 1024;

// The output on its way from the run thread to the page. A record is its kind (one byte: an
// OUTPUT_ kind, RECORD_RUN_ENDED or RECORD_CUT), then the text and a NUL.
struct OutputQueue {
    std::mutex lock;                 // guards every field below
    std::condition_variable drained; // signalled when the page has taken the queue
    std::string pending;             // records not yet taken
    std::string taken;               // the records handed to the page by its last take
    bool page_notified = false;      // a notification is on its way to the page
    char path[4096] = {};            // the app file of the run being started
};

OutputQueue queue;

} // namespace

// The part of a text that a record carries: its first `kept` bytes, and the number of characters
// after them that are left out.
struct RecordText {
    const char* text;
    size_t kept;
    size_t left_out;
};

// Measures a text for its record, without the lock: a long one is counted here, not while the
// page waits for the queue.
static RecordText record_text(const char* text) {
    auto continues_character = [text](size_t at) {
        return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    size_t length = std::strlen(text);
    if (length <= RECORD_TEXT_LIMIT) {
        return {text, length, 0};
    }
    size_t kept = RECORD_TEXT_LIMIT;
    while (kept > 0 && continues_character(kept)) {
        kept--;
    }
    size_t left_out = 0;
    for (size_t at = kept; at < length; at++) {
        left_out += continues_character(at) ? 0 : 1;
    }
    return {text, kept, left_out};
}

// Appends one record (and the record of the characters left out of it, if any) and tells the
// page, unless a notification is already on its way. Called with the lock held.
static void append_record(char kind, const RecordText& text) {
    queue.pending.push_back(kind);
    queue.pending.append(text.text, text.kept);
    queue.pending.push_back('\0');
    if (text.left_out > 0) {
        queue.pending.push_back(RECORD_CUT);
        queue.pending.append(std::to_string(text.left_out));
        queue.pending.push_back('\0');
    }
    if (!queue.page_notified) {
        queue.page_notified = true;
        MAIN_THREAD_ASYNC_EM_ASM({ Module["nuvOutputReady"](); });
    }
}

// The run's output callback, on the run thread: waits while the page is behind, then queues.
static void queue_output(const char* text, int32_t kind, void*) {
    RecordText record = record_text(text);
    std::unique_lock<std::mutex> hold(queue.lock);
    queue.drained.wait(hold, [] { return queue.pending.size() < OUTPUT_BACKLOG_LIMIT; });
    append_record(static_cast<char>(kind), record);
}

static void* run_thread(void* path) {
    int32_t result = run_program(static_cast<const char*>(path), queue_output, nullptr);
    std::lock_guard<std::mutex> hold(queue.lock);
    append_record(RECORD_RUN_ENDED, record_text(result == 0 ? "0" : "1"));
    return nullptr;
}

extern "C" {

// Starts a run of the app file at path on a new thread and returns at once; 0 when the run was
// started, 1 when no thread could be made. The page starts a run only after the previous one
// has reported its end.
EMSCRIPTEN_KEEPALIVE int32_t web_run(const char* path) {
    std::strncpy(queue.path, path, sizeof queue.path - 1);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return 1;
    }
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attributes, RUN_STACK_SIZE) == 0 &&
                   pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                   pthread_create(&thread, &attributes, run_thread, queue.path) == 0;
    pthread_attr_destroy(&attributes);
    return started ? 0 : 1;
}

// Takes every record queued so far and returns their size in bytes; web_output_data then points
// at them until the next take. Lets a run that waits for room go on.
EMSCRIPTEN_KEEPALIVE uint32_t web_take_output() {
    {
        std::lock_guard<std::mutex> hold(queue.lock);
        queue.taken.swap(queue.pending);
        queue.pending.clear();
        queue.page_notified = false;
    }
    queue.drained.notify_all();
    return static_cast<uint32_t>(queue.taken.size());
}

EMSCRIPTEN_KEEPALIVE const char* web_output_data() { return queue.taken.data(); }

// The prefix of an error line in this edition, which the page shows before an error text as the
// console host does.
EMSCRIPTEN_KEEPALIVE const char* web_error_prefix() { return catalogue_error_prefix; }

} // extern "C"
