#include "app/quit_signals.h"

#include <QSocketNotifier>

#include <SDL.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "app/app_window.h"
#include "app/main_window.h"

namespace {

constexpr int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// The self-pipe: the handler may only write(); the event loop reads the
// signal's number on the other end and does the work there.
int SignalPipe[2] = {-1, -1};
QSocketNotifier* SignalNotifier = nullptr;
std::atomic<bool> EndedNormally{false};
bool GuardInstalled = false;

void OnQuitSignal(int number) {
    int keep = errno;
    unsigned char byte = static_cast<unsigned char>(number);
    if (write(SignalPipe[1], &byte, 1) < 0) {
        // The pipe is full of earlier signals, which close the window anyway.
    }
    errno = keep;
}

void CloseWindowOnSignal() {
    unsigned char byte = 0;
    bool any = false;
    while (read(SignalPipe[0], &byte, 1) == 1) any = true;
    if (!any || !AppWindow) return;
    const char* name = sigabbrev_np(byte);
    std::fprintf(stderr, "Zolvo: SIG%s received, ending\n", name ? name : "?");
    PostWindowDestroy();
}

// Runs inside exit(): before the statics go, while the application object
// still exists (the event loop never returned).
void EndAfterUnaskedExit() {
    if (EndedNormally.load()) return;
    EndedNormally.store(true);
    std::fprintf(stderr, "Zolvo: the display connection is gone; writing the battery save and the settings\n");
    EndProgramWithoutDisplay();
    std::fflush(nullptr);
    // The rest of exit() would take down Qt's objects over a dead connection.
    std::_Exit(1);
}

}  // namespace

void InstallQuitSignals() {
    // SDL would otherwise answer SIGINT and SIGTERM with an SDL_QUIT event
    // that nothing here reads: the program would ignore Ctrl+C and kill.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SignalPipe[0] >= 0) return;
    if (pipe2(SignalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        std::perror("Zolvo: pipe");
        return;
    }
    SignalNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(SignalNotifier, &QSocketNotifier::activated, [] { CloseWindowOnSignal(); });
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : QUIT_SIGNALS) sigaction(number, &action, nullptr);
}

void GuardAgainstLostDisplay() {
    if (GuardInstalled) return;
    GuardInstalled = true;
    // Registered after the emulation thread's handle was made, so it runs
    // before that handle's destructor, which would abort on a running thread.
    std::atexit(EndAfterUnaskedExit);
}

void ProgramEndedNormally() { EndedNormally.store(true); }
