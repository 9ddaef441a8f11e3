// Choosing a cartridge file and handing it to the emulation thread.
#pragma once

#include <QString>

class QWidget;

// The file filter of the open-file dialog.
// "GB Carts" stays the first entry; archives and all files follow.
constexpr const char* ROM_FILE_FILTER = "GB Carts (*.gb *.gbc);;Archives (*.zip *.7z *.gz);;All files (*)";

// The modal open-file dialog: returns the chosen file, or an empty string when
// cancelled. Replaceable so that tests can answer in its place.
extern QString (*ChooseRomFileDialog)(QWidget* owner, const QString& folder, const QString& filter);

// Load Rom: shows the dialog in the dialog folder (DialogFolder). A chosen
// file that the load would refuse is reported in a message box and treated as
// a cancel; a loadable one is handed over (SubmitRomFile). A cancel lifts the
// pause.
void ChooseRomFile(QWidget* owner);

// What Load Rom does with a chosen file, for every other way of choosing one
// (Recent, a drop): a file the load would refuse is reported and the machine
// goes on as after a cancel; a loadable one is handed over.
void OpenRomFile(QWidget* owner, const QString& path);

// Files -> Recent, entry `index` (0 is the newest): loads it as Load Rom
// does, or, if the file is gone, takes it off the list with a message.
void OpenRecentFile(int index);

// Hands `path` to the emulation thread (RequestCartridgeLoad: the file is
// read and checked here, and the request waits until no earlier load is
// still pending); the machine then runs it. False, nothing changed, with the
// message in `refusal`, when the load would refuse the file or the path is
// too long. A file handed over goes to the top of Recent, and its folder is
// where the file dialog opens next.
bool SubmitRomFile(const QString& path, QString* refusal = nullptr);
