// Game controllers through SDL2's game-controller layer (only that subsystem:
// the window stays Qt's). The first controller connected drives the joypad:
// D-pad and left stick (beyond a dead zone) the directions, the south face
// button A, the east one B, Start Start, Back Select. The window thread polls
// SDL on a timer and sets the buttons as the keyboard does (joypad_input.h);
// a controller plugged in later is taken up, and one unplugged lets go of all
// it held.
#pragma once

// Starts SDL's game-controller subsystem and the polling timer (window
// creation). Without it (no SDL, an error) the program goes on without
// controllers, with a note on stderr.
void StartGamepads();
// Stops the timer, closes the controller and ends the subsystem (program end).
void StopGamepads();

// One poll: takes SDL's waiting events and sets the buttons from the
// controller's state (the timer calls it; tests call it directly).
void PollGamepads();

// Whether a controller is driving the joypad.
bool HasGamepad();
