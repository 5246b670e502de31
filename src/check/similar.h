// Names that look alike: how far apart two names are as typing mistakes go, and the closest of
// several candidates, for the "did you mean" of a hint.
#pragma once

#include <cstdint>

#include "memory/names.h"

// Comparisons of names that one check may make; past them no more suggestions are looked for,
// so that a program of very many names costs no more than a fraction of a second.
constexpr int64_t NAME_COMPARISONS_PER_CHECK = 2000000;

// The closest candidate seen so far for a written name.
struct Closest {
    Name name;          // the candidate, or null while none was close enough
    int32_t distance;   // its distance (see name_distance)
    int64_t* remaining; // comparisons left to the check, lowered by each one made
};

// How far written is from candidate, in half steps: 1 when they differ only in capitals, else
// twice the number of letters inserted, deleted, replaced or swapped with a neighbour; -1 when
// they are too far apart to be taken for one another. Short names are too far unless they differ
// only in capitals: under 3 letters any other change makes another word. One change is allowed
// up to 5 letters, two from 6 on. The same name is -1.
int32_t name_distance(Name written, Name candidate);

// Takes candidate into best when it is close to written and closer than best's name, or as close
// and first in byte order, so that the choice never depends on the order of the candidates.
// Does nothing once the check has no comparisons left.
void consider_name(Closest* best, Name written, Name candidate);
