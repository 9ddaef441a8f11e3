// PLACEHOLDER until the reset lands.
#include "core/reset.h"
void ResetMachine() {}
