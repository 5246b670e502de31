// Writes the console's output code page, as "output code page N", for the console tests: run
// before and after nuv in one console, it shows whether nuv set the code page back.
#include <windows.h>

#include <cstdio>

int main() {
    std::printf("output code page %u\n", GetConsoleOutputCP());
    return 0;
}
