// The eleven built-in functions and the xorshift64* generator behind random.
#include "eval/builtins.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include <iterator>

#include "base/state.h"
#include "base/trap.h"
#include "front/chars.h"
#include "platform/platform.h"

// In Builtin order. Its size is not given, so that a name added or deleted on only one side
// fails the check below.
static const char* const builtin_texts[] = {
    "sqrt", "abs", "min", "max", "floor", "round", "random", "len", "num", "str", "add",
};

static_assert(std::size(builtin_texts) == BUILTIN_COUNT, "built-in table out of step with Builtin");

static Name builtin_names[BUILTIN_COUNT];

void intern_builtin_names() {
    intern_tagged_names(builtin_texts, BUILTIN_COUNT, false, builtin_names);
}

const char* builtin_text(Builtin builtin) { return builtin_texts[builtin]; }

// Multiplier of the xorshift64* output scrambling.
constexpr uint64_t RANDOM_MULTIPLIER = 0x2545F4914F6CDD1DULL;

// The seed's starting value, also the fallback that keeps the state away from 0.
constexpr uint64_t SEED_FALLBACK = 88172645463325252ULL;

// Raises the count message unless the built-in got exactly expected arguments.
static void expect_count(Builtin builtin, int32_t arg_count, int32_t expected) {
    if (arg_count != expected) {
        raise_error(MSG_WRONG_VALUE_COUNT, builtin_texts[builtin], expected, arg_count);
    }
}

// Raises the none-here message for none.
static void refuse_none(Value value) {
    if (value.type == VAL_NONE) {
        raise_error(MSG_NONE_NOT_ALLOWED_HERE);
    }
}

// Halves go away from zero; the sums are computed in doubles.
static double round_half_away(double x) {
    return x < 0.0 ? -std::floor(0.5 - x) : std::floor(x + 0.5);
}

// min and max: the current value is replaced only by a strictly better argument, so the
// earliest of equal values stays and a later NaN is never taken.
static Value min_or_max(Builtin builtin, const Value* args, int32_t arg_count) {
    if (arg_count < 2) {
        raise_error(MSG_NEEDS_AT_LEAST, builtin_texts[builtin], 2);
    }
    double current = require_number(args[0]);
    for (int32_t i = 1; i < arg_count; ++i) {
        double next = require_number(args[i]);
        if (builtin == BUILTIN_MIN ? current > next : next > current) {
            current = next;
        }
    }
    return make_number(current);
}

// random(a, b): a whole number between the bounds, which may come in either order.
static Value random_between(const Value* args) {
    double a = require_number(args[0]);
    double b = require_number(args[1]);
    double low = std::ceil(b < a ? b : a);
    double high = std::floor(a > b ? a : b);
    if (low > high) {
        raise_error(MSG_NO_WHOLE_NUMBER_IN_RANGE);
    }
    return make_number(random_in_range(random_step(), low, high));
}

// The first position from p on (before end) that is not a digit.
static const char* skip_digits(const char* p, const char* end) {
    while (p < end && is_digit(*p)) {
        ++p;
    }
    return p;
}

// The value of the digits and "." in [start, end): short runs of digits alone are whole numbers
// below 2^53, exact as they are; anything else goes through strtod on a terminated copy.
static double number_of_literal(const char* start, const char* end) {
    bool negative = *start == '-';
    const char* digits = negative ? start + 1 : start;
    if (end - digits <= 15 && skip_digits(digits, end) == end) {
        int64_t whole = 0;
        for (const char* p = digits; p < end; ++p) {
            whole = whole * 10 + (*p - '0');
        }
        return negative ? -static_cast<double>(whole) : static_cast<double>(whole);
    }
    TextBuffer* buffer = &InterpState.convert_buffer;
    buffer->length = 0;
    text_append(buffer, start, static_cast<uint64_t>(end - start));
    return strtod(buffer->data, nullptr);
}

// Spaces, an optional "-", digits, optionally "." and digits, spaces; anything else is none.
static Value text_to_number(Value text) {
    const char* p = text.text;
    const char* end = text.text + text.length;
    while (p < end && *p == ' ') {
        ++p;
    }
    const char* start = p;
    if (p < end && *p == '-') {
        ++p;
    }
    if (p == end || !is_digit(*p)) {
        return make_none();
    }
    p = skip_digits(p, end);
    if (p < end && *p == '.') {
        ++p;
        if (p == end || !is_digit(*p)) {
            return make_none();
        }
        p = skip_digits(p, end);
    }
    const char* literal_end = p;
    while (p < end && *p == ' ') {
        ++p;
    }
    if (p != end) {
        return make_none();
    }
    return make_number(number_of_literal(start, literal_end));
}

