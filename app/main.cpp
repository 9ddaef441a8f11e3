// zolvo: the desktop program. `zolvo [ROM]`.
#include "app/program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
