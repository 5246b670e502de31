// The distance of two names: the optimal string alignment distance (inserts, deletes,
// replacements and swaps of neighbours, each once at a place) over bytes, in a small fixed table.
#include "check/similar.h"

#include <cstring>

// Longest name that is compared; a longer one is never offered nor given a suggestion.
constexpr int32_t LONGEST_COMPARED = 48;

// Changes allowed up to this many letters: one; from the next length on: two.
constexpr int32_t ONE_CHANGE_UP_TO = 5;

// Shortest name that a change other than capitals may turn into another.
constexpr int32_t SHORTEST_CHANGED = 3;

static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when the names are the same but for capitals.
static bool same_but_capitals(Name a, Name b, int32_t length) {
    for (int32_t i = 0; i < length; i++) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

static int32_t smallest(int32_t a, int32_t b) { return a < b ? a : b; }

// The optimal string alignment distance of a (n bytes) and b (m bytes), both within the bound.
static int32_t alignment_distance(Name a, int32_t n, Name b, int32_t m) {
    int32_t d[LONGEST_COMPARED + 1][LONGEST_COMPARED + 1];
    for (int32_t i = 0; i <= n; i++) {
        d[i][0] = i;
    }
    for (int32_t j = 0; j <= m; j++) {
        d[0][j] = j;
    }
    for (int32_t i = 1; i <= n; i++) {
        for (int32_t j = 1; j <= m; j++) {
            int32_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int32_t best =
                smallest(smallest(d[i - 1][j] + 1, d[i][j - 1] + 1), d[i - 1][j - 1] + cost);
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                best = smallest(best, d[i - 2][j - 2] + 1);
            }
            d[i][j] = best;
        }
    }
    return d[n][m];
}

int32_t name_distance(Name written, Name candidate) {
    int32_t n = name_length(written), m = name_length(candidate);
    int32_t difference = n > m ? n - m : m - n;
    if (written == candidate || n > LONGEST_COMPARED || m > LONGEST_COMPARED || difference > 2) {
        return -1;
    }
    if (n == m && same_but_capitals(written, candidate, n)) {
        return 1;
    }
    if (smallest(n, m) < SHORTEST_CHANGED) {
        return -1;
    }
    int32_t allowed = (n > m ? n : m) <= ONE_CHANGE_UP_TO ? 1 : 2;
    int32_t changes = alignment_distance(written, n, candidate, m);
    return changes <= allowed ? 2 * changes : -1;
}

void consider_name(Closest* best, Name written, Name candidate) {
    if (*best->remaining <= 0) {
        return;
    }
    --*best->remaining;
    int32_t distance = name_distance(written, candidate);
    if (distance < 0) {
        return;
    }
    if (best->name == nullptr || distance < best->distance ||
        (distance == best->distance && std::strcmp(candidate, best->name) < 0)) {
        best->name = candidate;
        best->distance = distance;
    }
}
