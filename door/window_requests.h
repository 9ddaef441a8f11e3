// The window thread's requests to the emulation thread, for the door's own
// files: each is served between passes (ServeHostRequests).
#pragma once

// Emulation thread: takes the cheat dialog's list (STATE_REQUEST_CHEATS).
void ServeCheatRequest();
