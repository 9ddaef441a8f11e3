// Real-time pacing at the frame boundary, by the machine's own clock.
#include "app/frame_pacer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "link/link_cable.h"

namespace {

std::atomic<bool> Unthrottled{false};
FramePace EmulationPace;  // used by the emulation thread only

struct FrameCount {
    uint64_t Presented = 0, NotPresented = 0;
    uint64_t Cycles = 0;  // of every frame after the first
    PaceClock::time_point First{}, Last{};
};
FrameCount Counted;  // the emulation thread's, read after it has ended

void Restart(FramePace& pace, PaceClock::time_point now) {
    pace.Start = now;
    pace.Cycles = 0;
    pace.Started = true;
}

}  // namespace

std::chrono::nanoseconds MachineTime(uint64_t cycles) {
    constexpr uint64_t SECOND_MASK = MACHINE_CYCLES_PER_SECOND - 1;  // a power of two
    uint64_t seconds = cycles / MACHINE_CYCLES_PER_SECOND, rest = cycles & SECOND_MASK;
    return std::chrono::nanoseconds(int64_t(seconds * 1000000000 + rest * 1953125 / 8192));
}

uint32_t PacedCycles(bool presented, uint32_t cycles) {
    return presented ? cycles : std::max(cycles, CONSOLE_FRAME_CYCLES);
}

PaceClock::time_point ScheduleFrame(FramePace& pace, PaceClock::time_point now, uint32_t cycles, bool unthrottled) {
    if (!pace.Started || unthrottled) {
        Restart(pace, now);
        return now;
    }
    pace.Cycles += cycles;
    PaceClock::time_point due = pace.Start + std::chrono::duration_cast<PaceClock::duration>(MachineTime(pace.Cycles));
    // A pause, a slow host or a stop in a debugger: do not race to catch up.
    if (now - due > MachineTime(RESYNC_CYCLES)) {
        pace.GivenUp += now - due;
        Restart(pace, now);
        return now;
    }
    return due;
}

void SetUnthrottled(bool on) { Unthrottled.store(on, std::memory_order_relaxed); }
bool IsUnthrottled() { return Unthrottled.load(std::memory_order_relaxed); }

void PaceFrame(bool presented, uint32_t cycles) {
    PaceClock::time_point now = PaceClock::now();
    PaceClock::time_point due = ScheduleFrame(EmulationPace, now, PacedCycles(presented, cycles), IsUnthrottled());
    // Linked, the partner's bytes are answered at once while the frame waits.
    if (due > now) SleepServingLink(due);
}

void CountFrame(bool presented, uint32_t cycles) {
    FrameCount& c = Counted;
    PaceClock::time_point now = PaceClock::now();
    if (c.Presented + c.NotPresented == 0)
        c.First = now;
    else
        c.Cycles += cycles;
    c.Last = now;
    ++(presented ? c.Presented : c.NotPresented);
}

void PrintPaceReport() {
    const FrameCount& c = Counted;
    std::fprintf(stderr,
                 "zolvo: pace report: %llu frames presented, %llu not, machine time %.3f s in %.3f s, %.3f s given up "
                 "behind\n",
                 (unsigned long long)c.Presented, (unsigned long long)c.NotPresented,
                 double(c.Cycles) / MACHINE_CYCLES_PER_SECOND, std::chrono::duration<double>(c.Last - c.First).count(),
                 std::chrono::duration<double>(EmulationPace.GivenUp).count());
}
