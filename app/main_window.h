// The main window's creation and the start and end of everything the machine
// needs. The window itself is in app_window.h, its size in window_size.h.
#pragma once

#include <thread>

extern std::thread EmulationThreadHandle;

// Creates the main window ("Zolvo", menu, icon) and does the creation work in
// order: presenter, opcode table, tile table, reset, Paused, the emulation
// thread, 100 ms wait, dialog folder ".", client area 320 x 288 at 50, 50.
// Then applies the remembered settings (startup_settings.h) and starts the
// game controllers. Hands the window to the machine afterwards
// (SetMainWindow). The caller shows the window.
void CreateMainWindow();

// Program end, in order: the settings written, the controllers closed, the
// emulation stopped (StopEmulation), the emulation thread joined, the ROM
// image, the opcode table and the presenter freed. Deletes the window.
void EndProgram();

// The program end when the display connection is gone and the window can no
// longer be asked anything new: the settings written (from what the window
// last reported), the emulation thread joined, the battery save written, a
// save problem reported on stderr. The window is left alone.
void EndProgramWithoutDisplay();
