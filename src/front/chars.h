// The character classes of the language's source text: ASCII letters, digits and the bytes
// that may continue a name. Bytes of 128 and above belong to none of them.
#pragma once

inline bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A byte that may start a name: a letter or '_'.
inline bool is_name_start(char c) { return is_ascii_letter(c) || c == '_'; }

// A byte that may continue a name: a letter, a digit or '_'.
inline bool is_name_byte(char c) { return is_name_start(c) || is_digit(c); }

// A blank between the tokens of a line, or between the file names of a load line: a space or a
// tab.
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A byte that the end of a line may carry and that is cut off with it: a blank or a carriage
// return.
inline bool is_trailing_blank(char c) { return is_blank(c) || c == '\r'; }

// True when text starts with word and no name byte follows it, so that "load x" and "else:"
// count as the word but "loading = 1" and "elsewhere = 1" do not.
inline bool starts_with_word(const char* text, const char* word) {
    for (; *word != '\0'; text++, word++) {
        if (*text != *word) {
            return false;
        }
    }
    return !is_name_byte(*text);
}
