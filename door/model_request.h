// The window thread's choice of the machine model, served between frames: a
// running game restarts in the chosen model as a fresh load of its file does
// (RequestMachineModel in door/machine_door.h).
#pragma once

// Emulation thread: serves the window thread's request; its model waits in
// Machine.StateSlot.
void ServeModelRequest();

// Emulation thread (or a host's own), in a load just before its resets: the
// model chosen for the next load, if one waits, becomes the machine's.
void TakeChosenModel();

// A host's own choice (SetMachineModel) replaces one still waiting.
void ForgetChosenModel();
