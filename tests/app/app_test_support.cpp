/*
 * Test helpers for the desktop program: OpenTestWindow points the settings to a temporary folder,
 * swaps the message-box and file-dialog hooks for recorders that fill ShownMessages and Dialogs,
 * and shows the main window, which FindCommand and SendKey then drive until CloseTestWindow ends
 * it. The cartridge helpers work on files alone.
 */
#include "app_test_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/app_window.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/rom_dialog.h"
#include "app/settings.h"
#include "core/machine_state.h"

std::vector<ShownMessage> ShownMessages;
DialogScript Dialogs;

namespace {

// Lives across windows so that keepSettings can reuse it; replacing it drops the old temporary
// folder.
std::unique_ptr<QTemporaryDir> SettingsFolder;

void UseFreshSettingsFolder() {
    SettingsFolder = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, SettingsFolder->path());
}

void RecordMessage(QWidget*, const QString& caption, const QString& text) { ShownMessages.push_back({caption, text}); }

QString AnswerDialog(QWidget*, const QString& folder, const QString& filter) {
    Dialogs.Folders << folder;
    Dialogs.Filters << filter;
    // Records what was asked, then answers in order; once the answers run out it returns an empty
    // string, which reads as a cancel.
    return Dialogs.Answers.isEmpty() ? QString() : Dialogs.Answers.takeFirst();
}

// Depth-first: a submenu's items are searched before later items, and neither submenu entries nor
// separators can match.
QAction* FindIn(const QList<QAction*>& actions, int id) {
    for (QAction* action : actions) {
        if (action->menu())
            if (QAction* found = FindIn(action->menu()->actions(), id)) return found;
        if (!action->isSeparator() && !action->menu() && action->data().toInt() == id) return action;
    }
    return nullptr;
}

}  // namespace

void OpenTestWindow(bool keepSettings) {
    // A fresh folder is made on the first call even when keepSettings is set.
    if (!keepSettings || !SettingsFolder) UseFreshSettingsFolder();
    Machine.Running.store(1);
    Machine.Paused.store(0);
    Machine.LoadPending.store(0);
    for (auto& key : Machine.JoypadKeys) key.store(1);
    ShownMessages.clear();
    Dialogs = DialogScript{};
    ShowMessageBox = RecordMessage;
    ChooseRomFileDialog = AnswerDialog;
    CreateMainWindow();
    AppWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(AppWindow));
}

void CloseTestWindow() {
    if (AppWindow) EndProgram();
}

QString TestSettingsFile() {
    if (!SettingsFolder) UseFreshSettingsFolder();
    return SettingsFileName();
}

QAction* FindCommand(int id) { return AppWindow ? FindIn(AppWindow->menuBar()->actions(), id) : nullptr; }

void SendKey(QWidget* target, bool press, int key, bool autoRepeat, int modifiers) {
    QKeyEvent event(press ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), QString(),
                    autoRepeat);
    QApplication::sendEvent(target, &event);
}

QString TestRom(const char* name) { return QStringLiteral(ZOLVO_ROM_DIR "/%1.gb").arg(QLatin1String(name)); }

QString CopyRomWithTitle(const char* name, const char* title, const QString& folder) {
    QFile source(TestRom(name));
    if (!source.open(QIODevice::ReadOnly)) return QString();
    QByteArray bytes = source.readAll();
    // Writes the 15 bytes from 0x134: the title, then zeros. For example, "ABC" gives A, B, C and
    // 12 zeros; a longer title is cut at 15.
    for (int i = 0; i < 15; ++i) bytes[0x134 + i] = i < int(qstrlen(title)) ? title[i] : 0;
    QString path = folder + QStringLiteral("/%1.gb").arg(QLatin1String(title));
    QFile target(path);
    // An empty path means the source could not be read or the copy was not written whole.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size()) return QString();
    return path;
}

std::vector<int> JoypadState() {
    std::vector<int> state;
    for (auto& key : Machine.JoypadKeys) state.push_back(key.load());
    return state;
}
