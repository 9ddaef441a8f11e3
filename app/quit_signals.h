// The ways a desktop session ends a program from outside: Ctrl+C in the
// terminal (SIGINT), the session's kill at logout (SIGTERM), a closed terminal
// (SIGHUP), and the display connection going away.
#pragma once

// Before the window and anything of SDL exist: keeps SDL from taking SIGINT
// and SIGTERM, and makes SIGINT, SIGTERM and SIGHUP close the main window from
// the event loop, as Escape does, so that the program ends the usual way
// (battery save, settings, the emulation thread joined, exit code 0).
void InstallQuitSignals();

// After the main window was made: if the program is ended inside the event
// loop by an exit() it did not ask for (Qt's and Xlib's answer to a lost
// display connection), the battery save and the settings are still written
// and the emulation thread is joined; then the process ends with code 1.
void GuardAgainstLostDisplay();

// The normal program end has run: the guard above has nothing left to do.
void ProgramEndedNormally();
