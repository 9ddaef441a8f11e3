/*
 * Puts the remembered settings into the audio, picture, menu and window state at start, and copies
 * that live state back into Settings before writing it at the end. ApplySettingsAtStart loads the
 * file first, so every later step reads loaded values; steps that need the window are skipped
 * without one.
 */
#include "app/startup_settings.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>

#include "app/app_window.h"
#include "app/audio_output.h"
#include "app/fullscreen.h"
#include "app/key_bindings.h"
#include "app/machine_choice.h"
#include "app/main_menu.h"
#include "app/presenter.h"
#include "app/recent_files.h"
#include "app/settings.h"
#include "app/window_size.h"
#include "door/machine_door.h"

void ApplySettingsAtStart() {
    ResetFullscreen();
    LoadSettings();
    ApplyKeyBindings();
    RefreshRecentMenu();
    SetAudioOn(Settings.SoundOn);
    SetAudioStereo(Settings.SoundStereo);
    SetAudioRate(Settings.SoundRate);  // one the menu does not offer is ignored
    SetRewindSeconds(Settings.RewindSeconds);
    SetColourCorrection(Settings.ColourCorrection);
    SetFrameBlending(Settings.FrameBlending);
    SetIntegerScaling(Settings.IntegerScaling);
    ApplyModelAtStart();
    // Without a window, the audio and picture options above still take effect.
    if (!AppWindow) return;
    ShowMachineModel(AppWindow->menuBar());
    ShowSoundSettings(AppWindow->menuBar());
    ShowPictureSettings(AppWindow->menuBar());
    // SetClientScale moves the window to 50, 50, so the remembered position is applied after it
    // and wins.
    if (Settings.Scale != DEFAULT_SCALE) SetClientScale(Settings.Scale);
    // A screen that was there last time may be gone: then 50, 50 it is.
    if (Settings.HasPosition && QGuiApplication::screenAt(Settings.Position)) AppWindow->move(Settings.Position);
    if (!Settings.RomFolder.isEmpty() && QFileInfo(Settings.RomFolder).isDir()) {
        // encodeName gives the file system's 8-bit form for the char* call; decodeName at the end
        // reverses it.
        QByteArray folder = QFile::encodeName(Settings.RomFolder);
        SetDialogFolder(folder.constData());
    }
    // Last, because SetClientScale leaves fullscreen.
    if (Settings.Fullscreen) EnterFullscreen();
}

void SaveSettingsAtEnd() {
    if (AppWindow) {
        Settings.HasPosition = true;
        // The position before fullscreen, so a fullscreen close still remembers the windowed
        // place.
        Settings.Position = NormalWindowGeometry().topLeft();
        Settings.Fullscreen = IsFullscreen();
    }
    Settings.SoundOn = AudioOn();
    Settings.SoundStereo = AudioStereo();
    Settings.SoundRate = AudioRate();
    Settings.ColourCorrection = ColourCorrection();
    Settings.FrameBlending = FrameBlending();
    Settings.IntegerScaling = IntegerScaling();
    Settings.RomFolder = QFile::decodeName(DialogFolder().c_str());
    SaveSettings();
}
