// Fullscreen: the menu item and Ctrl+5, the picture's place on the screen,
// the menu bar and cursor, the way back to the window, and Escape.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "app/app_window.h"
#include "app/fullscreen.h"
#include "app/main_menu.h"
#include "app/presenter.h"
#include "app/rom_dialog.h"
#include "app_test_support.h"
#include "core/machine_state.h"

namespace {

QRect ScreenRect() { return AppWindow->screen()->geometry(); }

// Sends both the press and the release to the picture widget; with autoRepeat set, both are marked
// as the repeats a held key produces.
void PressCtrl5(bool autoRepeat = false) {
    SendKey(PictureWidget, true, Qt::Key_5, autoRepeat, Qt::ControlModifier);
    SendKey(PictureWidget, false, Qt::Key_5, autoRepeat, Qt::ControlModifier);
}

// IsFullscreen is the program's own flag, so it is checked at once. The window state and geometry
// are set by the window system later, so they are retried. The picture widget must cover the whole
// screen once the menu bar is hidden.
void CheckFullscreen() {
    QVERIFY(IsFullscreen());
    QTRY_VERIFY(AppWindow->isFullScreen());
    QTRY_COMPARE(AppWindow->geometry(), ScreenRect());
    QVERIFY(!AppWindow->menuBar()->isVisible());
    QCOMPARE(PictureWidget->size(), ScreenRect().size());
}

}  // namespace

class FullscreenTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OpenTestWindow(); }
    void cleanup() { CloseTestWindow(); }

    void toggles_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("menu item") << false;
        QTest::newRow("Ctrl+5") << true;
    }

    // In and out again: back at the size and the place the window had.
    void toggles() {
        QFETCH(bool, byKey);
        // The same command is used to leave later, so it must be enabled before anything starts.
        QAction* item = FindCommand(CMD_FULLSCREEN);
        QVERIFY(item->isEnabled());
        // At 3x the picture is 3 × 160x144 = 480x432, which is the size checked after leaving.
        FindCommand(CMD_SIZE_3X)->trigger();
        AppWindow->move(140, 70);
        // Moving a window is not immediate, so the test waits until the move has taken effect
        // before it records the size.
        QTRY_COMPARE(AppWindow->pos(), QPoint(140, 70));
        // This is the whole window size, menu bar included, to compare with after leaving.
        QSize windowSize = AppWindow->size();
        byKey ? PressCtrl5() : item->trigger();
        CheckFullscreen();
        QCOMPARE(JoypadState(), std::vector<int>(8, 1));  // 5 pressed no button
        byKey ? PressCtrl5() : item->trigger();
        // The flag clears at once, but the window system restores the window later, so the checks
        // below retry.
        QVERIFY(!IsFullscreen());
        QTRY_VERIFY(!AppWindow->isFullScreen());
        QTRY_COMPARE(PictureWidget->size(), QSize(480, 432));
        QTRY_COMPARE(AppWindow->size(), windowSize);
        QTRY_COMPARE(AppWindow->pos(), QPoint(140, 70));
        QVERIFY(AppWindow->menuBar()->isVisible());
    }

    // A held Ctrl+5 toggles once; 5 without Ctrl does nothing.
    void heldOrPlainFiveTogglesOnce() {
        PressCtrl5();
        // Repeats from a held key are not key-downs of their own, so they must not toggle
        // fullscreen.
        PressCtrl5(true);
        PressCtrl5(true);
        QVERIFY(IsFullscreen());
        PressCtrl5();
        // Without Ctrl, 5 has no meaning, so the window stays out of fullscreen.
        SendKey(PictureWidget, true, Qt::Key_5);
        SendKey(PictureWidget, false, Qt::Key_5);
        QVERIFY(!IsFullscreen());
    }

    void pictureRect_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("picture");
        // The scale is the smaller whole quotient of width/160 and height/144, and the picture is
        // centred. Here 1024/160 = 6 and 768/144 = 5, so the scale is 5, giving 800x720 at
        // ((1024-800)/2, (768-720)/2) = (112, 24).
        QTest::newRow("1024x768: 5x") << QSize(1024, 768) << QRect(112, 24, 800, 720);
        QTest::newRow("1920x1080: 7x") << QSize(1920, 1080) << QRect(400, 36, 1120, 1008);
        QTest::newRow("2560x1440: 10x, height-bound") << QSize(2560, 1440) << QRect(480, 0, 1600, 1440);
        QTest::newRow("800x800: 5x, width-bound") << QSize(800, 800) << QRect(0, 40, 800, 720);
        QTest::newRow("exactly 1x") << QSize(160, 144) << QRect(0, 0, 160, 144);
        // 319/160 = 1 limits this to 1x; the spare 159 columns are halved by integer division,
        // giving 79.
        QTest::newRow("just short of 2x") << QSize(319, 288) << QRect(79, 72, 160, 144);
        // 100/160 = 0, but the scale stays at 1, so the 160x144 picture gets negative offsets:
        // (100-160)/2 = -30 and (100-144)/2 = -22.
        QTest::newRow("smaller than 1x") << QSize(100, 100) << QRect(-30, -22, 160, 144);
    }

    void pictureRect() {
        QFETCH(QSize, screen);
        QFETCH(QRect, picture);
        QCOMPARE(FullscreenPictureRect(screen), picture);
    }

    // The shown picture: black bands around the largest whole multiple,
    // every pixel of the frame a square block of one colour.
    void paintsCentredOnBlack() {
        QVERIFY(SubmitRomFile(TestRom("app_picture")));
        QTRY_VERIFY(HasPresentedFrame());
        QTest::qWait(300);  // the cartridge draws its map in the first frames
        PressCtrl5();
        CheckFullscreen();
        // In fullscreen the widget has the screen's size, so this is where the picture must be
        // drawn.
        QRect place = FullscreenPictureRect(PictureWidget->size());
        // Both images are converted to RGB32 so their pixel() values can be compared directly.
        QImage shown = PictureWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage frame = PresentedPicture().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(frame.size(), QSize(160, 144));
        // For example, on a 1920x1080 screen 1120/160 = 7.
        int scale = place.width() / 160;
        // Only every 7th pixel in each direction is checked, which keeps the loop short while
        // still landing inside every scaled block and band.
        for (int y = 0; y < shown.height(); y += 7)
            for (int x = 0; x < shown.width(); x += 7) {
                // A screen pixel maps back to the frame by removing the offset and dividing by the
                // scale. With the picture at (400, 36) and a scale of 7, pixel (407, 43) maps to
                // frame pixel (1, 1).
                QRgb expected = place.contains(x, y)
                                    ? frame.pixel((x - place.left()) / scale, (y - place.top()) / scale)
                                    : qRgb(0, 0, 0);
                // Only the colour bytes are compared; the alpha byte is masked off.
                if ((shown.pixel(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
    }

    // Hidden in fullscreen; a mouse move brings it back; gone when leaving.
    void cursorHiddenUntilTheMouseMoves() {
        QCOMPARE(PictureWidget->cursor().shape(), Qt::ArrowCursor);
        PressCtrl5();
        QCOMPARE(PictureWidget->cursor().shape(), Qt::BlankCursor);
        // A synthetic move with no buttons held, sent straight to the widget.
        QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), QPointF(30, 30), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(PictureWidget, &move);
        QCOMPARE(PictureWidget->cursor().shape(), Qt::ArrowCursor);
        PressCtrl5();
        // After leaving fullscreen the cursor stays the arrow.
        QCOMPARE(PictureWidget->cursor().shape(), Qt::ArrowCursor);
    }

    // A Resolution command leaves fullscreen for a window of its size.
    void resolutionLeavesFullscreen() {
        PressCtrl5();
        CheckFullscreen();
        FindCommand(CMD_SIZE_1X)->trigger();
        // Choosing a size ends fullscreen right away, so there is no retry on the flag.
        QVERIFY(!IsFullscreen());
        QTRY_COMPARE(PictureWidget->size(), QSize(160, 144));
        QTRY_COMPARE(AppWindow->pos(), QPoint(50, 50));
    }

    void escapeStillEndsTheProgram() {
        PressCtrl5();
        CheckFullscreen();
        // Escape is sent from a zero-delay timer so it arrives only once exec() below is running
        // the loop that Escape ends.
        QTimer::singleShot(0, [] { SendKey(PictureWidget, true, Qt::Key_Escape); });
        // exec() returns 0 when Escape ends the program, and the window is then hidden.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!AppWindow->isVisible());
    }
};

QTEST_MAIN(FullscreenTest)
#include "fullscreen_test.moc"
