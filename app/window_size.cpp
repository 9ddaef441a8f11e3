#include "app/window_size.h"

#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>

#include "app/app_window.h"
#include "app/fullscreen.h"
#include "app/settings.h"

int32_t FrameExtraWidth = 0;
int32_t FrameExtraHeight = 0;

namespace {

// Height of the menu bar at a window width: it wraps onto more rows when the
// window is narrow, and that must not be taken from the picture.
int MenuBarHeight(int windowWidth) {
    QMenuBar* bar = AppWindow->menuBar();
    int height = bar->heightForWidth(windowWidth);
    return height >= 0 ? height : bar->sizeHint().height();
}

}  // namespace

void MeasureFrameExtras() {
    AppWindow->layout()->activate();  // places the menu bar and the picture now, not at show()
    QSize client = AppWindow->centralWidget()->size();
    FrameExtraWidth = AppWindow->width() - client.width();
    FrameExtraHeight = AppWindow->height() - client.height() - MenuBarHeight(AppWindow->width());
    if (FrameExtraHeight < 0) FrameExtraHeight = 0;  // the layout had not placed the menu bar yet
}

void SizeClientAndPlaceWindow(int width, int height) {
    int windowWidth = FrameExtraWidth + width;
    AppWindow->resize(windowWidth, FrameExtraHeight + height + MenuBarHeight(windowWidth));
    AppWindow->move(START_LEFT, START_TOP);
    AppWindow->update();
}

void SetClientScale(int k) {
    LeaveFullscreen();
    Settings.Scale = k;
    SizeClientAndPlaceWindow(PICTURE_WIDTH * k, PICTURE_HEIGHT * k);
}
