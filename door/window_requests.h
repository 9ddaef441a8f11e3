// The window thread's requests to the emulation thread, for the door's own
// files: each is served between passes (ServeHostRequests).
#pragma once

#include <atomic>
#include <cstdint>

// Window thread: waits until the emulation thread has taken the request in
// `slot` (it clears it once it has read what came with it). The loop serves
// a request within about a millisecond, paused or not; requests come from
// keys and menus, far apart, so after two seconds the wait gives up and the
// new request replaces the old.
void WaitForFreeSlot(const std::atomic<uint8_t>& slot);

// Emulation thread: takes the cheat dialog's list (STATE_REQUEST_CHEATS).
void ServeCheatRequest();
