// The main window's two widgets and the requests that close it. The lowest
// part of the shell: every unit that touches the window finds it here, while
// the window's creation and the program's end (main_window.h) sit on top.
#pragma once

class QMainWindow;
class QWidget;

extern QMainWindow* AppWindow;  // the main window (a GameWindow); also handed to the machine
extern QWidget* PictureWidget;  // the client area (a PictureView): the picture, stretched over it

// Closes the main window from the event loop, as Escape and Exit do.
void PostWindowDestroy();
// Ends the event loop with exit code 0 once control is back in it.
void PostQuit();
