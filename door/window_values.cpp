// Values the window thread sets for the machine: the pause, the end, the
// joypad keys, the main window, the dialog folder.
#include <string>

#include "core/machine_state.h"
#include "door/door_state.h"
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

void SetDialogFolder(const char* folder) { StoreSharedPath(Machine.RomDirectory, folder); }

std::string DialogFolder() {
    char folder[PATH_CAPACITY];
    LoadSharedPath(Machine.RomDirectory, folder);
    return folder;
}

std::string RequestedCartridgePath() {
    char path[PATH_CAPACITY];
    LoadSharedPath(Machine.RomPath, path);
    return path;
}

uint64_t PassesRun() { return PassCount; }
