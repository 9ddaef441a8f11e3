// Holds the emulation to the console's pace in real time: 59.7275 frames per
// second, whether frames are shown or the LCD is off. The loop's passes never
// sleep; only the frame boundary does.
#pragma once

#include <chrono>
#include <cstdint>

using PaceClock = std::chrono::steady_clock;

// Length of one emulated frame (70224 cycles at 4194304 Hz).
constexpr double FRAMES_PER_SECOND = 59.7275;
constexpr PaceClock::duration FRAME_PERIOD =
    std::chrono::duration_cast<PaceClock::duration>(std::chrono::duration<double>(1.0 / FRAMES_PER_SECOND));
// Falling further behind than this gives up on catching up and starts afresh.
constexpr int64_t RESYNC_FRAMES = 4;

// Due times count from one start, n periods apart, so rounding never piles up.
struct FramePace {
    PaceClock::time_point Start{};
    int64_t Frames = 0;  // frames counted since Start
    bool Started = false;
};

// Counts one frame finished at `now` and returns when it is due to be shown:
// the caller waits until then (a time not after `now` means no wait).
// Unthrottled, or too far behind, the count starts afresh at `now`.
PaceClock::time_point ScheduleFrame(FramePace& pace, PaceClock::time_point now, bool unthrottled);

// Whether Tab is held: frames then run as fast as the host allows.
void SetUnthrottled(bool on);
bool IsUnthrottled();

// Waits until the next frame is due (emulation thread). Called for every
// presented frame and for every frame that passes with the LCD off.
void PaceNextFrame();
