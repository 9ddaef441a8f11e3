// Running the machine: single passes, and runs to the end of a frame with the
// work of a frame's end. The frame run is the hot path of every host.
#include "door/frame_run.h"

#include <algorithm>

#include "core/machine_state.h"
#include "core/platform.h"
#include "door/battery_save.h"
#include "door/door_state.h"
#include "door/recording_session.h"
#include "door/rewind_history.h"
#include "memory/cheats.h"

namespace {

FrameEnd KindOfFrame() { return Machine.ModeType == 5 ? FRAME_LCD_OFF : FRAME_PRESENTED; }

}  // namespace

PassResult EmulationPass() {
    PassResult result;
    while ((result = LoopPass()) == PASS_REQUESTED) ServeHostRequests();
    return result;
}

uint64_t RunPasses(uint64_t count) {
    uint64_t executed = 0;
    for (; executed < count; ++executed, ++PassCount)
        if (EmulationPass() != PASS_EXECUTED) break;
    return executed;
}

void KeepEndedFrame(const FrameRun& run) {
    MaybeWriteBatterySave();  // cheap unless the game changed its RAM a second ago or more
    KeepFrameInHistory(run.Cycles, PassCount);
    KeepFrameForRecording(run.End == FRAME_PRESENTED);
}

[[gnu::noinline]] FrameRun RunFrame(uint64_t passLimit) {
    uint64_t framesBefore = Machine.FramesCompleted;
    uint64_t passes = 0;
    // The pass limit and the quiet count end the run alike; at the quiet
    // count a completed frame still comes first.
    uint64_t limit = std::min(passLimit, QUIET_FRAME_PASSES);
    // The machine time of the frame: every clocked unit counts the same
    // normal-speed cycles, and the sound unit's clock never stops. A load or
    // a state served on the way sets the clock anew, so each run is measured
    // on its own.
    // Kept in memory, not in locals: the run of passes inlined here then
    // keeps more of its own values in registers (measured: about one host
    // instruction a pass on the bench cartridge).
    static uint32_t cyclesBefore, clockAtStart;
    static uint64_t passesCounted;  // of `passes`, those in PassCount already
    cyclesBefore = 0;
    clockAtStart = Machine.Sound.Clock;
    passesCounted = 0;
    PassResult result;
    while ((result = RunPassesToFrameEnd(limit, passes)) == PASS_REQUESTED) {
        cyclesBefore += Machine.Sound.Clock - clockAtStart;
        // A request may end an input recording, which counts to this pass.
        PassCount += passes - passesCounted;
        passesCounted = passes;
        ServeHostRequests();
        clockAtStart = Machine.Sound.Clock;
    }
    PassCount += passes - passesCounted;
    uint32_t cycles = cyclesBefore + (Machine.Sound.Clock - clockAtStart);
    if (result == PASS_STOPPED) return {FRAME_STOPPED, passes, cycles};
    if (result == PASS_PAUSED) return {FRAME_PAUSED, passes, cycles};
    FrameEnd end = FRAME_LIMIT;
    if (Machine.FramesCompleted != framesBefore)
        end = KindOfFrame();
    else if (passes == QUIET_FRAME_PASSES)
        end = FRAME_QUIET;
    // The run stops right after the pass that began vertical blank (or ended
    // a frame with the LCD off): where a GameShark writes its values.
    if (GameSharkActive && (end == FRAME_PRESENTED || end == FRAME_LCD_OFF)) WriteGameSharkCodes();
    return {end, passes, cycles};
}

bool EndedAFrame(const FrameRun& run) {
    return run.End != FRAME_STOPPED && run.End != FRAME_PAUSED && run.End != FRAME_LIMIT;
}

// The work of a frame's end, once, between frames, for every host: the
// battery save's check, then the host's own (pacing, sound, counting).
// Rewind snapshots are kept here too, so every frame that ends is one that
// can be gone back to.
FrameRun RunUntilNextFrame(uint64_t passLimit) {
    FrameRun run = RunFrame(passLimit);
    if (EndedAFrame(run)) {
        KeepEndedFrame(run);
        if (Platform.FrameEnded) Platform.FrameEnded(run.End == FRAME_PRESENTED, run.Cycles);
    }
    return run;
}
