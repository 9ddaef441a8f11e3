// The Load Rom road: the dialog's folder and filter, a cancel, a chosen file
// loaded by the emulation thread, a refused file, and the command line.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_window.h"
#include "app/main_menu.h"
#include "app/program.h"
#include "app/rom_dialog.h"
#include "app_test_support.h"
#include "core/machine_state.h"
#include "door/machine_door.h"

namespace {

// The running cartridge's file, as the emulation thread published it.
QString RomPathText() { return QFile::decodeName(RunningCartridgeFile().c_str()); }

void LoadRom() { FindCommand(CMD_LOAD_ROM)->trigger(); }

}  // namespace

class RomDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OpenTestWindow(); }
    void cleanup() { CloseTestWindow(); }

    void firstDialogOpensInDotWithTheCartFilter() {
        LoadRom();
        QCOMPARE(Dialogs.Folders, QStringList{"."});
        QCOMPARE(Dialogs.Filters, QStringList{"GB Carts (*.gb *.gbc);;Archives (*.zip *.7z *.gz);;All files (*)"});
    }

    void cancelResumes() {
        QCOMPARE(int(Machine.Paused.load()), 1);
        LoadRom();  // no answer: cancelled
        QCOMPARE(int(Machine.Paused.load()), 0);
        QCOMPARE(int(Machine.LoadPending.load()), 0);
        QCOMPARE(AppWindow->windowTitle(), QStringLiteral("Zolvo"));
        QVERIFY(ShownMessages.empty());
    }

    // The loop loads the file: the caption names the cartridge, the load
    // clears Paused, and the next dialog opens in the cartridge's folder.
    void chosenFileIsLoaded() {
        Dialogs.Answers << TestRom("app_picture");
        LoadRom();
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - APPPICTURE"));
        QTRY_COMPARE(RomPathText(), TestRom("app_picture"));
        QTRY_COMPARE(int(Machine.LoadPending.load()), 0);
        QCOMPARE(int(Machine.Paused.load()), 0);
        LoadRom();
        QCOMPARE(Dialogs.Folders.size(), 2);
        QCOMPARE(QDir(Dialogs.Folders[1]).canonicalPath(), QFileInfo(TestRom("app_picture")).dir().canonicalPath());
    }

    // Paused by P: a cancel resumes, and so does a load.
    void pauseByPThenCancelOrLoad() {
        Dialogs.Answers << TestRom("app_picture");
        LoadRom();
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - APPPICTURE"));
        QTRY_COMPARE(int(Machine.Paused.load()), 0);

        SendKey(PictureWidget, true, Qt::Key_P);
        QCOMPARE(int(Machine.Paused.load()), 1);
        LoadRom();  // cancelled
        QCOMPARE(int(Machine.Paused.load()), 0);

        QTemporaryDir folder;
        QString second = CopyRomWithTitle("app_picture", "SECONDCART", folder.path());
        QVERIFY(!second.isEmpty());
        SendKey(PictureWidget, true, Qt::Key_P);
        QCOMPARE(int(Machine.Paused.load()), 1);
        Dialogs.Answers << second;
        LoadRom();
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - SECONDCART"));
        QTRY_COMPARE(int(Machine.Paused.load()), 0);
        LoadRom();
        QCOMPARE(QDir(Dialogs.Folders.last()).canonicalPath(), QDir(folder.path()).canonicalPath());
    }

    // A file the load would refuse: its reason in a message box, nothing
    // handed over, and the machine goes on as after a cancel.
    void refusedFileIsReported() {
        QTemporaryDir folder;
        QString shortFile = folder.path() + QStringLiteral("/short.gb");
        QFile file(shortFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(10, '\x01'));
        file.close();
        Dialogs.Answers << shortFile;
        LoadRom();
        QCOMPARE(int(ShownMessages.size()), 1);
        QCOMPARE(ShownMessages[0].Caption, QStringLiteral("Zolvo"));
        QVERIFY2(ShownMessages[0].Text.contains(shortFile), qPrintable(ShownMessages[0].Text));
        QVERIFY2(ShownMessages[0].Text.contains(QStringLiteral("10 bytes")), qPrintable(ShownMessages[0].Text));
        QCOMPARE(int(Machine.LoadPending.load()), 0);
        QCOMPARE(RomPathText(), QString());
        QCOMPARE(int(Machine.Paused.load()), 0);
        QTest::qWait(50);
        QCOMPARE(AppWindow->windowTitle(), QStringLiteral("Zolvo"));
        QCOMPARE(Machine.RomImage, nullptr);
    }

    // `zolvo ROM` takes the same road.
    void commandLineCartridge() {
        QVERIFY(LoadStartupCartridge(QFile::encodeName(TestRom("app_picture")).constData()));
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - APPPICTURE"));
        QTRY_COMPARE(int(Machine.Paused.load()), 0);
        LoadRom();
        QCOMPARE(QDir(Dialogs.Folders[0]).canonicalPath(), QFileInfo(TestRom("app_picture")).dir().canonicalPath());
    }

    void commandLineRefusal() {
        QVERIFY(!LoadStartupCartridge("/no/such/cartridge.gb"));
        QCOMPARE(int(ShownMessages.size()), 1);
        QVERIFY(ShownMessages[0].Text.contains(QStringLiteral("/no/such/cartridge.gb")));
        QCOMPARE(int(Machine.LoadPending.load()), 0);
        QCOMPARE(int(Machine.Paused.load()), 1);
    }

    // Two loads in a row: the second waits until the first was taken, so the
    // loop sees each path whole, and the last one wins.
    void loadsInQuickSuccession() {
        QTemporaryDir folder;
        QString second = CopyRomWithTitle("app_picture", "QUICKSECOND", folder.path());
        QVERIFY(SubmitRomFile(TestRom("app_picture")));
        QVERIFY(SubmitRomFile(second));
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - QUICKSECOND"));
        QTRY_COMPARE(int(Machine.LoadPending.load()), 0);
    }
};

QTEST_MAIN(RomDialogTest)
#include "rom_dialog_test.moc"
