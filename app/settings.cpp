// Reading and writing the remembered settings. QSettings gives back strings
// from a hand-edited file, so every value is checked on the way in.
#include "app/settings.h"

#include <QSettings>

#include <cstdio>

#include "door/joypad_keys.h"
#include "door/machine_door.h"  // MachineModelName

RememberedSettings Settings;

namespace {


// One key list drives both LoadSettings and SaveSettings. Each line names the key and the field,
// and for numbers the inclusive range a read value must fall in.
void WalkSettings(SettingsWalk& walk) {
    RememberedSettings& s = Settings;
    WalkInt(walk, "window/scale", s.Scale, 1, 4);
    WalkBool(walk, "window/fullscreen", s.Fullscreen);
    WalkPoint(walk, "window/position", s.HasPosition, s.Position);
    WalkString(walk, "files/folder", s.RomFolder);
    WalkStringList(walk, "files/recent", s.Recent, RECENT_LIMIT);
    WalkString(walk, "keys/up", s.Keys[JOYPAD_UP]);
    WalkString(walk, "keys/down", s.Keys[JOYPAD_DOWN]);
    WalkString(walk, "keys/left", s.Keys[JOYPAD_LEFT]);
    WalkString(walk, "keys/right", s.Keys[JOYPAD_RIGHT]);
    WalkString(walk, "keys/a", s.Keys[JOYPAD_A]);
    WalkString(walk, "keys/b", s.Keys[JOYPAD_B]);
    WalkString(walk, "keys/start", s.Keys[JOYPAD_START]);
    WalkString(walk, "keys/select", s.Keys[JOYPAD_SELECT]);
    WalkInt(walk, "gamepad/dead_zone", s.DeadZone, 0, 32000);
    WalkBool(walk, "sound/on", s.SoundOn);
    WalkBool(walk, "sound/stereo", s.SoundStereo);
    WalkInt(walk, "sound/rate", s.SoundRate, 8000, 44100);
    WalkInt(walk, "rewind/seconds", s.RewindSeconds, 0, REWIND_MOST_SECONDS);
    WalkBool(walk, "picture/colour_correction", s.ColourCorrection);
    WalkBool(walk, "picture/frame_blending", s.FrameBlending);
    WalkBool(walk, "picture/integer_scaling", s.IntegerScaling);
    // The saved name is names[Model] and a read name sets Model to its index in this array, so the
    // order here must follow the model numbers.
    const char* const models[] = {MachineModelName(MODEL_ZOLVO), MachineModelName(MODEL_CONSOLE)};
    WalkChoice(walk, "machine/model", s.Model, models, MODEL_COUNT);
}

}  // namespace

void WalkInt(SettingsWalk& walk, const char* key, int& value, int low, int high) {
    QString name = QString::fromLatin1(key);
    if (walk.Saving) {
        walk.File->setValue(name, value);
        return;
    }
    bool ok = false;
    // Trimming accepts " 3 " from a hand-edited file; a number outside low..high, such as scale 7
    // against 1 to 4, is ignored and the current value stays.
    int read = walk.File->value(name).toString().trimmed().toInt(&ok);
    if (ok && read >= low && read <= high) value = read;
}

void WalkBool(SettingsWalk& walk, const char* key, bool& value) {
    QString name = QString::fromLatin1(key);
    if (walk.Saving) {
        walk.File->setValue(name, value);
        return;
    }
    QString read = walk.File->value(name).toString().trimmed().toLower();
    // Only true, false, 1 and 0, in any case, change the value; "yes" or a missing key leaves it
    // unchanged.
    if (read == QLatin1String("true") || read == QLatin1String("1")) value = true;
    if (read == QLatin1String("false") || read == QLatin1String("0")) value = false;
}

void WalkString(SettingsWalk& walk, const char* key, QString& value) {
    QString name = QString::fromLatin1(key);
    if (walk.Saving) {
        walk.File->setValue(name, value);
        return;
    }
    QVariant read = walk.File->value(name);
    // An empty string counts as missing, so the current value is kept.
    if (read.canConvert<QString>() && !read.toString().isEmpty()) value = read.toString();
}

void WalkChoice(SettingsWalk& walk, const char* key, int& value, const char* const* names, int count) {
    QString name = QString::fromLatin1(key);
    if (walk.Saving) {
        walk.File->setValue(name, QString::fromLatin1(names[value]));
        return;
    }
    QString read = walk.File->value(name).toString().trimmed().toLower();
    // The read name is trimmed and lowercased before comparing, so only lowercase names can match;
    // an unknown name keeps the current value.
    for (int i = 0; i < count; ++i)
        if (read == QLatin1String(names[i])) value = i;
}

void WalkStringList(SettingsWalk& walk, const char* key, QStringList& value, int limit) {
    QString name = QString::fromLatin1(key);
    if (walk.Saving) {
        walk.File->setValue(name, value);
        return;
    }
    QVariant read = walk.File->value(name);
    // An absent key keeps the current list; a present one replaces it entirely.
    if (!read.isValid()) return;
    QStringList list;
    for (const QString& entry : read.toStringList())
        if (!entry.isEmpty() && !list.contains(entry) && list.size() < limit) list << entry;
    value = list;
}

void WalkPoint(SettingsWalk& walk, const char* key, bool& has, QPoint& value) {
    QString name = QString::fromLatin1(key);
    if (walk.Saving) {
        // Without a position the key is removed, so the next load leaves HasPosition false.
        if (has)
            walk.File->setValue(name, QStringLiteral("%1,%2").arg(value.x()).arg(value.y()));
        else
            walk.File->remove(name);
        return;
    }
    // Written as "x,y"; QSettings reads that back as a list of two strings.
    QStringList parts = walk.File->value(name).toStringList();
    // A value read back as one string, such as a quoted "50,60", is split at the comma here.
    if (parts.size() == 1) parts = parts[0].split(QLatin1Char(','));
    if (parts.size() != 2) return;
    bool okX = false, okY = false;
    int x = parts[0].trimmed().toInt(&okX);
    int y = parts[1].trimmed().toInt(&okY);
    // When either part is not a number, `has` and the point stay as they were.
    if (!okX || !okY) return;
    has = true;
    value = QPoint(x, y);
}

// INI format everywhere, so the file can be read and edited by hand. The
// folder follows QSettings::setPath (the tests point it at a folder of their own).
QString SettingsFileName() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zolvo"), QStringLiteral("zolvo"))
        .fileName();
}

void LoadSettings() {
    // Resetting to the defaults first means any key that is missing or unusable comes out as its
    // default, not as a value left over from an earlier load.
    Settings = RememberedSettings{};
    QSettings file(SettingsFileName(), QSettings::IniFormat);
    SettingsWalk walk{&file, false};
    WalkSettings(walk);
}

void SaveSettings() {
    QSettings file(SettingsFileName(), QSettings::IniFormat);
    SettingsWalk walk{&file, true};
    WalkSettings(walk);
    // sync() writes the file now, so status() can report a write failure; that failure is only
    // printed.
    file.sync();
    if (file.status() != QSettings::NoError)
        std::fprintf(stderr, "Zolvo: cannot write the settings to %s\n", qPrintable(file.fileName()));
}
