// The program's entry work: create the window, run the event loop, end.
#pragma once

// Runs the desktop program: `zolvo [--model zolvo|console] [link options] [ROM]`.
// Returns the exit code.
int RunProgram(int argc, char** argv);

// Loads `path` at start through the same road as the file dialog; a file the
// load would refuse is reported in a message box. False if it was refused.
bool LoadStartupCartridge(const char* path);
