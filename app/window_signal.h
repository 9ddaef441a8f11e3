// How the emulation thread hands work to the window thread: a repaint, a new
// caption, a message to show. The emulation thread never touches a Qt object
// and never waits; it sets what is to be done in plain atomics and wakes the
// window thread through an eventfd that a socket notifier watches there.
#pragma once

// Window thread: opens the wake-up channel (before the emulation thread
// starts) and closes it (after the emulation thread has ended). Work still
// waiting at the close is dropped. Both are harmless when repeated.
void OpenWindowSignal();
void CloseWindowSignal();

// Emulation thread. Each does nothing while the channel is closed.
void SignalRepaint();                 // repaint the picture; coalesced until done
void SignalCaption(const char* text); // the newest caption wins
void SignalMessage(const char* text); // shown in order; a few wait at most

// Window thread: does what waits now (tests call it instead of spinning the
// event loop until the notifier fires).
void DoSignalledWork();
