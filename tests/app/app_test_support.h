// Helpers for the desktop program's tests: a window opened and closed the way
// the program does it, with the message box and the file dialog answered by
// the test instead of a user.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QAction;
class QWidget;

struct ShownMessage {
    QString Caption;
    QString Text;
};

// What the stand-in dialog answers and what it was asked.
struct DialogScript {
    QStringList Answers;  // taken one per dialog; an empty string is a cancel
    QStringList Folders;  // the folder each dialog was opened in
    QStringList Filters;
};

extern std::vector<ShownMessage> ShownMessages;
extern DialogScript Dialogs;

// Puts the cross-thread fields back to their program-start values, installs
// the stand-ins and creates and shows the main window. The settings file lives
// in a temporary folder of the test's own, never the user's: a fresh, empty one
// unless `keepSettings`, which keeps what the last window left there.
void OpenTestWindow(bool keepSettings = false);

// The settings file the program reads and writes in the tests.
QString TestSettingsFile();
// Ends the program the way the entry point does after its event loop.
void CloseTestWindow();

// The menu item with command `id` in the main window's menus, or null.
QAction* FindCommand(int id);

// Sends a key event (through the application, as the platform would).
void SendKey(QWidget* target, bool press, int key, bool autoRepeat = false, int modifiers = 0);

// Path of an assembled test cartridge.
QString TestRom(const char* name);

// A copy of a test cartridge in a temporary folder with another title.
QString CopyRomWithTitle(const char* name, const char* title, const QString& folder);

// The JoypadKeys bytes, [0] Down ... [7] B.
std::vector<int> JoypadState();
