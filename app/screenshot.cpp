/*
 * Saves the presented frame as a numbered PNG. SaveScreenshot takes the folder and stem from the
 * running cartridge or, without one, uses the dialog folder and the stem "zolvo".
 * SaveNumberedPicture then tries the numbers 1 to 9999 in turn until a new file opens.
 */
#include "app/screenshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>

#include "app/app_window.h"
#include "app/message_box.h"
#include "app/presenter.h"
#include "door/machine_door.h"
#include "files/cartridge_stem.h"

namespace {

constexpr int LAST_NUMBER = 9999;

QString LocalPath(const std::string& path) { return QFile::decodeName(path.c_str()); }

}  // namespace

QString SaveNumberedPicture(const QImage& picture, const QString& folder, const QString& stem) {
    for (int number = 1; number <= LAST_NUMBER; ++number) {
        // The number is zero-padded to four digits: stem "mirt" and number 7 give "mirt-0007.png".
        QString path = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(stem).arg(number, 4, 10, QLatin1Char('0')));
        QFile file(path);
        // NewOnly fails on an existing file, so even a file that appears
        // between a check and the write is never overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists()) continue;
            return QString();  // the folder cannot be written to
        }
        if (picture.save(&file, "PNG")) return path;
        // A failed encode removes the half-written file, so its number stays free.
        file.remove();
        return QString();
    }
    // When all 9999 names are taken the result is empty, reported like a write failure.
    return QString();
}

void SaveScreenshot() {
    QImage picture = PresentedPicture();
    if (picture.isNull()) return;
    std::string running = RunningCartridgeFile();
    QString cartridge = LocalPath(running);
    QString folder, stem;
    if (cartridge.isEmpty()) {
        folder = LocalPath(DialogFolder());
        stem = QStringLiteral("zolvo");
    } else {
        folder = QFileInfo(cartridge).absolutePath();
        // fileName() keeps only the last part of the stem's path; the folder comes from the
        // cartridge itself.
        stem = QFileInfo(LocalPath(CartridgeStem(running))).fileName();
    }
    if (SaveNumberedPicture(picture, folder, stem).isEmpty())
        ShowMessageBox(AppWindow, QStringLiteral("Zolvo"),
                       QStringLiteral("Cannot save the picture in \"%1\".").arg(folder));
}
