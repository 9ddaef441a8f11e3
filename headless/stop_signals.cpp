#include "headless/stop_signals.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "headless/headless_platform.h"

namespace {

// Lock-free, so the handler may set it.
std::atomic<int> StopRequested{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int number) { StopRequested.store(number, std::memory_order_relaxed); }

}  // namespace

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // The first asks for a whole end; a second, while the files are written,
    // is the user insisting.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() { return StopRequested.load(std::memory_order_relaxed); }

int StopExitCode() {
    int number = StopSignal();
    if (number == 0) return 0;
    const char* name = sigabbrev_np(number);
    std::fprintf(stderr, "zolvo-headless: SIG%s: stopped after %llu frames; everything was written as at a normal end\n",
                 name ? name : "?", static_cast<unsigned long long>(Run.Frames));
    return 128 + number;
}
