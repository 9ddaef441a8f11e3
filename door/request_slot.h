// A request slot between the window thread and the emulation thread: the
// window thread raises it once what comes with the request is in place, the
// emulation thread lowers it once it has taken that.
#pragma once

#include <atomic>
#include <cstdint>

// Window thread: waits until the emulation thread has taken the request in
// `slot`. The loop serves a request within about a millisecond, paused or
// not; requests come from keys and menus, far apart, so after two seconds the
// wait gives up and the new request replaces the old.
void WaitForFreeSlot(const std::atomic<uint8_t>& slot);
