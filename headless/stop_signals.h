// Ctrl+C (SIGINT) and SIGTERM end a headless run early but whole: the run
// stops at the end of the frame under way and writes everything it would have
// written at its normal end (battery save, --save-state, --audio, pictures).
#pragma once

// Catches SIGINT and SIGTERM for the rest of the run. A second one of either
// ends the program at once, the default way.
void InstallStopSignals();

// The signal that asked the run to stop, or 0. Read at each frame's end.
int StopSignal();

// At the end of a run: 0 for a normal end; after a stop signal, a note on
// stderr and the shell's code for that signal (128 + its number: 130, 143).
int StopExitCode();
