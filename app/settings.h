// What the desktop program remembers between runs, kept with QSettings in an
// INI file in the user's configuration folder ($XDG_CONFIG_HOME/Zolvo/zolvo.ini,
// usually ~/.config/Zolvo/zolvo.ini). A missing file, a missing key or a value
// that cannot be used leaves that setting at its default, so a damaged file
// never stops the program.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include "door/rewind_history.h"

class QSettings;

constexpr int RECENT_LIMIT = 8;  // cartridges in Files -> Recent
constexpr int DEFAULT_SCALE = 2;
constexpr int DEFAULT_DEAD_ZONE = 8000;  // of the stick's 32767 each way

// Window thread only. The defaults are the program's behaviour without a file.
struct RememberedSettings {
    int Scale = DEFAULT_SCALE;  // the Resolution choice, 1 to 4
    bool Fullscreen = false;
    bool HasPosition = false;   // false: the window starts at 50, 50
    QPoint Position;            // the window's (frame's) top-left corner
    QString RomFolder;          // the file dialog's folder; empty: "."
    QStringList Recent;         // cartridges, newest first, at most RECENT_LIMIT
    QString Keys[8];            // joypad key names by button (door/joypad_keys.h); empty: default
    int DeadZone = DEFAULT_DEAD_ZONE;
    bool SoundOn = true;        // Sound > On / Off
    bool SoundStereo = true;    // Sound > Settings > Mono / Stereo
    int SoundRate = 22050;      // Sound > Settings > Rate; a rate not in the menu is ignored
    int RewindSeconds = REWIND_DEFAULT_SECONDS;  // play kept for going back; 0: none
    bool ColourCorrection = false;  // Resolution > Colour Correction
    bool FrameBlending = false;     // Resolution > Frame Blending
    bool IntegerScaling = true;     // Resolution > Integer Scaling (fullscreen only)
    int Model = 0;                  // Machine > Zolvo Model (0) / Console Model (1), by name in the file
};

extern RememberedSettings Settings;

// The settings file's path.
QString SettingsFileName();
// Reads the file into Settings (defaults for whatever is missing or unusable).
void LoadSettings();
// Writes Settings to the file.
void SaveSettings();

// One pass over every setting that serves both directions, so reading and
// writing can never disagree: a new setting is one Walk line in WalkSettings.
struct SettingsWalk {
    QSettings* File;
    bool Saving;
};
void WalkInt(SettingsWalk& walk, const char* key, int& value, int low, int high);
void WalkBool(SettingsWalk& walk, const char* key, bool& value);
void WalkString(SettingsWalk& walk, const char* key, QString& value);
// One of `count` choices, kept in the file by its name from `names`.
void WalkChoice(SettingsWalk& walk, const char* key, int& value, const char* const* names, int count);
void WalkStringList(SettingsWalk& walk, const char* key, QStringList& value, int limit);
// A point that is present only when `has` (read: set when usable).
void WalkPoint(SettingsWalk& walk, const char* key, bool& has, QPoint& value);
