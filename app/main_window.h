// The main window and the start and end of everything the machine needs.
#pragma once

#include <cstdint>
#include <thread>

class QMainWindow;
class QWidget;

extern QMainWindow* AppWindow;  // the main window; also recorded in Machine.MainWindow
extern QWidget* PictureWidget;  // the client area: the picture, stretched over it
extern int32_t FrameExtraWidth;   // window width minus client width, measured at creation
extern int32_t FrameExtraHeight;  // window height minus client height, measured at creation
extern std::thread EmulationThreadHandle;

// Creates the main window ("Zolvo", menu, icon) and does the creation work in
// order: presenter, opcode table, tile table, reset, Paused, the emulation
// thread, 100 ms wait, dialog folder ".", client area 320 x 288 at 50, 50.
// Then applies the remembered settings (startup_settings.h) and starts the
// game controllers. Records MainWindow afterwards. The caller shows the window.
void CreateMainWindow();

// Gives the picture a client area of 160k x 144k and puts the window at 50, 50
// (leaving fullscreen first). k is remembered as the Resolution choice.
void SetClientScale(int k);

// Closes the main window from the event loop, as Escape and Exit do.
void PostWindowDestroy();
// Ends the event loop with exit code 0 once control is back in it.
void PostQuit();

// Program end, in order: the settings written, the controllers closed,
// Paused 1, Running 0, join the emulation thread, free
// the ROM image, the opcode table and the presenter. Deletes the window.
void EndProgram();
