// The main window: creation in the machine's start-up order, window sizing and
// the end of the program.
#include "app/main_window.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>
#include <QLayout>

#include <chrono>

#include "app/app_icon.h"
#include "app/audio_output.h"
#include "app/fullscreen.h"
#include "app/gamepad.h"
#include "app/host_services.h"
#include "app/joypad_input.h"
#include "app/main_menu.h"
#include "app/presenter.h"
#include "app/settings.h"
#include "app/startup_settings.h"
#include "app/window_procedure.h"
#include "app/window_signal.h"
#include "core/emulation_loop.h"
#include "core/machine_door.h"
#include "core/machine_state.h"
#include "core/platform.h"

QMainWindow* AppWindow = nullptr;
QWidget* PictureWidget = nullptr;
int32_t FrameExtraWidth = 0;
int32_t FrameExtraHeight = 0;
std::thread EmulationThreadHandle;

namespace {

constexpr int START_LEFT = 50;
constexpr int START_TOP = 50;
constexpr int PICTURE_WIDTH = 160;
constexpr int PICTURE_HEIGHT = 144;

WindowEventFilter* EventFilter = nullptr;

// At program end no event loop is left to deliver a signalled message: a battery
// save problem is shown at once.
void ShowSaveProblemNow(const char* message) {
    ShowMessageBox(AppWindow, QStringLiteral("Zolvo"), QString::fromLocal8Bit(message));
}

// Height of the menu bar at a window width: it wraps onto more rows when the
// window is narrow, and that must not be taken from the picture.
int MenuBarHeight(int windowWidth) {
    QMenuBar* bar = AppWindow->menuBar();
    int height = bar->heightForWidth(windowWidth);
    return height >= 0 ? height : bar->sizeHint().height();
}

// The window's frame around the client area, besides the menu bar.
void MeasureFrameExtras() {
    AppWindow->layout()->activate();  // places the menu bar and the picture now, not at show()
    QSize client = AppWindow->centralWidget()->size();
    FrameExtraWidth = AppWindow->width() - client.width();
    FrameExtraHeight = AppWindow->height() - client.height() - MenuBarHeight(AppWindow->width());
    if (FrameExtraHeight < 0) FrameExtraHeight = 0;  // the layout had not placed the menu bar yet
}

// Client area `width` x `height`, window at 50, 50 whatever its position was.
void MoveClientTo(int width, int height) {
    int windowWidth = FrameExtraWidth + width;
    AppWindow->resize(windowWidth, FrameExtraHeight + height + MenuBarHeight(windowWidth));
    AppWindow->move(START_LEFT, START_TOP);
    AppWindow->update();
}

QWidget* CreatePictureWidget() {
    auto* picture = new QWidget;
    // Until a frame is presented the client area shows the window colour.
    picture->setAutoFillBackground(true);
    picture->setBackgroundRole(QPalette::Window);
    // The picture keeps the keyboard focus, so Tab and arrows never move it.
    picture->setFocusPolicy(Qt::StrongFocus);
    return picture;
}

void StartEmulationThread() {
    EmulationThreadHandle = std::thread([] { EmulationThread(nullptr); });
}

// What the window procedure does while the window is being created.
void OnWindowCreate() {
    InitDirectDraw();
    StartMachine();
    OpenAudio();
    StartEmulationThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    StoreSharedPath(Machine.RomDirectory, ".");
    MeasureFrameExtras();
    MoveClientTo(2 * PICTURE_WIDTH, 2 * PICTURE_HEIGHT);
}

}  // namespace

void CreateMainWindow() {
    InstallHostServices();
    AppWindow = new QMainWindow;
    AppWindow->setWindowTitle(QStringLiteral("Zolvo"));
    AppWindow->setWindowIcon(MakeAppIcon());
    BuildMainMenu(AppWindow->menuBar());
    PictureWidget = CreatePictureWidget();
    AppWindow->setCentralWidget(PictureWidget);
    PictureWidget->setFocus();
    EventFilter = new WindowEventFilter;
    QCoreApplication::instance()->installEventFilter(EventFilter);
    AppWindow->setGeometry(START_LEFT, START_TOP, 2 * PICTURE_WIDTH, 2 * PICTURE_HEIGHT);
    AppWindow->setAcceptDrops(true);
    ResetJoypadSources();
    OpenWindowSignal();
    OnWindowCreate();
    ApplySettingsAtStart();
    StartGamepads();
    Machine.MainWindow.store(AppWindow);
}

void SetClientScale(int k) {
    LeaveFullscreen();
    Settings.Scale = k;
    MoveClientTo(PICTURE_WIDTH * k, PICTURE_HEIGHT * k);
}

void PostWindowDestroy() {
    QMetaObject::invokeMethod(AppWindow, [] { AppWindow->close(); }, Qt::QueuedConnection);
}

void PostQuit() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void EndProgram() {
    SaveSettingsAtEnd();
    StopGamepads();
    Machine.Paused.store(1);
    Machine.Running.store(0);
    WakeEmulationThread();
    // Nothing the emulation thread does waits for this thread (captions, frames
    // and messages are signalled), so the join cannot deadlock.
    if (EmulationThreadHandle.joinable()) EmulationThreadHandle.join();
    CloseAudio();
    // The emulation thread has ended, so the cartridge RAM is this thread's now.
    Platform.ReportSaveProblem = ShowSaveProblemNow;
    EndMachine();
    ReleaseDirectDraw();
    CloseWindowSignal();
    Machine.MainWindow.store(nullptr);
    QCoreApplication::instance()->removeEventFilter(EventFilter);
    delete EventFilter;
    EventFilter = nullptr;
    delete AppWindow;  // takes the picture widget and the menus with it
    AppWindow = nullptr;
    PictureWidget = nullptr;
}
