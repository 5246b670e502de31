// The message catalogues of the two editions, as their listing programs print them, and the
// Korean error line derived from an English one through them.
#pragma once

#include <string>
#include <vector>

// One edition's message catalogue.
struct Catalogue {
    std::vector<std::string> messages; // the error message formats, in message order
    std::string usage;                 // the usage line of the console program
    std::string error_prefix;          // what stands before every error line
};

// Reads a catalogue listing: the output of a listing program (tests/tools/messages.cpp), run
// when listing is a program, or read from listing when it is a file holding that output.
bool load_catalogue(const std::string& listing, Catalogue* catalogue, std::string* problem);

// The Korean error line that stands for an English error text ("FILE:LINE: MESSAGE" or
// "FILE: MESSAGE", without the error prefix). False, with *problem saying why, when no entry
// of the catalogue matches or entries match in ways that give different lines.
bool derive_korean(const std::string& english, const Catalogue& en, const Catalogue& ko,
                   std::string* korean, std::string* problem);
