// The picture options of Resolution: Colour Correction, Frame Blending and
// Integer Scaling, their items and remembered settings, what the window paints
// with them, and the fullscreen picture with integer scaling off.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSettings>
#include <QTest>

#include <cstring>
#include <functional>

#include "app/app_window.h"
#include "app/fullscreen.h"
#include "app/main_menu.h"
#include "app/presenter.h"
#include "app/window_size.h"
#include "app_test_support.h"
#include "core/machine_state.h"
#include "support/screen_model.h"
#include "video/pixel_format.h"

namespace {

// Fills FrameBuffer (the test window's 8-8-8 format) with one colour given
// by its 5-bit channels, as the machine would draw it.
void FillFrame(int r, int g, int b) {
    uint32_t pixel = ColourToPixel(uint8_t(r << 3), uint8_t(g << 3), uint8_t(b << 3));
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 160; ++x) StorePixel(Machine.FrameBuffer + y * Machine.FramePitch + x * 4, pixel, 4);
}

QRgb Shown() {
    QImage picture = PictureWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return picture.pixel(picture.width() / 2, picture.height() / 2) & 0xFFFFFF;
}

void Present() {
    PresentFrame(AppWindow);
    QTRY_VERIFY(HasPresentedFrame());
}

// A blue frame that follows a red one.
void PresentRedThenBlue() {
    FillFrame(31, 0, 0);
    Present();
    FillFrame(0, 0, 31);
    Present();
}

// The channel-wise average, rounded down, as the window shows it.
QRgb Mean(Rgb a, Rgb b) {
    return qRgb((a.Red + b.Red) / 2, (a.Green + b.Green) / 2, (a.Blue + b.Blue) / 2) & 0xFFFFFFu;
}

// Ctrl+5's item, and the window's change it waits for.
void SwitchFullscreen(bool on) {
    FindCommand(CMD_FULLSCREEN)->trigger();
    QVERIFY(QTest::qWaitFor([on] { return AppWindow->isFullScreen() == on; }));
}

QStringList ResolutionTexts() {
    QStringList texts;
    for (QAction* action : AppWindow->menuBar()->actions())
        if (action->text() == QStringLiteral("&Resolution"))
            for (QAction* item : action->menu()->actions()) texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return texts;
}

}  // namespace

class PictureOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { OpenTestWindow(); }
    void cleanup() {
        SetColourCorrection(false);
        SetFrameBlending(false);
        SetIntegerScaling(true);
        CloseTestWindow();
    }

    // After the fullscreen item, a separator and the three checkable items;
    // every earlier item as it was; the defaults on a first start.
    void itemsAndDefaults() {
        QCOMPARE(ResolutionTexts(), QStringList({"&1x1 (160x120)", "&2x2 (320x240)", "&3x3 (640x480)",
                                                 "&4x4 (800x600)", "-", "&Toggle Fullscreen CTRL+5", "-",
                                                 "&Colour Correction", "&Frame Blending", "&Integer Scaling"}));
        QCOMPARE(FindCommand(CMD_FULLSCREEN)->text(), QStringLiteral("&Toggle Fullscreen CTRL+5"));
        for (int id : {CMD_COLOUR_CORRECTION, CMD_FRAME_BLENDING, CMD_INTEGER_SCALING}) QVERIFY(FindCommand(id)->isCheckable());
        QVERIFY(!FindCommand(CMD_COLOUR_CORRECTION)->isChecked());
        QVERIFY(!FindCommand(CMD_FRAME_BLENDING)->isChecked());
        QVERIFY(FindCommand(CMD_INTEGER_SCALING)->isChecked());
        QVERIFY(!ColourCorrection());
        QVERIFY(!FrameBlending());
        QVERIFY(IntegerScaling());
    }

    // Chosen items change the options; the next start comes back as left,
    // the file holds the choices, and choosing again goes back.
    void choicesAreRemembered() {
        FindCommand(CMD_COLOUR_CORRECTION)->trigger();
        FindCommand(CMD_FRAME_BLENDING)->trigger();
        FindCommand(CMD_INTEGER_SCALING)->trigger();
        QVERIFY(ColourCorrection());
        QVERIFY(FrameBlending());
        QVERIFY(!IntegerScaling());
        CloseTestWindow();
        SetColourCorrection(false);  // the file alone brings them back
        SetFrameBlending(false);
        SetIntegerScaling(true);
        {
            QSettings file(TestSettingsFile(), QSettings::IniFormat);
            QCOMPARE(file.value("picture/colour_correction").toString(), QStringLiteral("true"));
            QCOMPARE(file.value("picture/frame_blending").toString(), QStringLiteral("true"));
            QCOMPARE(file.value("picture/integer_scaling").toString(), QStringLiteral("false"));
        }
        OpenTestWindow(true);
        QVERIFY(ColourCorrection());
        QVERIFY(FrameBlending());
        QVERIFY(!IntegerScaling());
        QVERIFY(FindCommand(CMD_COLOUR_CORRECTION)->isChecked());
        QVERIFY(FindCommand(CMD_FRAME_BLENDING)->isChecked());
        QVERIFY(!FindCommand(CMD_INTEGER_SCALING)->isChecked());
        for (int id : {CMD_COLOUR_CORRECTION, CMD_FRAME_BLENDING, CMD_INTEGER_SCALING}) FindCommand(id)->trigger();
        CloseTestWindow();
        OpenTestWindow(true);
        QVERIFY(!ColourCorrection());
        QVERIFY(!FrameBlending());
        QVERIFY(IntegerScaling());
    }

    // The window shows corrected colours; the presented picture (F12) stays raw.
    void colourCorrectionChangesOnlyWhatIsPainted() {
        FillFrame(31, 0, 0);
        Present();
        QCOMPARE(Shown(), qRgb(0xF8, 0, 0) & 0xFFFFFFu);
        FindCommand(CMD_COLOUR_CORRECTION)->trigger();
        FillFrame(15, 31, 0);
        Present();
        Rgb want = Corrected(15, 31, 0);
        QCOMPARE(Shown(), qRgb(want.Red, want.Green, want.Blue) & 0xFFFFFFu);
        QCOMPARE(PresentedPicture().convertToFormat(QImage::Format_RGB32).pixel(80, 72) & 0xFFFFFF,
                 qRgb(15 << 3, 31 << 3, 0) & 0xFFFFFFu);
    }

    // Each frame is the average of it and the one before, but a loaded
    // state's picture, and the first frame after any load, stand alone.
    void blendingAveragesFollowingFramesOnly() {
        FindCommand(CMD_FRAME_BLENDING)->trigger();
        FillFrame(0, 0, 0);
        Present();
        QCOMPARE(Shown(), 0u);  // nothing before it
        FillFrame(31, 16, 8);
        Present();
        QCOMPARE(Shown(), qRgb(248 / 2, 128 / 2, 64 / 2) & 0xFFFFFFu);
        QCOMPARE(PresentedPicture().convertToFormat(QImage::Format_RGB32).pixel(0, 0) & 0xFFFFFF,
                 qRgb(248, 128, 64) & 0xFFFFFFu);
        FillFrame(0, 0, 31);
        PresentLoadedFrame();  // a state load or a rewind step
        QTRY_COMPARE(Shown(), qRgb(0, 0, 248) & 0xFFFFFFu);
        FillFrame(0, 0, 0);
        Present();
        QCOMPARE(Shown(), qRgb(0, 0, 124) & 0xFFFFFFu);  // play goes on from the loaded picture
        Machine.PictureRestarts.fetch_add(1);  // what the front door does at a cartridge load
        FillFrame(31, 31, 31);
        Present();
        QCOMPARE(Shown(), qRgb(248, 248, 248) & 0xFFFFFFu);
    }

    // Both on: the corrected frames are averaged.
    void bothTogether() {
        FindCommand(CMD_COLOUR_CORRECTION)->trigger();
        FindCommand(CMD_FRAME_BLENDING)->trigger();
        PresentRedThenBlue();
        QCOMPARE(Shown(), Mean(Corrected(31, 0, 0), Corrected(0, 0, 31)));
    }

    // No frame comes while the game is paused: an option chosen then shows on
    // the frame the window has at once, and so does a new size or fullscreen.
    // The window holds a blue frame that follows a red one.
    void changesShowOnTheFrameShownAtOnce() {
        FindCommand(CMD_FRAME_BLENDING)->trigger();
        PresentRedThenBlue();
        Rgb red = Corrected(31, 0, 0), blue = Corrected(0, 0, 31);
        const QRgb rawBlue = qRgb(0, 0, 248) & 0xFFFFFF, rawMix = Mean({248, 0, 0}, {0, 0, 248});
        const QRgb correctedBlue = qRgb(blue.Red, blue.Green, blue.Blue) & 0xFFFFFF;
        const QRgb correctedMix = Mean(red, blue);
        struct Step {
            const char* What;
            std::function<void()> Change;
            QRgb Want;
        } steps[] = {
            {"blending", [] {}, rawMix},
            {"correction on", [] { FindCommand(CMD_COLOUR_CORRECTION)->trigger(); }, correctedMix},
            {"blending off", [] { FindCommand(CMD_FRAME_BLENDING)->trigger(); }, correctedBlue},
            {"correction off", [] { FindCommand(CMD_COLOUR_CORRECTION)->trigger(); }, rawBlue},
            {"blending on", [] { FindCommand(CMD_FRAME_BLENDING)->trigger(); }, rawMix},
            {"correction on", [] { FindCommand(CMD_COLOUR_CORRECTION)->trigger(); }, correctedMix},
            {"3x", [] { SetClientScale(3); }, correctedMix},
            {"fullscreen", [] { SwitchFullscreen(true); }, correctedMix},
            {"windowed", [] { SwitchFullscreen(false); }, correctedMix},
        };
        for (const Step& step : steps) {
            step.Change();
            QCoreApplication::processEvents();
            QVERIFY2(Shown() == step.Want,
                     qPrintable(QStringLiteral("%1: shown %2, wanted %3")
                                    .arg(step.What)
                                    .arg(Shown(), 6, 16, QLatin1Char('0'))
                                    .arg(step.Want, 6, 16, QLatin1Char('0'))));
        }
        QTRY_COMPARE(PictureWidget->size(), QSize(480, 432));
        QCOMPARE(Shown(), correctedMix);
        // F12's picture is still the frame as the machine drew it.
        QCOMPARE(PresentedPicture().convertToFormat(QImage::Format_RGB32).pixel(80, 72) & 0xFFFFFF, rawBlue);
    }

    // With integer scaling off, the largest 10:9 size that fits, centred
    // (computed here from the screen: full height when the screen is wider
    // than 10:9, full width otherwise).
    void fittedPictureRect_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("picture");
        for (QSize screen : {QSize(1920, 1080), QSize(1280, 1024), QSize(2560, 1440), QSize(800, 600), QSize(1080, 1920)}) {
            int w = screen.width(), h = screen.height();
            QSize size = w * 9 >= h * 10 ? QSize(h * 10 / 9, h) : QSize(w, w * 9 / 10);
            QRect place(QPoint((w - size.width()) / 2, (h - size.height()) / 2), size);
            QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(w).arg(h))) << screen << place;
        }
    }

    void fittedPictureRect() {
        QFETCH(QSize, screen);
        QFETCH(QRect, picture);
        QCOMPARE(FullscreenPictureRect(screen, false), picture);
        QRect integer = FullscreenPictureRect(screen, true);
        QCOMPARE(integer.width() % 160, 0);  // on: as before, whole multiples
        QVERIFY(picture.width() >= integer.width());
        if (screen == QSize(1920, 1080)) QCOMPARE(picture, QRect(360, 0, 1200, 1080));
    }

    // At 1920x1080 without integer scaling every frame pixel becomes a block
    // of 7 or 8 screen pixels each way, in order, with nothing blurred, and
    // the bands around the picture are black.
    void wholePixelsAt1920x1080() {
        QImage frame(160, 144, QImage::Format_RGB32);
        for (int y = 0; y < 144; ++y)
            for (int x = 0; x < 160; ++x) frame.setPixel(x, y, qRgb(x, y, (x + y) & 1 ? 255 : 0));
        QImage screen(1920, 1080, QImage::Format_RGB32);
        screen.fill(Qt::black);
        QRect place = FullscreenPictureRect(screen.size(), false);
        {
            QPainter painter(&screen);
            DrawFrame(painter, place, frame);
        }
        QCOMPARE(place, QRect(360, 0, 1200, 1080));
        // Runs along the middle row and column: which frame pixel each screen pixel shows.
        auto runs = [&](bool across) {
            QVector<int> lengths(across ? 160 : 144, 0);
            int count = across ? 1920 : 1080;
            for (int i = 0; i < count; ++i) {
                QRgb p = across ? screen.pixel(i, 540) : screen.pixel(960, i);
                bool inside = across ? place.left() <= i && i <= place.right() : true;
                if (!inside) {
                    if ((p & 0xFFFFFF) != 0) return QVector<int>();
                    continue;
                }
                int index = across ? qRed(p) : qGreen(p);
                if (index >= lengths.size()) return QVector<int>();
                ++lengths[index];
            }
            return lengths;
        };
        for (bool across : {true, false}) {
            QVector<int> lengths = runs(across);
            QCOMPARE(lengths.size(), across ? 160 : 144);
            for (int i = 0; i < lengths.size(); ++i)
                QVERIFY2(lengths[i] == 7 || lengths[i] == 8, qPrintable(QStringLiteral("%1 %2: %3").arg(across).arg(i).arg(lengths[i])));
        }
        // Every screen pixel of the picture is exactly one frame pixel: no mixed colours.
        for (int y = 0; y < 1080; y += 3)
            for (int x = place.left(); x <= place.right(); x += 3) {
                QRgb p = screen.pixel(x, y);
                QRgb source = frame.pixel(qRed(p), qGreen(p));
                if (p != source) QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is no frame pixel").arg(x).arg(y)));
            }
    }

    // The window itself in fullscreen with the item off: the fitted size on
    // this screen, black around it.
    void fullscreenFillsTheHeight() {
        FindCommand(CMD_INTEGER_SCALING)->trigger();
        QVERIFY(!IntegerScaling());
        FillFrame(31, 31, 31);
        Present();
        FindCommand(CMD_FULLSCREEN)->trigger();
        QTRY_VERIFY(AppWindow->isFullScreen());
        QTRY_COMPARE(PictureWidget->size(), AppWindow->screen()->geometry().size());
        QRect place = FullscreenPictureRect(PictureWidget->size(), false);
        QImage shown = PictureWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.pixel(place.center()) & 0xFFFFFF, qRgb(248, 248, 248) & 0xFFFFFFu);
        QCOMPARE(shown.pixel(place.topLeft()) & 0xFFFFFF, qRgb(248, 248, 248) & 0xFFFFFFu);
        QCOMPARE(shown.pixel(place.bottomRight()) & 0xFFFFFF, qRgb(248, 248, 248) & 0xFFFFFFu);
        if (place.left() > 0) QCOMPARE(shown.pixel(place.left() - 1, place.top()) & 0xFFFFFF, 0u);
        if (place.right() < shown.width() - 1) QCOMPARE(shown.pixel(place.right() + 1, place.top()) & 0xFFFFFF, 0u);
        FindCommand(CMD_FULLSCREEN)->trigger();
    }
};

QTEST_MAIN(PictureOptionsTest)
#include "picture_options_test.moc"
