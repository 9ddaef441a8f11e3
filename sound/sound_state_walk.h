// Saving and loading the sound unit with the machine.
#pragma once

struct StateStream;

// Walks every field of Machine.Sound through `s` (both directions).
void WalkSoundState(StateStream& s);
