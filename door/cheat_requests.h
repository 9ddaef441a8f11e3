// The cheat dialog's list on its way to the emulation thread.
#pragma once

// Emulation thread: takes the list (STATE_REQUEST_CHEATS) and makes it the
// running cartridge's active cheats.
void ServeCheatRequest();
