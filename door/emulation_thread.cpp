// The emulation thread: frame after frame while running, asleep while paused,
// going back while the rewind key is held, single frames on request.
#include <atomic>

#include "core/machine_state.h"
#include "core/platform.h"
#include "door/door_state.h"
#include "door/frame_run.h"
#include "door/recording_session.h"
#include "output/sound_output.h"

namespace {

// The window thread holds the rewind key; it asks for single frames while
// paused by counting up, the emulation thread counts what it served.
std::atomic<bool> RewindHeld{false};
std::atomic<uint32_t> FrameAdvances{0};
uint32_t AdvancesServed = 0;

// While the rewind key is held, one frame back per frame's time; at the
// oldest moment the picture holds, and the pace goes on at a console frame.
void RewindWhileHeld() {
    uint32_t cycles = 0;
    if (!RewindOneFrame(&cycles)) cycles = uint32_t(QUIET_FRAME_PASSES);
    if (Platform.FrameEnded) Platform.FrameEnded(true, cycles);
}

// One frame while paused: shown and kept like any other, not heard.
void AdvanceOneFrame() {
    ++AdvancesServed;
    if (Machine.RomImage == nullptr || !IsPaused()) return;
    // The pause stays the window's: a P pressed meanwhile holds when the frame ends.
    Machine.AdvancingFrame = 1;
    FrameRun run = RunFrame(UINT64_MAX);
    Machine.AdvancingFrame = 0;
    if (!EndedAFrame(run)) return;
    KeepEndedFrame(run);
    FlushSound(Machine.Sound);
    ResetSoundOutput(Machine.Sound);
}

// A paused machine has nothing to do until the window thread acts, so the
// thread sleeps until it is woken. The count is read before the flags are
// tested again: a change made before that read is seen by the test, and one
// made after it changes the count, so the wait returns at once.
void WaitWhilePaused() {
    uint32_t seen = Machine.WakeCount.load();
    if (Machine.Running.load() == 0 || Machine.LoadPending.load() != 0 || Machine.StateRequest.load() != 0 ||
        Machine.LinkRequest.load() != 0 || Machine.Paused.load() == 0 || FrameAdvances.load() != AdvancesServed ||
        RecordingRequested())
        return;
    Machine.WakeCount.wait(seen);
}

}  // namespace

int EmulationThread(void*) {
    for (;;) {
        if (Machine.Running.load() == 0) return 0;
        // Recordings start and end between frames, where a host's run ends.
        if (RecordingRequested()) ServeRecordingRequest();
        if (RewindHeld.load(std::memory_order_relaxed) && !IsPaused() && Machine.RomImage != nullptr) {
            ServeHostRequests();
            RewindWhileHeld();
            continue;
        }
        FrameEnd end = RunUntilNextFrame().End;
        if (end == FRAME_STOPPED) return 0;
        if (end != FRAME_PAUSED) continue;
        WaitWhilePaused();
        if (RecordingRequested()) ServeRecordingRequest();
        while (FrameAdvances.load() != AdvancesServed) AdvanceOneFrame();
    }
}

void SetRewindHeld(bool held) {
    if (RewindHeld.exchange(held) != held) WakeEmulationThread();
}

bool IsRewinding() { return RewindHeld.load(std::memory_order_relaxed); }

void RequestFrameAdvance() {
    FrameAdvances.fetch_add(1);
    WakeEmulationThread();
}
