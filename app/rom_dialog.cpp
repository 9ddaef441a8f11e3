// The Load Rom command, the Recent entries' command and the road a chosen file
// takes to the emulation thread: the front door's load request.
#include "app/rom_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>

#include <string>

#include "app/app_window.h"
#include "app/host_services.h"
#include "app/message_box.h"
#include "app/recent_files.h"
#include "app/settings.h"
#include "door/machine_door.h"

namespace {

QString ShowOpenFileDialog(QWidget* owner, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(owner, QString(), folder, filter);
}

QString CurrentRomDirectory() { return QFile::decodeName(DialogFolder().c_str()); }

}  // namespace

// Tests may replace this pointer; ChooseRomFile calls whatever it holds.
QString (*ChooseRomFileDialog)(QWidget* owner, const QString& folder, const QString& filter) = ShowOpenFileDialog;

bool SubmitRomFile(const QString& path, QString* refusal) {
    std::string why;
    // The path goes over in QFile::encodeName's local 8-bit encoding, and the refusal comes back
    // in the same encoding, hence fromLocal8Bit.
    if (!RequestCartridgeLoad(QFile::encodeName(path).constData(), &why)) {
        if (refusal) *refusal = QString::fromLocal8Bit(why.c_str());
        return false;
    }
    // This runs only after the load was accepted, so a refused file neither moves the dialog
    // folder nor enters Recent.
    RememberChosenFolder(path);
    AddRecentFile(path);
    return true;
}

void ChooseRomFile(QWidget* owner) {
    QString path = ChooseRomFileDialog(owner, CurrentRomDirectory(), QString::fromLatin1(ROM_FILE_FILTER));
    // An empty path means the dialog was cancelled, so no load request is made.
    if (path.isEmpty()) {
        SetPaused(false);
        return;
    }
    OpenRomFile(owner, path);
}

void OpenRomFile(QWidget* owner, const QString& path) {
    QString refusal;
    if (SubmitRomFile(path, &refusal)) return;
    // The machine goes on as after a cancel.
    ShowMessageBox(owner, QStringLiteral("Zolvo"), refusal);
    SetPaused(false);
}

void OpenRecentFile(int index) {
    // An index outside the current list does nothing.
    if (index < 0 || index >= Settings.Recent.size()) return;
    QString path = Settings.Recent[index];
    // A missing file is dropped and the menu refilled at once, so the gone entry cannot be chosen
    // again; the entries after it move up one index.
    if (!QFileInfo(path).isFile()) {
        Settings.Recent.removeAt(index);
        RefreshRecentMenu();
        ShowMessageBox(AppWindow, QStringLiteral("Zolvo"),
                       QStringLiteral("\"%1\" is no longer there; it has been taken off the Recent list.").arg(path));
        return;
    }
    OpenRomFile(AppWindow, path);
}