static Value builtin_len(Value value) {
    refuse_none(value);
    if (value.type == VAL_TEXT) {
        return make_number(static_cast<double>(text_char_count(value)));
    }
    if (value.type != VAL_LIST) {
        raise_error(MSG_LEN_NEEDS_TEXT_OR_LIST);
    }
    return make_number(value.list->count);
}

static Value builtin_num(Value value) {
    refuse_none(value);
    if (value.type == VAL_NUMBER) {
        return value;
    }
    if (value.type != VAL_TEXT) {
        raise_error(MSG_NUM_NEEDS_TEXT_OR_NUMBER);
    }
    return text_to_number(value);
}

// A text stays the same text; anything else becomes a new text of its text form.
static Value builtin_str(Value value) {
    refuse_none(value);
    return value.type == VAL_TEXT ? value : text_form_of(value);
}

static Value builtin_add(Value list, Value item) {
    refuse_none(list);
    if (list.type != VAL_LIST) {
        raise_error(MSG_FIRST_VALUE_NOT_LIST, builtin_texts[BUILTIN_ADD]);
    }
    list_append(list.list, item);
    return make_none();
}

// sqrt, abs, floor and round: exactly one number.
static Value one_number(Builtin builtin, const Value* args, int32_t arg_count) {
    expect_count(builtin, arg_count, 1);
    double x = require_number(args[0]);
    switch (builtin) {
    case BUILTIN_SQRT:
        if (x < 0.0) { // -0 passes
            raise_error(MSG_SQRT_OF_NEGATIVE);
        }
        return make_number(std::sqrt(x));
    case BUILTIN_ABS:
        return make_number(std::fabs(x));
    case BUILTIN_FLOOR:
        return make_number(std::floor(x));
    default:
        return make_number(round_half_away(x));
    }
}

Value call_builtin(Builtin builtin, const Value* args, int32_t arg_count) {
    switch (builtin) {
    case BUILTIN_SQRT:
    case BUILTIN_ABS:
    case BUILTIN_FLOOR:
    case BUILTIN_ROUND:
        return one_number(builtin, args, arg_count);
    case BUILTIN_MIN:
    case BUILTIN_MAX:
        return min_or_max(builtin, args, arg_count);
    case BUILTIN_RANDOM:
        expect_count(builtin, arg_count, 2);
        return random_between(args);
    case BUILTIN_LEN:
        expect_count(builtin, arg_count, 1);
        return builtin_len(args[0]);
    case BUILTIN_NUM:
        expect_count(builtin, arg_count, 1);
        return builtin_num(args[0]);
    case BUILTIN_STR:
        expect_count(builtin, arg_count, 1);
        return builtin_str(args[0]);
    case BUILTIN_ADD:
        expect_count(builtin, arg_count, 2);
        return builtin_add(args[0], args[1]);
    case BUILTIN_COUNT:
        break;
    }
    return make_none();
}

// One xorshift step of x (shifts 12, 25, 27); never turns a state other than 0 into 0.
static uint64_t xorshift(uint64_t x) {
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    return x;
}

uint64_t random_step() {
    InterpState.random_state = xorshift(InterpState.random_state);
    return InterpState.random_state;
}

double random_in_range(uint64_t output, double low, double high) {
    // the top 53 bits of the scrambled output, as a double in [0, 1)
    double unit = static_cast<double>((output * RANDOM_MULTIPLIER) >> 11) * 0x1.0p-53;
    double r = std::floor((high - low + 1.0) * unit) + low;
    return high < r ? high : r;
}

// The splitmix64 finisher: a bijection in which every bit of x can change every bit of the result.
static uint64_t mix_bits(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

uint64_t random_seed_from(const uint64_t* sources, int32_t count) {
    uint64_t s = SEED_FALLBACK;
    for (int32_t i = 0; i < count; ++i) {
        s = mix_bits(s ^ sources[i]);
    }
    if (s == 0) {
        s = SEED_FALLBACK;
    }
    for (int32_t i = 0; i < 8; ++i) {
        s = xorshift(s);
    }
    return s;
}

// The wall clock and the steady clock in their own finest ticks (nanoseconds on Linux), the
// process id, the time in seconds, the processor time and a stack address: runs started in the
// same tick of one clock still differ in the other and in their process ids, with or without
// address randomisation.
void seed_random() {
    int marker = 0; // its address adds the stack position to the seed
    uint64_t sources[] = {
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()),
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
        platform_process_id(),
        static_cast<uint64_t>(static_cast<int64_t>(time(nullptr))),
        static_cast<uint64_t>(static_cast<int64_t>(clock())),
        static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&marker)),
    };
    InterpState.random_state = random_seed_from(sources, static_cast<int32_t>(std::size(sources)));
}
