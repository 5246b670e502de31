// The 26 keywords of the language, the same in both editions. They are interned and tagged at
// the start of every run, so the tokenizer's names can be recognised as keywords by their tag.
#pragma once

#include <cstdint>

#include "memory/names.h"

// Keywords, in the order of keyword_texts.
enum Keyword : int32_t {
    KW_APP,
    KW_MODULE,
    KW_LOAD,
    KW_INIT,
    KW_RETURN,
    KW_PRINT,
    KW_IF,
    KW_ELSE,
    KW_WHILE,
    KW_REPEAT,
    KW_FOR,
    KW_TO,
    KW_IN,
    KW_BREAK,
    KW_CONTINUE,
    KW_AND,
    KW_OR,
    KW_NOT,
    KW_TRUE,
    KW_FALSE,
    KW_NONE,
    KW_TRIGGER,
    KW_UNTIL,
    KW_CLEAR,
    KW_WAIT,
    KW_EXIT,
    KEYWORD_COUNT
};

// Interns the keywords in table order and tags them. Part of every run's start.
void intern_keywords();

// The text of a keyword, as a program writes it.
const char* keyword_text(Keyword keyword);

// The interned Name of a keyword (valid once the run has interned the keywords).
Name keyword_name(Keyword keyword);

// The keyword that name is, or KEYWORD_COUNT when it is none.
inline Keyword keyword_of(Name name) {
    int32_t keyword = name_keyword(name);
    return keyword < 0 ? KEYWORD_COUNT : static_cast<Keyword>(keyword);
}

inline bool is_keyword(Name name) { return name_keyword(name) >= 0; }
