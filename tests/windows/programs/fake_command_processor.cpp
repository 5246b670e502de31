// Stands in for the command processor in the console tests: instead of running a command it
// writes its command line, as "<command ARGUMENTS>", to standard output, so that a test can see
// where in the output a clear-screen request ran its command, and which command.
#include <cstdio>

int main(int argc, char** argv) {
    std::fputs("<command", stdout);
    for (int i = 1; i < argc; i++) {
        std::printf(" %s", argv[i]);
    }
    std::fputs(">", stdout);
    return 0;
}
