// Holds the emulation to the console's own clock in real time: 4194304
// normal-speed cycles a second. Each frame's machine time (what the front door
// hands to Platform.FrameEnded) is added up from one start, and the frame's
// end waits until as much real time has passed since that start. Frames are
// shown as they complete, so the frame rate is whatever the machine's frames
// give: a little under 60 a second, as this machine's frames are a little
// longer than the console's 70224 cycles. The loop's passes never sleep; only
// the frame boundary does.
#pragma once

#include <chrono>
#include <cstdint>

using PaceClock = std::chrono::steady_clock;

constexpr uint64_t MACHINE_CYCLES_PER_SECOND = 4194304;  // normal-speed cycles
// A frame that was not presented (the LCD off, or passes that took no machine
// time, as undefined opcodes do) is paced as at least one console frame, so
// that a machine whose clock stands still still keeps a pace.
constexpr uint32_t CONSOLE_FRAME_CYCLES = 70224;
// Falling further behind than this gives up on catching up and starts afresh.
constexpr uint64_t RESYNC_CYCLES = 4 * CONSOLE_FRAME_CYCLES;

// The real time that `cycles` of machine time take, rounded down to whole
// nanoseconds (exact: 10^9 / 4194304 = 1953125 / 8192).
std::chrono::nanoseconds MachineTime(uint64_t cycles);

// The machine time a frame is paced as: its own, and at least
// CONSOLE_FRAME_CYCLES for a frame that was not presented.
uint32_t PacedCycles(bool presented, uint32_t cycles);

// Due times count from one start, by the machine time since, so rounding never
// piles up.
struct FramePace {
    PaceClock::time_point Start{};
    uint64_t Cycles = 0;  // machine time counted since Start
    bool Started = false;
    PaceClock::duration GivenUp{};  // behind when it started afresh, added up
};

// Counts a frame of `cycles` machine time finished at `now` and returns when
// it is due to end: the caller waits until then (a time not after `now` means
// no wait). Unthrottled, or too far behind, the count starts afresh at `now`.
PaceClock::time_point ScheduleFrame(FramePace& pace, PaceClock::time_point now, uint32_t cycles, bool unthrottled);

// Whether Tab is held: frames then run as fast as the host allows.
void SetUnthrottled(bool on);
bool IsUnthrottled();

// Emulation thread, at every frame's end (Platform.FrameEnded): waits until
// the frame is due.
void PaceFrame(bool presented, uint32_t cycles);

// Figures for tests (emulation thread counts; read after it has ended):
// counts a frame that ended, shown or not, with its machine time, once it
// has waited for its time.
void CountFrame(bool presented, uint32_t cycles);
// Prints on stderr the frames counted, presented and not, and the machine
// time of all but the first against the real time from the first's end to
// the last's, and how much of that real time the pace gave up, too far
// behind (a busy host) to catch up.
void PrintPaceReport();
