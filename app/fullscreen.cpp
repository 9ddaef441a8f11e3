/*
 * Keeps the fullscreen state in file-scope variables that every function here shares. Entering
 * saves the window's position and size and the picture's palette, paints the picture's background
 * black, hides the menu bar and turns on mouse tracking so that plain mouse moves reach the cursor
 * code; leaving puts each of these back. The cursor is hidden on entry, and ShowCursorForAWhile
 * shows it and restarts a single-shot timer that hides it again. PictureRect picks the drawing
 * rectangle from the state and the integer-scaling flag. ResetFullscreen must run when the window
 * is replaced, because the timer belongs to the old window.
 */
#include "app/fullscreen.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "app/app_window.h"

namespace {

constexpr int PICTURE_WIDTH = 160;
constexpr int PICTURE_HEIGHT = 144;
constexpr int CURSOR_SHOWN_MS = 2000;

bool Fullscreen = false;
bool IntegerScalingOn = true;
QPoint SavedPosition;
QSize SavedSize;
QPalette SavedPalette;
// QPointer turns null once the parent window deletes the timer, so StartCursorTimer then makes a
// new one.
QPointer<QTimer> CursorTimer;

void HideCursor() {
    if (Fullscreen && PictureWidget) PictureWidget->setCursor(Qt::BlankCursor);
}

void StartCursorTimer() {
    if (!CursorTimer) {
        CursorTimer = new QTimer(AppWindow);
        CursorTimer->setSingleShot(true);
        QObject::connect(CursorTimer, &QTimer::timeout, CursorTimer, HideCursor);
    }
    CursorTimer->start(CURSOR_SHOWN_MS);
}

}  // namespace

bool IsFullscreen() { return Fullscreen; }

void ToggleFullscreen() {
    if (Fullscreen)
        LeaveFullscreen();
    else
        EnterFullscreen();
}

void EnterFullscreen() {
    // A second call returns early, so the saved geometry is not overwritten with the fullscreen
    // geometry.
    if (Fullscreen || !AppWindow || !PictureWidget) return;
    Fullscreen = true;
    SavedPosition = AppWindow->pos();
    SavedSize = AppWindow->size();
    SavedPalette = PictureWidget->palette();
    QPalette black = SavedPalette;
    black.setColor(QPalette::Window, Qt::black);
    PictureWidget->setPalette(black);
    AppWindow->menuBar()->hide();
    PictureWidget->setMouseTracking(true);
    HideCursor();
    AppWindow->setWindowState(AppWindow->windowState() | Qt::WindowFullScreen);
    // The state is a request to the window manager; without one (or with one
    // that ignores it) the window covers the screen all the same.
    if (QScreen* screen = AppWindow->screen()) AppWindow->setGeometry(screen->geometry());
    PictureWidget->update();
}

void LeaveFullscreen() {
    if (!Fullscreen || !AppWindow || !PictureWidget) return;
    Fullscreen = false;
    if (CursorTimer) CursorTimer->stop();
    // The full-screen state is cleared before the resize and move, so they apply to a normal
    // window.
    AppWindow->setWindowState(AppWindow->windowState() & ~Qt::WindowFullScreen);
    AppWindow->menuBar()->show();
    PictureWidget->setPalette(SavedPalette);
    PictureWidget->setMouseTracking(false);
    PictureWidget->unsetCursor();
    AppWindow->resize(SavedSize);
    AppWindow->move(SavedPosition);
    PictureWidget->update();
}

void SetIntegerScaling(bool on) {
    IntegerScalingOn = on;
    if (Fullscreen && PictureWidget) PictureWidget->update();
}

bool IntegerScaling() { return IntegerScalingOn; }

QRect FullscreenPictureRect(QSize area, bool integerScaling) {
    if (!integerScaling) {
        // The largest 10:9 size that fits: the full height where the area is
        // at least as wide as 10:9, else the full width; whole pixels, rounded down.
        int64_t width = area.width(), height = area.height();
        // The products are taken in int64_t so they cannot overflow int. For example, 1920 x 1080
        // gives 17280 >= 10800, so the picture is 1200 x 1080 at (360, 0).
        if (width * 9 >= height * 10)
            width = height * 10 / 9;
        else
            height = width * 9 / 10;
        QSize picture(int(qMax<int64_t>(width, 1)), int(qMax<int64_t>(height, 1)));
        return QRect(QPoint((area.width() - picture.width()) / 2, (area.height() - picture.height()) / 2), picture);
    }
    // For example, 1920 x 1080 gives min(12, 7) = 7, so the picture is 1120 x 1008 at (400, 36).
    // An area smaller than 160 x 144 still gets scale 1, with negative offsets.
    int scale = qMin(area.width() / PICTURE_WIDTH, area.height() / PICTURE_HEIGHT);
    if (scale < 1) scale = 1;
    QSize picture(PICTURE_WIDTH * scale, PICTURE_HEIGHT * scale);
    return QRect(QPoint((area.width() - picture.width()) / 2, (area.height() - picture.height()) / 2), picture);
}

QRect PictureRect(const QWidget* widget) {
    return Fullscreen ? FullscreenPictureRect(widget->size(), IntegerScalingOn) : widget->rect();
}

void ShowCursorForAWhile() {
    if (!Fullscreen || !PictureWidget) return;
    PictureWidget->unsetCursor();
    StartCursorTimer();
}

QRect NormalWindowGeometry() {
    // In fullscreen the window's own geometry is the screen's, so the saved one is returned
    // instead.
    if (Fullscreen) return QRect(SavedPosition, SavedSize);
    return AppWindow ? QRect(AppWindow->pos(), AppWindow->size()) : QRect();
}

void ResetFullscreen() {
    Fullscreen = false;
    // Nothing is restored here, because the widgets it would touch went with the old window.
    CursorTimer = nullptr;  // went with the old window
}
