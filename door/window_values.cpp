// Values the window thread sets for the machine: the pause, the end, the
// joypad keys, the main window, the dialog folder. Each is the window
// thread's alone to write.
#include <string>

#include "core/machine_state.h"
#include "door/machine_door.h"

void SetPaused(bool paused) {
    Machine.Paused.store(paused ? 1 : 0);
    WakeEmulationThread();
}

void TogglePaused() { SetPaused(!IsPaused()); }

bool IsPaused() { return Machine.Paused.load() != 0; }

void StopEmulation() {
    Machine.Paused.store(1);
    Machine.Running.store(0);
    WakeEmulationThread();
}

void SetJoypadKey(int key, bool held) {
    if (key < 0 || key >= 8) return;
    Machine.JoypadKeys[key].store(held ? 0 : 1, std::memory_order_relaxed);
}

void SetMainWindow(void* window) { Machine.MainWindow.store(window); }

namespace {

// The window thread's own: set when it hands a file over or from its settings.
std::string DialogFolderPath;

}  // namespace

void SetDialogFolder(const char* folder) { DialogFolderPath = folder; }

std::string DialogFolder() { return DialogFolderPath; }
