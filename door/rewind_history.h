// The last moments of play, kept at every frame's end, and the way back
// through them. Reached through the front door (door/machine_door.h), on the
// emulation thread.
//
// Every few frames the whole machine is kept, packed (a key moment); for
// every frame, where the joypad journal stood (memory/joypad_journal.h). Going
// back one frame takes the key moment at or before it and runs the frames
// between again with the keys the machine saw the first time, so the machine
// that comes out is, byte for byte, the one that ended that frame.
#pragma once

#include <cstddef>
#include <cstdint>

// How much play is kept: 0 keeps nothing (until a host asks, as the desktop
// program does with its setting, default REWIND_DEFAULT_SECONDS); at most
// REWIND_MOST_SECONDS.
constexpr int REWIND_DEFAULT_SECONDS = 60;
constexpr int REWIND_MOST_SECONDS = 600;
// Frames between key moments.
constexpr int REWIND_KEY_EVERY = 32;

// Any thread: the seconds to keep (out-of-range values are clamped); the
// emulation thread takes a change at the next frame's end, dropping the
// history when it shrinks to nothing.
void SetRewindSeconds(int seconds);
int RewindSeconds();

// Forgets everything kept; the next frame's end starts again (a cartridge
// or a state was loaded, or the cartridge is gone).
void ClearRewindHistory();

// A frame ended after `cycles` of machine time, with `passes` counted by the
// door since it started: keeps where it ended.
void KeepFrameInHistory(uint32_t cycles, uint64_t passes);

// Puts the machine back to the end of the frame before the one it is at, and
// forgets the frames after that: play goes on from there. False, changing
// nothing, when there is no earlier frame. `cycles` gets the machine time of
// the frame left behind, for pacing the way back as the way forward was, and
// `passes` the door's pass count at the end of the frame gone back to.
// `runFrame` runs one frame with no host work (the door's) and tells whether
// the frame ended; should it not, or should it serve a load that clears the
// history, the step ends there, false, and the history starts afresh.
bool StepBackOneFrame(uint32_t* cycles, uint64_t* passes, bool (*runFrame)());

// How many frames could be gone back now; and the packed bytes kept.
size_t RewindFramesKept();
size_t RewindBytesKept();

// While held, a step back goes no further than the frame the machine was at
// when it was taken (an input recording starts there).
void HoldRewindFloor(bool hold);
