// Battery saves in the desktop program: written while the game runs, before
// another cartridge is loaded and at program end, and a save that cannot be
// written is shown in a message box.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_window.h"
#include "app/presenter.h"
#include "app/rom_dialog.h"
#include "app_test_support.h"

namespace {

// The boot counter's count as its save file holds it, or -1 without a file.
int SavedCount(const QString& savePath) {
    QFile file(savePath);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    QByteArray bytes = file.read(1);
    return bytes.isEmpty() ? -1 : uint8_t(bytes[0]);
}

bool AnyMessageNames(const QString& text) {
    for (const ShownMessage& message : ShownMessages)
        if (message.Text.contains(text)) return true;
    return false;
}

}  // namespace

class BatterySaveTest : public QObject {
    Q_OBJECT

    QTemporaryDir Folder;
    QString Rom, Save;

private slots:
    void init() {
        QVERIFY(Folder.isValid());
        Rom = Folder.filePath(QStringLiteral("boots.gb"));
        Save = Folder.filePath(QStringLiteral("boots.sav"));
        QFile::remove(Rom);
        QFile::remove(Save);
        QDir(Folder.path()).rmdir(QStringLiteral("boots.sav.tmp"));
        QVERIFY(QFile::copy(TestRom("battery_boots"), Rom));
    }
    void cleanup() { CloseTestWindow(); }

    // The boot counter counts one more at each start of the program. The save
    // is written while the game runs (about a second after it counted) and
    // again at the end.
    void countsAcrossStarts() {
        for (int expected = 1; expected <= 3; ++expected) {
            OpenTestWindow();
            QVERIFY(SubmitRomFile(Rom));
            QTRY_COMPARE_WITH_TIMEOUT(SavedCount(Save), expected, 20000);
            CloseTestWindow();
            QCOMPARE(SavedCount(Save), expected);
        }
        QVERIFY(ShownMessages.empty());
    }

    void loadingAnotherCartridgeWritesTheSaveFirst() {
        OpenTestWindow();
        QVERIFY(SubmitRomFile(Rom));
        QTRY_VERIFY(HasPresentedFrame());  // the game has run and counted
        QVERIFY(SubmitRomFile(TestRom("app_picture")));
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - APPPICTURE"));
        QCOMPARE(SavedCount(Save), 1);
    }

    // A folder in place of the temporary file: no save can be written. The
    // problem is shown, also at program end, when no event loop runs any more.
    void aSaveThatCannotBeWrittenIsShown() {
        QVERIFY(QDir(Folder.path()).mkdir(QStringLiteral("boots.sav.tmp")));
        OpenTestWindow();
        QVERIFY(SubmitRomFile(Rom));
        QTRY_VERIFY_WITH_TIMEOUT(AnyMessageNames(Save), 20000);  // the write while running
        size_t shownWhileRunning = ShownMessages.size();
        CloseTestWindow();
        QCOMPARE(ShownMessages.size(), shownWhileRunning + 1);
        QVERIFY(ShownMessages.back().Text.contains(Save));
        QVERIFY(!QFile::exists(Save));
    }
};

QTEST_MAIN(BatterySaveTest)
#include "battery_save_test.moc"
