// The main window: creation in the machine's start-up order and the end of the
// program.
#include "app/main_window.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>

#include <chrono>

#include "app/app_icon.h"
#include "app/app_window.h"
#include "app/audio_output.h"
#include "app/gamepad.h"
#include "app/host_services.h"
#include "app/joypad_input.h"
#include "app/main_menu.h"
#include "app/message_box.h"
#include "app/presenter.h"
#include "app/startup_settings.h"
#include "app/window_procedure.h"
#include "app/window_signal.h"
#include "app/window_size.h"
#include "core/machine_door.h"
#include "core/platform.h"

std::thread EmulationThreadHandle;

namespace {

WindowEventFilter* EventFilter = nullptr;

// At program end no event loop is left to deliver a signalled message: a battery
// save problem is shown at once.
void ShowSaveProblemNow(const char* message) {
    ShowMessageBox(AppWindow, QStringLiteral("Zolvo"), QString::fromLocal8Bit(message));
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
    SetDialogFolder(".");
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
    SetMainWindow(AppWindow);
}

void EndProgram() {
    SaveSettingsAtEnd();
    StopGamepads();
    StopEmulation();
    // Nothing the emulation thread does waits for this thread (captions, frames
    // and messages are signalled), so the join cannot deadlock.
    if (EmulationThreadHandle.joinable()) EmulationThreadHandle.join();
    CloseAudio();
    // The emulation thread has ended, so the cartridge RAM is this thread's now.
    Platform.ReportSaveProblem = ShowSaveProblemNow;
    EndMachine();
    ReleaseDirectDraw();
    CloseWindowSignal();
    SetMainWindow(nullptr);
    QCoreApplication::instance()->removeEventFilter(EventFilter);
    delete EventFilter;
    EventFilter = nullptr;
    delete AppWindow;  // takes the picture widget and the menus with it
    AppWindow = nullptr;
    PictureWidget = nullptr;
}
