/*
 * Keeps the Recent popup in step with Settings.Recent: AddRecentMenu stores the open callback and
 * creates the popup, AddRecentFile edits the list, and RefreshRecentMenu rebuilds every item from
 * it. An item's trigger passes only its index, so the menu must be refilled after each change to
 * the list for the indices to stay right.
 */
#include "app/recent_files.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

#include "app/main_menu.h"
#include "app/settings.h"

namespace {

// QPointer becomes null if the popup is destroyed, and RefreshRecentMenu then does nothing.
QPointer<QMenu> RecentMenu;
void (*OpenEntry)(int index) = nullptr;  // where the entries' triggers go

// "&3 /games/mirt.gb": the digit chooses it from the keyboard; a '&' in a
// path would be taken for a mnemonic, so it is doubled.
QString EntryLabel(int index, const QString& path) {
    QString shown = path;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(shown);
}

}  // namespace

void AddRecentMenu(QMenu* files, void (*open)(int index)) {
    OpenEntry = open;
    RecentMenu = files->addMenu(QStringLiteral("Rec&ent"));
    RefreshRecentMenu();
}

void RefreshRecentMenu() {
    if (!RecentMenu) return;
    // Clearing first keeps the entries from piling up on each refill.
    RecentMenu->clear();
    const QStringList& recent = Settings.Recent;
    if (recent.isEmpty()) {
        RecentMenu->addAction(QStringLiteral("(empty)"))->setEnabled(false);
        return;
    }
    for (int index = 0; index < recent.size() && index < RECENT_LIMIT; ++index) {
        QAction* action = RecentMenu->addAction(EntryLabel(index, recent[index]));
        action->setData(CMD_RECENT_FIRST + index);
        QObject::connect(action, &QAction::triggered, action, [index] { OpenEntry(index); });
    }
}

void AddRecentFile(const QString& path) {
    // Making the path absolute first lets removeAll find the same file given by a relative path,
    // so it ends up once, at the top.
    QString absolute = QFileInfo(path).absoluteFilePath();
    Settings.Recent.removeAll(absolute);
    Settings.Recent.prepend(absolute);
    while (Settings.Recent.size() > RECENT_LIMIT) Settings.Recent.removeLast();
    RefreshRecentMenu();
}
