// Going back one frame from the front door: the rewind history
// (door/rewind_history.h) runs frames again with the host's outputs quiet.
#include "core/machine_state.h"
#include "core/platform.h"
#include "door/door_state.h"
#include "door/frame_run.h"
#include "door/recording_session.h"
#include "door/rewind_history.h"

namespace {

// A frame run again on the way back; whatever would show, sound or send is
// already quiet (RewindOneFrame).
bool RunFrameAgain() { return EndedAFrame(RunFrame(UINT64_MAX)); }

}  // namespace

bool RewindOneFrame(uint32_t* cycles) {
    uint32_t left = 0;
    uint64_t passes = 0;
    PlatformServices host = Platform;
    Platform.PresentFrame = nullptr;
    Platform.SerialByteSent = nullptr;
    Platform.ShowLoadedFrame = nullptr;
    // Frames run again neither talk to a link partner nor answer it.
    Platform.ExchangeSerialByte = nullptr;
    Platform.ServeLink = nullptr;
    bool moved = StepBackOneFrame(&left, &passes, RunFrameAgain);
    Platform = host;
    if (moved) PassCount = passes;
    if (moved) KeepFrameForRecording(true);
    if (Platform.ServeLink) RequestLinkService();  // what came meanwhile
    if (moved && Platform.ShowLoadedFrame) Platform.ShowLoadedFrame();
    if (cycles) *cycles = left;
    return moved;
}
