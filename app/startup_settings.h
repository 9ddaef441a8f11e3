// The remembered settings put to work when the window is made, and taken
// from the window when the program ends.
#pragma once

// Window creation, after the specified start-up steps: reads the settings
// file and applies the key bindings, the Recent list, the Resolution and its
// picture options, the machine model (app/machine_choice.h), the window position (if it is on a screen), the dialog folder (if it still
// exists) and fullscreen. Without a settings file nothing changes.
void ApplySettingsAtStart();

// Program end, while the window still exists: records the window's position
// (the one before fullscreen), fullscreen, the picture options and the
// dialog folder, and writes
// the settings file.
void SaveSettingsAtEnd();
