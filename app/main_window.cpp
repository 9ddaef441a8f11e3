// The main window: creation in the machine's start-up order and the end of the
// program.
#include "app/main_window.h"

#include <QMenuBar>

#include <chrono>
#include <cstdio>

#include "app/app_icon.h"
#include "app/app_window.h"
#include "app/audio_output.h"
#include "app/game_window.h"
#include "app/gamepad.h"
#include "app/host_services.h"
#include "app/joypad_input.h"
#include "app/main_menu.h"
#include "app/message_box.h"
#include "app/picture_view.h"
#include "app/presenter.h"
#include "app/startup_settings.h"
#include "app/window_signal.h"
#include "app/window_size.h"
#include "door/machine_door.h"
#include "core/platform.h"
#include "link/link_cable.h"

std::thread EmulationThreadHandle;

namespace {

// At program end no event loop is left to deliver a signalled message: a battery
// save problem is shown at once.
void ShowSaveProblemNow(const char* message) {
    ShowMessageBox(AppWindow, QStringLiteral("Zolvo"), QString::fromLocal8Bit(message));
}

void StartEmulationThread() {
    EmulationThreadHandle = std::thread([] { EmulationThread(nullptr); });
}

// The machine's start-up work, in its order, while the window is being made.
void OnWindowCreate() {
    SetUpPresenterForScreen();
    StartMachine();
    OpenAudio();
    StartEmulationThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SetDialogFolder(".");
    MeasureFrameExtras();
    SizeClientAndPlaceWindow(2 * PICTURE_WIDTH, 2 * PICTURE_HEIGHT);
}

}  // namespace

void CreateMainWindow() {
    InstallHostServices();
    AppWindow = new GameWindow;
    AppWindow->setWindowTitle(QStringLiteral("Zolvo"));
    AppWindow->setWindowIcon(MakeAppIcon());
    BuildMainMenu(AppWindow->menuBar());
    PictureWidget = new PictureView;
    AppWindow->setCentralWidget(PictureWidget);
    PictureWidget->setFocus();
    AppWindow->setGeometry(START_LEFT, START_TOP, 2 * PICTURE_WIDTH, 2 * PICTURE_HEIGHT);
    ResetJoypadSources();
    OpenWindowSignal();
    OnWindowCreate();
    ApplySettingsAtStart();
    StartGamepads();
    SetMainWindow(AppWindow);
}

namespace {

// The end's steps up to the machine's end; `reportSaveProblem` says a battery
// save problem.
void EndEmulation(void (*reportSaveProblem)(const char*)) {
    SaveSettingsAtEnd();
    StopGamepads();
    StopLink();  // an exchange waiting for its reply ends at once
    StopEmulation();
    // Nothing the emulation thread does waits for this thread (captions, frames
    // and messages are signalled), so the join cannot deadlock.
    if (EmulationThreadHandle.joinable()) EmulationThreadHandle.join();
    CloseAudio();
    // The emulation thread has ended, so the cartridge RAM is this thread's now.
    Platform.ReportSaveProblem = reportSaveProblem;
    EndMachine();
}

void PrintSaveProblem(const char* message) { std::fprintf(stderr, "Zolvo: %s\n", message); }

}  // namespace

void EndProgramWithoutDisplay() { EndEmulation(PrintSaveProblem); }

void EndProgram() {
    EndEmulation(ShowSaveProblemNow);
    ReleasePresenter();
    CloseWindowSignal();
    SetMainWindow(nullptr);
    delete AppWindow;  // takes the picture widget and the menus with it
    AppWindow = nullptr;
    PictureWidget = nullptr;
}
