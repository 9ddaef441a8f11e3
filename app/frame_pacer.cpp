// Real-time pacing at the frame boundary.
#include "app/frame_pacer.h"

#include <atomic>
#include <thread>

namespace {

std::atomic<bool> Unthrottled{false};
FramePace EmulationPace;  // used by the emulation thread only

void Restart(FramePace& pace, PaceClock::time_point now) {
    pace.Start = now;
    pace.Frames = 0;
    pace.Started = true;
}

}  // namespace

PaceClock::time_point ScheduleFrame(FramePace& pace, PaceClock::time_point now, bool unthrottled) {
    if (!pace.Started || unthrottled) {
        Restart(pace, now);
        return now;
    }
    ++pace.Frames;
    PaceClock::time_point due = pace.Start + pace.Frames * FRAME_PERIOD;
    // A pause, a slow host or a stop in a debugger: do not race to catch up.
    if (now - due > RESYNC_FRAMES * FRAME_PERIOD) {
        Restart(pace, now);
        return now;
    }
    return due;
}

void SetUnthrottled(bool on) { Unthrottled.store(on, std::memory_order_relaxed); }
bool IsUnthrottled() { return Unthrottled.load(std::memory_order_relaxed); }

void PaceNextFrame() {
    PaceClock::time_point now = PaceClock::now();
    PaceClock::time_point due = ScheduleFrame(EmulationPace, now, IsUnthrottled());
    if (due > now) std::this_thread::sleep_until(due);
}
