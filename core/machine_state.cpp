/*
 * Defines the one emulated-machine record and the host platform services record that the other
 * units reach directly.
 */
#include "core/machine_state.h"

#include "core/platform.h"

MachineState Machine;
// The sequencer tests the PresentFrame hook before calling it, so the hook may stay null.
PlatformServices Platform;
