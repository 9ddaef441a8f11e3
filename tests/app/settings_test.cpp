// Remembered settings: what one run leaves, the next one finds; without a
// file, or with values that cannot be used, the program starts as it always
// did; key bindings from the file, and the ones it must refuse.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_window.h"
#include "app/audio_output.h"
#include "app/fullscreen.h"
#include "app/key_bindings.h"
#include "app/main_menu.h"
#include "app/settings.h"
#include "app_test_support.h"
#include "core/machine_state.h"
#include "door/machine_door.h"

namespace {

QString RomDirectory() { return QFile::decodeName(DialogFolder().c_str()); }

// Replaces the settings file with `text`, as a user editing it by hand would.
void WriteSettingsFile(const QByteArray& text) {
    QString name = TestSettingsFile();
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A second start after `text` was written into the settings file.
void StartWithSettingsFile(const QByteArray& text) {
    CloseTestWindow();
    WriteSettingsFile(text);
    OpenTestWindow(true);
}

// The key each button ends up on, by JoypadKeys index.
QList<int> BoundKeys() {
    QList<int> keys;
    for (int button = 0; button < 8; ++button) {
        int found = 0;
        for (int key : {int(Qt::Key_Down), int(Qt::Key_Up), int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_A),
                        int(Qt::Key_S), int(Qt::Key_X), int(Qt::Key_Z), int(Qt::Key_Space), int(Qt::Key_Q),
                        int(Qt::Key_W)})
            if (JoypadButtonForKey(key) == button) found = key;
        keys << found;
    }
    return keys;
}

QList<int> DefaultKeys() { return QList<int>(DEFAULT_JOYPAD_KEYS, DEFAULT_JOYPAD_KEYS + 8); }

}  // namespace

