// Running the machine to the end of a frame, for the door's own files: the
// public run functions (door/machine_door.h) are built on these.
#pragma once

#include "door/machine_door.h"  // FrameRun

// Runs to the next frame's end, serving requests on the way; the frame-end
// work is the caller's.
FrameRun RunFrame(uint64_t passLimit);

// Whether the run ended a frame (presented, LCD off or quiet).
bool EndedAFrame(const FrameRun& run);

// What every ended frame leaves: the battery save's check, the rewind
// history's snapshot and a recording's last picture.
void KeepEndedFrame(const FrameRun& run);
