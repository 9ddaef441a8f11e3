// The presenter: display formats by screen depth, set-up failures, frames
// stretched over the client area with sharp pixels, and the real-time pace.
#include <QMainWindow>
#include <QPalette>
#include <QTest>

#include <cstring>

#include "app/app_window.h"
#include "app/frame_pacer.h"
#include "app/presenter.h"
#include "app/window_size.h"
#include "app_test_support.h"
#include "core/machine_state.h"

namespace {

// A test picture in the 8-8-8 format: red = x, green = y, blue mixes both,
// so every pixel of the frame is told apart from its neighbours.
uint32_t PatternPixel(int x, int y, int variant) {
    uint32_t blue = uint32_t(x * 7 + y * 13 + variant * 101) & 0xFF;
    return (uint32_t(x) << 16) | (uint32_t(y) << 8) | blue;
}

void FillFrameBuffer(int variant) {
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 160; ++x) {
            uint32_t value = PatternPixel(x, y, variant);
            std::memcpy(Machine.FrameBuffer + y * Machine.FramePitch + x * 4, &value, 4);
        }
}

QImage GrabPicture() { return PictureWidget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Every screen pixel shows the frame pixel it falls on: (x / k, y / k).
bool ShowsPattern(const QImage& picture, int k, int variant, QString* where) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            uint32_t shown = picture.pixel(x, y) & 0xFFFFFF;
            uint32_t expected = PatternPixel(x / k, y / k, variant);
            if (shown != expected) {
                *where = QStringLiteral("(%1, %2): %3 instead of %4")
                             .arg(x)
                             .arg(y)
                             .arg(shown, 6, 16, QLatin1Char('0'))
                             .arg(expected, 6, 16, QLatin1Char('0'));
                return false;
            }
        }
    return true;
}

PaceClock::time_point At(int64_t microseconds) {
    return PaceClock::time_point(std::chrono::microseconds(microseconds));
}

}  // namespace

