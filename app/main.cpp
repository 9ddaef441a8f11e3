// zolvo: the desktop program. `zolvo [ROM]`, or `zolvo --version`.
#include <cstdio>
#include <cstring>

#include "app/program.h"
#include "core/program_version.h"

int main(int argc, char** argv) {
    // Answered before anything of Qt starts, so it needs no display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("zolvo %s\n", PROGRAM_VERSION);
        return 0;
    }
    return RunProgram(argc, argv);
}