class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OpenTestWindow(); }
    void cleanup() { CloseTestWindow(); }

    // Size, position, dialog folder, Recent, the sound choices and fullscreen come back.
    void secondStartComesBackAsLeft() {
        QTemporaryDir folder;
        QString cartridge = CopyRomWithTitle("app_picture", "KEPT", folder.path());
        FindCommand(CMD_SIZE_3X)->trigger();
        AppWindow->move(120, 90);
        QTRY_COMPARE(AppWindow->pos(), QPoint(120, 90));
        Dialogs.Answers << cartridge;
        FindCommand(CMD_LOAD_ROM)->trigger();
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - KEPT"));
        FindCommand(CMD_SOUND_OFF)->trigger();
        FindCommand(CMD_SOUND_MONO)->trigger();
        FindCommand(CMD_RATE_44100)->trigger();
        CloseTestWindow();
        // Back to the defaults in memory, so that only the file can bring them back.
        SetAudioOn(true);
        SetAudioStereo(true);
        SetAudioRate(22050);

        OpenTestWindow(true);
        QVERIFY(!AudioOn());
        QVERIFY(!AudioStereo());
        QCOMPARE(AudioRate(), 44100);
        QVERIFY(FindCommand(CMD_SOUND_OFF)->isChecked());
        QVERIFY(FindCommand(CMD_SOUND_MONO)->isChecked());
        QVERIFY(FindCommand(CMD_RATE_44100)->isChecked());
        QCOMPARE(PictureWidget->size(), QSize(480, 432));
        QCOMPARE(AppWindow->pos(), QPoint(120, 90));
        QCOMPARE(QDir(RomDirectory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        QVERIFY(FindCommand(CMD_RECENT_FIRST));
        QVERIFY(FindCommand(CMD_RECENT_FIRST)->text().endsWith(QStringLiteral("KEPT.gb")));
        QVERIFY(!IsFullscreen());

        // Fullscreen is remembered, and so is the window it was entered from.
        FindCommand(CMD_FULLSCREEN)->trigger();
        CloseTestWindow();
        OpenTestWindow(true);
        QVERIFY(IsFullscreen());
        FindCommand(CMD_FULLSCREEN)->trigger();
        QTRY_COMPARE(PictureWidget->size(), QSize(480, 432));
        QTRY_COMPARE(AppWindow->pos(), QPoint(120, 90));
    }

    // Unusable values start as without a file: 320 x 288 at 50, 50, the
    // dialog in ".", windowed, the original keys, nothing in Recent.
    void damagedValuesFallBackToDefaults_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not an INI file") << QByteArray("\x01\x02\xff\xfe garbage [[[ = = =\n");
        QTest::newRow("values out of range")
            << QByteArray("[window]\nscale=9\nfullscreen=perhaps\nposition=left\n[files]\nfolder=/no/such/folder\n"
                          "[keys]\na=Ctrl+Q\nb=P\nstart=Nonsense\n[gamepad]\ndead_zone=-4\n"
                          "[sound]\non=perhaps\nstereo=2\nrate=12345\n");
        QTest::newRow("a position on no screen") << QByteArray("[window]\nscale=0\nposition=\"-30000,-30000\"\n");
        QTest::newRow("empty values") << QByteArray("[window]\nscale=\nfullscreen=\nposition=\n[files]\nrecent=\n");
    }

    void damagedValuesFallBackToDefaults() {
        QFETCH(QByteArray, text);
        StartWithSettingsFile(text);
        QCOMPARE(PictureWidget->size(), QSize(320, 288));
        QCOMPARE(AppWindow->pos(), QPoint(50, 50));
        QCOMPARE(RomDirectory(), QStringLiteral("."));
        QVERIFY(!IsFullscreen());
        QCOMPARE(BoundKeys(), DefaultKeys());
        QVERIFY(!FindCommand(CMD_RECENT_FIRST));
        QCOMPARE(Settings.DeadZone, DEFAULT_DEAD_ZONE);
        QVERIFY(AudioOn());
        QVERIFY(AudioStereo());
        QCOMPARE(AudioRate(), 22050);
    }

    // The end of a run writes a whole, usable file over a damaged one.
    void damagedFileIsReplacedAtTheEnd() {
        StartWithSettingsFile("\x01\x02\xff\xfe garbage [[[ = = =\n[window]\nscale=zero\n");
        FindCommand(CMD_SIZE_4X)->trigger();
        CloseTestWindow();
        OpenTestWindow(true);
        QCOMPARE(PictureWidget->size(), QSize(640, 576));
    }

    void keyBindings_data() {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QList<int>>("expected");
        QList<int> plain = DefaultKeys();
        QList<int> space = plain;
        space[KEY_A] = Qt::Key_Space;
        QList<int> swapped = plain;
        swapped[KEY_A] = Qt::Key_Z;
        swapped[KEY_B] = Qt::Key_X;
        QList<int> moved = plain;  // Start moves to Q, so A's old key is free for Up
        moved[KEY_START] = Qt::Key_Q;
        moved[KEY_UP] = Qt::Key_A;
        QTest::newRow("a new key") << QByteArray("a=Space") << space;
        QTest::newRow("two buttons swap") << QByteArray("a=Z\nb=X") << swapped;
        QTest::newRow("a key moved away") << QByteArray("start=Q\nup=A") << moved;
        QTest::newRow("the key of another button") << QByteArray("start=X") << plain;
        QTest::newRow("two buttons on one new key") << QByteArray("a=W\nb=W") << [&] {
            QList<int> one = plain;
            one[KEY_B] = Qt::Key_W;  // the first is dropped, the second has the key to itself
            return one;
        }();
        QTest::newRow("a refusal that frees nothing") << QByteArray("start=X\na=Z") << plain;
        for (const char* programKey : {"P", "Esc", "Tab", "5", "F1", "F2", "F3", "F4", "F12", "Ctrl+5"})
            QTest::newRow(programKey) << QByteArray("select=") + programKey << plain;
        QTest::newRow("with a modifier") << QByteArray("select=Shift+Q") << plain;
        QTest::newRow("two keys") << QByteArray("select=\"Q, W\"") << plain;
    }

    // From the file to the keyboard: the bindings in effect are also what
    // the next file shows.
    void keyBindings() {
        QFETCH(QByteArray, keys);
        QFETCH(QList<int>, expected);
        StartWithSettingsFile("[keys]\n" + keys + "\n");
        QCOMPARE(BoundKeys(), expected);
        for (int button = 0; button < 8; ++button) {
            SendKey(PictureWidget, true, expected[button]);
            std::vector<int> state(8, 1);
            state[button] = 0;
            QCOMPARE(JoypadState(), state);
            SendKey(PictureWidget, false, expected[button]);
        }
    }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
