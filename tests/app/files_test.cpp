// Cartridges from Files -> Recent and from a drop take the Load Rom road;
// Recent keeps the newest eight and lets go of files that are gone; F12
// saves numbered pictures beside the cartridge.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/app_window.h"
#include "app/main_menu.h"
#include "app/presenter.h"
#include "app/rom_dialog.h"
#include "app/screenshot.h"
#include "app_test_support.h"
#include "core/machine_state.h"

namespace {

// The Recent entries' file names, newest first.
QStringList RecentNames() {
    QStringList names;
    for (int index = 0; index < 8; ++index)
        if (QAction* entry = FindCommand(CMD_RECENT_FIRST + index))
            names << QFileInfo(entry->text().section(QLatin1Char(' '), 1)).fileName();
    return names;
}

QString WriteShortFile(const QString& folder) {
    QString path = folder + QStringLiteral("/short.gb");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QString();
    file.write(QByteArray(10, '\x01'));
    return path;
}

// Sends a drag of `data` over `target` (the picture unless told otherwise)
// and, if it is accepted, the drop.
bool DropOnWindow(QMimeData* data, QWidget* target = nullptr) {
    if (!target) target = PictureWidget;
    QPoint at(40, 40);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

bool DropFile(const QString& path, QWidget* target = nullptr) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    return DropOnWindow(&data, target);
}

void PressF12(bool autoRepeat = false) {
    SendKey(PictureWidget, true, Qt::Key_F12, autoRepeat);
    SendKey(PictureWidget, false, Qt::Key_F12, autoRepeat);
}

bool IsRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 40 && qBlue(c) < 40; }
bool IsBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 40 && qGreen(c) < 40; }

}  // namespace

class FilesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OpenTestWindow(); }
    void cleanup() { CloseTestWindow(); }

    // Newest first, each file once, eight at most.
    void recentOrderAndLimit() {
        QTemporaryDir folder;
        for (int n = 1; n <= 9; ++n)
            QVERIFY(SubmitRomFile(CopyRomWithTitle("app_picture", qPrintable(QStringLiteral("R%1").arg(n)), folder.path())));
        QCOMPARE(RecentNames(), (QStringList{"R9.gb", "R8.gb", "R7.gb", "R6.gb", "R5.gb", "R4.gb", "R3.gb", "R2.gb"}));
        QVERIFY(SubmitRomFile(folder.path() + QStringLiteral("/R5.gb")));
        QCOMPARE(RecentNames(), (QStringList{"R5.gb", "R9.gb", "R8.gb", "R7.gb", "R6.gb", "R4.gb", "R3.gb", "R2.gb"}));
    }

    // An entry loads as Load Rom does: caption, Paused cleared, the dialog's
    // folder, and the entry moves to the top.
    void recentEntryLoads() {
        QTemporaryDir folder;
        QString first = CopyRomWithTitle("app_picture", "FIRST", folder.path());
        QVERIFY(SubmitRomFile(first));
        QVERIFY(SubmitRomFile(TestRom("app_picture")));
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - APPPICTURE"));
        SendKey(PictureWidget, true, Qt::Key_P);
        QCOMPARE(int(Machine.Paused.load()), 1);
        FindCommand(CMD_RECENT_FIRST + 1)->trigger();
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - FIRST"));
        QTRY_COMPARE(int(Machine.Paused.load()), 0);
        QCOMPARE(RecentNames(), (QStringList{"FIRST.gb", "app_picture.gb"}));
        FindCommand(CMD_LOAD_ROM)->trigger();
        QCOMPARE(QDir(Dialogs.Folders.last()).canonicalPath(), QDir(folder.path()).canonicalPath());
        QVERIFY(ShownMessages.empty());
    }

    // A patch beside the cartridge that does not fit it: a message naming the
    // patch, and the cartridge runs unpatched.
    void refusedPatchIsShown() {
        QTemporaryDir folder;
        QString rom = CopyRomWithTitle("app_picture", "PATCHED", folder.path());
        QString patch = folder.filePath(QStringLiteral("PATCHED.ips"));
        QFile file(patch);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PATCH\x00\x01");  // a record cut short after its offset
        file.close();
        QVERIFY(SubmitRomFile(rom));
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - PATCHED"));
        QTRY_COMPARE(int(ShownMessages.size()), 1);
        QVERIFY2(ShownMessages[0].Text.contains(patch), qPrintable(ShownMessages[0].Text));
        QVERIFY2(ShownMessages[0].Text.contains(QStringLiteral("unpatched")), qPrintable(ShownMessages[0].Text));
    }

    // A file that is gone: a message, off the list, nothing loaded.
    void missingFileIsTakenOff() {
        QTemporaryDir folder;
        QString gone = CopyRomWithTitle("app_picture", "GONE", folder.path());
        QString kept = CopyRomWithTitle("app_picture", "KEPT", folder.path());
        QVERIFY(SubmitRomFile(gone));
        QVERIFY(SubmitRomFile(kept));
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - KEPT"));
        QTRY_COMPARE(int(Machine.LoadPending.load()), 0);
        QVERIFY(QFile::remove(gone));
        FindCommand(CMD_RECENT_FIRST + 1)->trigger();
        QCOMPARE(int(ShownMessages.size()), 1);
        QVERIFY2(ShownMessages[0].Text.contains(gone), qPrintable(ShownMessages[0].Text));
        QCOMPARE(RecentNames(), QStringList{"KEPT.gb"});
        QCOMPARE(int(Machine.LoadPending.load()), 0);
        QTest::qWait(50);
        QCOMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - KEPT"));
        // The last one gone leaves the grayed "(empty)" entry.
        QVERIFY(QFile::remove(kept));
        FindCommand(CMD_RECENT_FIRST)->trigger();
        QCOMPARE(RecentNames(), QStringList());
        QMenu* recent = qobject_cast<QMenu*>(FindCommand(CMD_LOAD_ROM)->parent())->findChild<QMenu*>();
        QVERIFY(recent);
        QCOMPARE(recent->actions().size(), 1);
        QVERIFY(!recent->actions()[0]->isEnabled());
    }

    // A dropped cartridge is loaded and joins Recent.
    void dropLoads() {
        QVERIFY(DropFile(TestRom("app_picture")));
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - APPPICTURE"));
        QTRY_COMPARE(int(Machine.Paused.load()), 0);
        QCOMPARE(RecentNames(), QStringList{"app_picture.gb"});
    }

    // Over the menu bar, which takes no drops, Qt hands the drag to the
    // window itself: that opens the file as well.
    void dropBesideThePictureLoads() {
        QVERIFY(DropFile(TestRom("app_picture"), AppWindow));
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - APPPICTURE"));
        QCOMPARE(RecentNames(), QStringList{"app_picture.gb"});
    }

    // A refused file says what Load Rom says for it, by every road.
    void refusedFileSameMessage() {
        QTemporaryDir folder;
        QString shortFile = WriteShortFile(folder.path());
        Dialogs.Answers << shortFile;
        FindCommand(CMD_LOAD_ROM)->trigger();
        QCOMPARE(int(ShownMessages.size()), 1);
        QVERIFY(ShownMessages[0].Text.contains(QStringLiteral("10 bytes")));
        QVERIFY(DropFile(shortFile));
        QTRY_COMPARE(int(ShownMessages.size()), 2);
        QCOMPARE(ShownMessages[1].Text, ShownMessages[0].Text);
        QCOMPARE(int(Machine.LoadPending.load()), 0);
        QCOMPARE(int(Machine.Paused.load()), 0);
        QCOMPARE(RecentNames(), QStringList());
    }

    // Only local files are taken.
    void dropOfNoFileIsRefused() {
        QMimeData text;
        text.setText(QStringLiteral("mirt.gb"));
        QVERIFY(!DropOnWindow(&text));
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.org/mirt.gb"))});
        QVERIFY(!DropOnWindow(&web));
        QTest::qWait(20);
        QVERIFY(ShownMessages.empty());
        QCOMPARE(int(Machine.LoadPending.load()), 0);
    }

    // stem-0001.png, -0002.png ... at 1x; a taken number is skipped, never
    // overwritten; a held F12 saves once.
    void f12SavesNumberedPictures() {
        QTemporaryDir folder;
        QString cartridge = CopyRomWithTitle("app_picture", "SHOT", folder.path());
        QFile taken(folder.filePath(QStringLiteral("SHOT-0002.png")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("keep");
        taken.close();
        PressF12();  // no picture yet: nothing
        QCOMPARE(QDir(folder.path()).entryList({"*.png"}), QStringList{"SHOT-0002.png"});
        QVERIFY(SubmitRomFile(cartridge));
        QTRY_VERIFY(HasPresentedFrame());
        QTest::qWait(300);  // the cartridge draws its map in the first frames
        PressF12();
        PressF12(true);
        PressF12();
        QCOMPARE(QDir(folder.path()).entryList({"*.png"}),
                 (QStringList{"SHOT-0001.png", "SHOT-0002.png", "SHOT-0003.png"}));
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), QByteArray("keep"));
        QImage picture(folder.filePath(QStringLiteral("SHOT-0001.png")));
        QCOMPARE(picture.size(), QSize(160, 144));
        QVERIFY(IsRed(picture.pixel(10, 70)));
        QVERIFY(IsBlue(picture.pixel(150, 70)));
        QVERIFY(ShownMessages.empty());
    }

    void unwritableFolderSavesNothing() {
        QImage picture(160, 144, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QCOMPARE(SaveNumberedPicture(picture, QStringLiteral("/no/such/folder"), QStringLiteral("x")), QString());
        QTemporaryDir folder;
        QCOMPARE(SaveNumberedPicture(picture, folder.path(), QStringLiteral("x")), folder.filePath("x-0001.png"));
    }
};

QTEST_MAIN(FilesTest)
#include "files_test.moc"