class PresenterTest : public QObject {
    Q_OBJECT

private slots:
    void formatsByDepth_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<uint>("bits");
        QTest::addColumn<uint>("red");
        QTest::addColumn<uint>("green");
        QTest::addColumn<uint>("blue");
        QTest::addColumn<int>("image");
        QTest::newRow("16: 5-6-5") << 16 << true << 16u << 0xF800u << 0x07E0u << 0x001Fu << int(QImage::Format_RGB16);
        QTest::newRow("15: 5-5-5") << 15 << true << 16u << 0x7C00u << 0x03E0u << 0x001Fu << int(QImage::Format_RGB555);
        QTest::newRow("24: 8-8-8 in 4 bytes")
            << 24 << true << 32u << 0xFF0000u << 0x00FF00u << 0x0000FFu << int(QImage::Format_RGB32);
        QTest::newRow("32: 8-8-8 in 4 bytes")
            << 32 << true << 32u << 0xFF0000u << 0x00FF00u << 0x0000FFu << int(QImage::Format_RGB32);
        QTest::newRow("8: none") << 8 << false << 0u << 0u << 0u << 0u << 0;
        QTest::newRow("30: 8-8-8 in 4 bytes")
            << 30 << true << 32u << 0xFF0000u << 0x00FF00u << 0x0000FFu << int(QImage::Format_RGB32);
        QTest::newRow("12: none") << 12 << false << 0u << 0u << 0u << 0u << 0;
    }

    void formatsByDepth() {
        QFETCH(int, depth);
        QFETCH(bool, offered);
        DisplayFormat format{};
        QCOMPARE(DisplayFormatForDepth(depth, &format), offered);
        if (!offered) return;
        QTEST(format.BitsPerPixel, "bits");
        QTEST(format.RedMask, "red");
        QTEST(format.GreenMask, "green");
        QTEST(format.BlueMask, "blue");
        QTEST(int(format.ImageFormat), "image");
    }

    void unsupportedDepthFailsTheSetUp() { QCOMPARE(SetUpPresenter(8), "CreateSurface FAILED"); }

    void backgroundUntilTheFirstFrame() {
        OpenTestWindow();
        QVERIFY(!HasPresentedFrame());
        QImage picture = GrabPicture();
        QRgb background = PictureWidget->palette().color(QPalette::Window).rgb();
        QCOMPARE(picture.pixel(0, 0), background);
        QCOMPARE(picture.pixel(319, 287), background);
        QCOMPARE(picture.pixel(160, 144), background);
        CloseTestWindow();
    }

    void framesFillTheClientAreaWithSharpPixels_data() {
        QTest::addColumn<int>("k");
        QTest::newRow("1x") << 1;
        QTest::newRow("2x") << 2;
        QTest::newRow("3x") << 3;
        QTest::newRow("4x") << 4;
    }

    void framesFillTheClientAreaWithSharpPixels() {
        QFETCH(int, k);
        OpenTestWindow();
        SetClientScale(k);
        QTRY_COMPARE(PictureWidget->size(), QSize(160 * k, 144 * k));
        FillFrameBuffer(k);
        PresentFrame(AppWindow);
        QTRY_VERIFY(HasPresentedFrame());
        QImage picture = GrabPicture();
        QCOMPARE(picture.size(), QSize(160 * k, 144 * k));
        QString where;
        QVERIFY2(ShowsPattern(picture, k, k, &where), qPrintable(where));
        CloseTestWindow();
    }

    // Frames presented faster than the window paints: the newest is shown,
    // and the frame buffer may change at once without touching what is shown.
    void newestFrameIsShown() {
        OpenTestWindow();
        SetUnthrottled(true);
        for (int variant = 1; variant <= 3; ++variant) {
            FillFrameBuffer(variant);
            PresentFrame(AppWindow);
        }
        FillFrameBuffer(9);
        SetUnthrottled(false);
        QString where;
        QVERIFY2(ShowsPattern(GrabPicture(), 2, 3, &where), qPrintable(where));
        CloseTestWindow();
    }

    // "DDraw error" with the step's text, presenter released, window closed.
    void setUpFailureIsReportedAndEndsTheProgram() {
        OpenTestWindow();
        FillFrameBuffer(0);
        PresentFrame(AppWindow);
        QVERIFY(HasPresentedFrame());
        QCOMPARE(ReportPresenterFailure(AppWindow, 7, "CBuffer FAILED"), 7);
        QCOMPARE(int(ShownMessages.size()), 1);
        QCOMPARE(ShownMessages[0].Caption, QStringLiteral("DDraw error"));
        QCOMPARE(ShownMessages[0].Text, QStringLiteral("CBuffer FAILED"));
        QVERIFY(!HasPresentedFrame());
        PresentFrame(AppWindow);  // released: nothing is presented any more
        QVERIFY(!HasPresentedFrame());
        QTRY_VERIFY(!AppWindow->isVisible());
        ReleasePresenter();  // again: harmless
        CloseTestWindow();
    }

    // Machine time in real time, at 4194304 cycles a second: 10^9 / 4194304 =
    // 1953125 / 8192 ns a cycle, rounded down to whole nanoseconds.
    void machineTimeIsTheConsoleClock_data() {
        QTest::addColumn<qint64>("cycles");
        QTest::addColumn<qint64>("nanoseconds");
        QTest::newRow("a cycle") << qint64(1) << qint64(238);  // 238.42
        QTest::newRow("a console frame") << qint64(70224) << qint64(16742706);  // 16742706.29
        QTest::newRow("a second") << qint64(4194304) << qint64(1000000000);
        QTest::newRow("ten hours") << qint64(4194304) * 36000 << qint64(36000) * 1000000000;
        QTest::newRow("ten hours and a frame") << qint64(4194304) * 36000 + 70224 << qint64(36000) * 1000000000 + 16742706;
    }

    void machineTimeIsTheConsoleClock() {
        QFETCH(qint64, cycles);
        QFETCH(qint64, nanoseconds);
        QCOMPARE(qint64(MachineTime(uint64_t(cycles)).count()), nanoseconds);
    }

    // A frame is paced as its machine time; one that was not presented as at
    // least a console frame, so that a machine whose clock stands still
    // (undefined opcodes take no time) still keeps a pace.
    void pacedCycles_data() {
        QTest::addColumn<bool>("presented");
        QTest::addColumn<uint>("cycles");
        QTest::addColumn<uint>("paced");
        QTest::newRow("presented, this machine's") << true << 70677u << 70677u;
        QTest::newRow("presented, cut short by a load") << true << 1000u << 1000u;
        QTest::newRow("not presented, no time at all") << false << 0u << 70224u;
        QTest::newRow("not presented, short") << false << 70000u << 70224u;
        QTest::newRow("LCD off, counted in passes") << false << 300000u << 300000u;
    }

    void pacedCycles() {
        QFETCH(bool, presented);
        QFETCH(uint, cycles);
        QFETCH(uint, paced);
        QCOMPARE(PacedCycles(presented, cycles), uint32_t(paced));
    }

    // Due times are the start plus the machine time since: no drift however
    // many frames pass, whatever their lengths.
    void paceHasNoDrift() {
        const uint32_t lengths[] = {70677, 71920, 70664, 71516, 70224};
        FramePace pace;
        QCOMPARE(ScheduleFrame(pace, At(1000), 70677, false), At(1000));
        PaceClock::time_point now = At(1000);
        uint64_t cycles = 0;
        for (int frame = 1; frame <= 36000; ++frame) {  // ten minutes
            uint32_t length = lengths[frame % 5];
            cycles += length;
            PaceClock::time_point due = ScheduleFrame(pace, now, length, false);
            QCOMPARE(due, At(1000) + MachineTime(cycles));
            now = due + std::chrono::microseconds(frame % 3 * 100);  // woken a little late
        }
        // Ten minutes of this machine's frames: their cycles, in real time.
        QCOMPARE(pace.Cycles, cycles);
    }

    void paceCatchesUpALittleAndResyncsALot_data() {
        QTest::addColumn<int>("lateFrames");
        QTest::addColumn<bool>("resync");
        QTest::newRow("1 behind") << 1 << false;
        QTest::newRow("4 behind, the most that is caught up") << 4 << false;
        QTest::newRow("5 behind") << 5 << true;
        QTest::newRow("600 behind (paused)") << 600 << true;
    }

    // Late by whole console frames of machine time; what a resync gives up is
    // counted, for the pace report.
    void paceCatchesUpALittleAndResyncsALot() {
        QFETCH(int, lateFrames);
        QFETCH(bool, resync);
        const uint32_t frame = CONSOLE_FRAME_CYCLES;
        FramePace pace;
        ScheduleFrame(pace, At(0), frame, false);
        PaceClock::time_point due1 = At(0) + MachineTime(frame);
        PaceClock::time_point now = due1 + MachineTime(uint64_t(lateFrames) * frame);
        PaceClock::time_point due = ScheduleFrame(pace, now, frame, false);
        if (resync) {
            QCOMPARE(due, now);  // no wait, and the count starts afresh
            QCOMPARE(ScheduleFrame(pace, now, frame, false), now + MachineTime(frame));
        } else {
            QCOMPARE(due, due1);  // already past: no wait until caught up
        }
        PaceClock::duration behind = MachineTime(uint64_t(lateFrames) * frame);
        QCOMPARE(pace.GivenUp, resync ? behind : PaceClock::duration{});
    }

    // Tab held: no wait at all; released: the pace starts afresh from there.
    void unthrottledDoesNotWaitAndResumesThePace() {
        FramePace pace;
        ScheduleFrame(pace, At(0), 70677, false);
        for (int frame = 0; frame < 100; ++frame)
            QCOMPARE(ScheduleFrame(pace, At(frame * 10), 70677, true), At(frame * 10));
        QCOMPARE(ScheduleFrame(pace, At(1000), 70677, false), At(990) + MachineTime(70677));
        QCOMPARE(pace.GivenUp, PaceClock::duration{});  // Tab is no host falling behind
    }
};

QTEST_MAIN(PresenterTest)
#include "presenter_test.moc"
