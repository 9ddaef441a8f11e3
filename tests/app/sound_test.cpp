// The Sound menu and what the device is given, with the app_tone cartridge (a
// steady square on the left side only). SDL's disk driver writes the device's
// stream to a file, read after the program end; the dummy driver stands for a
// device that plays nothing; an unknown driver for a machine without sound.
#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/app_window.h"
#include "app/audio_output.h"
#include "app/main_menu.h"
#include "app/presenter.h"
#include "app/rom_dialog.h"
#include "app_test_support.h"
#include "core/machine_state.h"

namespace {

struct Stream {
    std::vector<int16_t> Samples;  // left, right
    size_t Frames() const { return Samples.size() / 2; }
    int16_t Left(size_t i) const { return Samples[2 * i]; }
    int16_t Right(size_t i) const { return Samples[2 * i + 1]; }
};

QTemporaryDir* Folder = nullptr;

QString StreamPath() { return Folder->filePath(QStringLiteral("stream.raw")); }

void UseDriver(const char* driver) {
    qputenv("SDL_AUDIODRIVER", driver);
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(StreamPath()));
}

Stream ReadStream() {
    QFile file(StreamPath());
    Stream stream;
    if (!file.open(QIODevice::ReadOnly)) return stream;
    QByteArray bytes = file.readAll();
    stream.Samples.resize(size_t(bytes.size()) / 2);
    std::memcpy(stream.Samples.data(), bytes.constData(), stream.Samples.size() * 2);
    return stream;
}

// Opens the window, takes menu commands, starts the tone cartridge.
void StartTone(std::initializer_list<int> commands = {}) {
    OpenTestWindow();
    for (int id : commands) FindCommand(id)->trigger();
    QVERIFY(SubmitRomFile(TestRom("app_tone")));
    QTRY_COMPARE(int(Machine.Paused.load()), 0);
}

// Waits until the device has taken `seconds` more of whatever it plays.
void PlayFor(double seconds) {
    uint64_t until = AudioFramesPlayed() + uint64_t(seconds * AudioRate());
    QTRY_VERIFY_WITH_TIMEOUT(AudioFramesPlayed() >= until, 20000);
}

// Waits until `seconds` of the game's sound went to the device.
void HearFor(double seconds) {
    uint64_t until = AudioFramesFromRing() + uint64_t(seconds * AudioRate());
    QTRY_VERIFY_WITH_TIMEOUT(AudioFramesFromRing() >= until, 20000);
}

size_t NonZero(const Stream& s, bool left) {
    size_t count = 0;
    for (size_t i = 0; i < s.Frames(); ++i) count += (left ? s.Left(i) : s.Right(i)) != 0;
    return count;
}

// The tone's pitch on the left: the median time between rising zero crossings.
double LeftPitch(const Stream& s, int rate) {
    std::vector<double> periods;
    double last = -1;
    for (size_t i = 1; i < s.Frames(); ++i)
        if (s.Left(i - 1) < 0 && s.Left(i) >= 0) {
            double crossing = double(i - 1) + double(-s.Left(i - 1)) / double(s.Left(i) - s.Left(i - 1));
            if (last >= 0) periods.push_back(crossing - last);
            last = crossing;
        }
    if (periods.empty()) return 0;
    std::sort(periods.begin(), periods.end());
    return rate / periods[periods.size() / 2];
}

// 131072 / (2048 - 1750) Hz within 1 %: the machine keeps real time, and the
// rate control moves the pitch by up to 0.5 % to follow the device's clock.
bool IsTonePitch(double pitch) {
    const double tone = 131072.0 / (2048 - 1750);
    return pitch > tone * 0.99 && pitch < tone * 1.01;
}

QString Checked(std::initializer_list<int> ids) {
    QString line;
    for (int id : ids) line += FindCommand(id)->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
    return line;
}

}  // namespace

class SoundTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Folder = new QTemporaryDir; }
    void cleanupTestCase() { delete Folder; }
    void init() {
        QFile::remove(StreamPath());
        SetAudioOn(true);
        SetAudioStereo(true);
        SetAudioRate(22050);
        UseDriver("dummy");
    }
    void cleanup() { CloseTestWindow(); }

    // Every item acts at once and the groups tick one item each.
    void menuItemsAct() {
        OpenTestWindow();
        QVERIFY(AudioDeviceOpen());
        QCOMPARE(Checked({CMD_SOUND_ON, CMD_SOUND_OFF}), QStringLiteral("x."));
        FindCommand(CMD_SOUND_OFF)->trigger();
        QVERIFY(!AudioOn());
        QCOMPARE(Checked({CMD_SOUND_ON, CMD_SOUND_OFF}), QStringLiteral(".x"));
        FindCommand(CMD_SOUND_ON)->trigger();
        QVERIFY(AudioOn());
        FindCommand(CMD_SOUND_MONO)->trigger();
        QVERIFY(!AudioStereo());
        QCOMPARE(Checked({CMD_SOUND_MONO, CMD_SOUND_STEREO}), QStringLiteral("x."));
        const int rates[] = {8000, 11025, 22050, 44100};
        for (int i = 0; i < 4; ++i) {
            FindCommand(CMD_RATE_8000 + i)->trigger();
            QCOMPARE(AudioRate(), rates[i]);
            QVERIFY(AudioDeviceOpen());  // opened again at the new rate
            QCOMPARE(AudioBufferFrames(), rates[i] / 50);
        }
        QCOMPARE(Checked({CMD_RATE_8000, CMD_RATE_11025, CMD_RATE_22050, CMD_RATE_44100}), QStringLiteral("...x"));
        // Settings changed elsewhere (a stored setting), then shown.
        SetAudioOn(false);
        SetAudioStereo(true);
        SetAudioRate(11025);
        ShowSoundSettings(AppWindow->menuBar());
        QCOMPARE(Checked({CMD_SOUND_ON, CMD_SOUND_OFF, CMD_SOUND_MONO, CMD_SOUND_STEREO, CMD_RATE_8000, CMD_RATE_11025,
                          CMD_RATE_22050, CMD_RATE_44100}),
                 QStringLiteral(".x.x.x.."));
    }

    // No usable device: one line on stderr, no message box, the game runs and
    // the menu acts.
    void withoutADeviceTheProgramRunsSilent() {
        UseDriver("no-such-driver");
        fflush(stderr);
        int saved = dup(2);
        QString log = Folder->filePath(QStringLiteral("stderr.txt"));
        int file = open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(file, 2);
        OpenTestWindow();
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        close(file);
        QVERIFY(!AudioDeviceOpen());
        QFile text(log);
        QVERIFY(text.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromLocal8Bit(text.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(lines.filter(QStringLiteral("zolvo:")).size(), 1);
        QVERIFY(lines.filter(QStringLiteral("zolvo:")).first().contains(QStringLiteral("no sound")));
        QVERIFY(ShownMessages.empty());
        QVERIFY(SubmitRomFile(TestRom("app_tone")));
        QTRY_COMPARE(AppWindow->windowTitle(), QStringLiteral("Mirt - APPTONE"));
        QTRY_VERIFY(HasPresentedFrame());
        FindCommand(CMD_SOUND_OFF)->trigger();
        FindCommand(CMD_RATE_44100)->trigger();
        QVERIFY(!AudioOn());
        QCOMPARE(AudioRate(), 44100);
        QVERIFY(FindCommand(CMD_RATE_44100)->isChecked());
    }

    // Stereo: the tone on the left, silence on the right. Mono: both sides
    // the same.
    void stereoAndMono_data() {
        QTest::addColumn<bool>("stereo");
        QTest::newRow("stereo") << true;
        QTest::newRow("mono") << false;
    }

    void stereoAndMono() {
        QFETCH(bool, stereo);
        UseDriver("disk");
        StartTone({stereo ? CMD_SOUND_STEREO : CMD_SOUND_MONO});
        HearFor(0.5);
        CloseTestWindow();
        Stream s = ReadStream();
        QVERIFY(NonZero(s, true) > 0);
        QVERIFY(IsTonePitch(LeftPitch(s, 22050)));
        if (stereo) {
            QCOMPARE(NonZero(s, false), size_t(0));
        } else {
            for (size_t i = 0; i < s.Frames(); ++i) QCOMPARE(s.Left(i), s.Right(i));
        }
    }

    void soundOffIsSilence() {
        UseDriver("disk");
        StartTone({CMD_SOUND_OFF});
        QTRY_VERIFY(HasPresentedFrame());
        PlayFor(0.5);
        CloseTestWindow();
        Stream s = ReadStream();
        QVERIFY(s.Frames() >= 22050 / 2);
        QCOMPARE(NonZero(s, true) + NonZero(s, false), size_t(0));
        QCOMPARE(AudioFramesFromRing(), uint64_t(0));
    }

    // A new rate opens the device again while the game runs on: the stream
    // that follows is the tone at the new rate.
    void aNewRateReopensTheDeviceAndTheGameRunsOn() {
        UseDriver("disk");
        StartTone();
        HearFor(0.3);
        FindCommand(CMD_RATE_8000)->trigger();
        QCOMPARE(AudioBufferFrames(), 160);
        QCOMPARE(int(Machine.Paused.load()), 0);
        HearFor(0.5);
        CloseTestWindow();
        Stream s = ReadStream();  // the disk driver starts its file again at each open
        QVERIFY(s.Frames() >= 8000 / 2);
        double pitch = LeftPitch(s, 8000);
        QVERIFY2(IsTonePitch(pitch), qPrintable(QString::number(pitch)));
    }

    // Pause: the sound fades out within a few ms and silence follows; the
    // ring is drained, so nothing old plays on resume.
    void pauseTurnsToSilence() {
        UseDriver("disk");
        StartTone();
        HearFor(0.5);
        SendKey(PictureWidget, true, Qt::Key_P);
        QCOMPARE(int(Machine.Paused.load()), 1);
        PlayFor(0.1);
        uint64_t heard = AudioFramesFromRing();
        PlayFor(0.3);
        QCOMPARE(AudioFramesFromRing(), heard);  // nothing from the ring while paused
        bool underran = AudioUnderruns() != 0;
        CloseTestWindow();
        Stream s = ReadStream();
        size_t last = s.Frames();
        while (last > 0 && s.Left(last - 1) == 0) --last;
        QVERIFY(s.Frames() - last >= size_t(22050 * 0.3));  // silent to the end
        // The last 2 ms before the silence are the fade's end: well below the
        // tone's level (unless the host fell behind and the sound ran dry).
        if (!underran) {
            int peak = 0, fadeEnd = 0;
            for (size_t i = last - 2205; i < last - 220; ++i) peak = std::max(peak, std::abs(int(s.Left(i))));
            for (size_t i = last - 44; i < last; ++i) fadeEnd = std::max(fadeEnd, std::abs(int(s.Left(i))));
            QVERIFY2(fadeEnd < peak / 2, qPrintable(QStringLiteral("%1 of %2").arg(fadeEnd).arg(peak)));
        }
    }

    // Tab held: no sound reaches the device; released: it comes back.
    void tabMutesAndReleaseResumes() {
        UseDriver("disk");
        StartTone();
        HearFor(0.3);
        SendKey(PictureWidget, true, Qt::Key_Tab);
        PlayFor(0.1);  // the fade
        uint64_t heard = AudioFramesFromRing();
        PlayFor(0.3);
        QCOMPARE(AudioFramesFromRing(), heard);
        SendKey(PictureWidget, false, Qt::Key_Tab);
        HearFor(0.3);
    }
};

QTEST_MAIN(SoundTest)
#include "sound_test.moc"
