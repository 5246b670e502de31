// The keyword table and its interned Names, which outlive a run's state and are written anew at
// the start of every run.
#include "front/keywords.h"

#include <iterator>

// In Keyword order. Its size is not given, so adding or deleting a keyword on only one side
// fails the check below.
static const char* const keyword_texts[] = {
    "app",    "module", "load", "init",    "return", "print",    "if",   "else", "while",
    "repeat", "for",    "to",   "in",      "break",  "continue", "and",  "or",   "not",
    "true",   "false",  "none", "trigger", "until",  "clear",    "wait", "exit",
};

static_assert(std::size(keyword_texts) == KEYWORD_COUNT, "keyword table out of step with Keyword");

static Name keyword_names[KEYWORD_COUNT];

void intern_keywords() { intern_tagged_names(keyword_texts, KEYWORD_COUNT, true, keyword_names); }

const char* keyword_text(Keyword keyword) { return keyword_texts[keyword]; }

Name keyword_name(Keyword keyword) { return keyword_names[keyword]; }
