// Serving what the window thread (or a link's reader) asked for between
// passes: a cartridge load, a state save or load, cheats, a machine model,
// the link partner.
#include <string>

#include "core/machine_state.h"
#include "core/platform.h"
#include "core/serial_shifter.h"
#include "door/cartridge_load.h"
#include "door/cheat_requests.h"
#include "door/door_state.h"
#include "door/machine_door.h"
#include "door/model_request.h"
#include "door/recording_session.h"
#include "door/request_slot.h"

namespace {

void ServeStateRequest() {
    uint8_t request = Machine.StateRequest.load(std::memory_order_acquire);
    if (request == STATE_REQUEST_CHEATS) return ServeCheatRequest();
    if (request == STATE_REQUEST_MODEL) return ServeModelRequest();
    int slot = Machine.StateSlot.load(std::memory_order_relaxed);
    Machine.StateRequest.store(STATE_REQUEST_NONE, std::memory_order_relaxed);
    std::string why;
    if (RunningCartridgePath.empty()) {
        why = "No cartridge is running: there is no state to save or load.";
    } else {
        std::string path = StateSlotPath(RunningCartridgePath, slot);
        if (request == STATE_REQUEST_LOAD) FinishRecording();  // what it recorded ends here
        if (request == STATE_REQUEST_SAVE) SaveStateFile(path.c_str(), &why);
        if (request == STATE_REQUEST_LOAD && LoadStateFile(path.c_str(), &why)) StartKeysAfresh();
    }
    if (!why.empty() && Platform.ReportStateProblem) Platform.ReportStateProblem(why.c_str());
}

void RequestState(uint8_t request, int slot) {
    // The slot number is read by the serving of an earlier request until it
    // clears StateRequest.
    WaitForFreeSlot(Machine.StateRequest);
    Machine.StateSlot.store(uint8_t(slot), std::memory_order_relaxed);
    Machine.StateRequest.store(request, std::memory_order_release);
    WakeEmulationThread();
}

// Lowered before the host looks (the exchange orders it before the host's
// reads), so that whatever arrives meanwhile raises it again. With no host to
// serve it (a frame run again on the way back) the partner's bytes wait for
// the next service.
void ServeLinkRequest() {
    Machine.LinkRequest.exchange(0, std::memory_order_acq_rel);
    if (Platform.ServeLink) Platform.ServeLink();
}

}  // namespace

void RequestStateSave(int slot) { RequestState(STATE_REQUEST_SAVE, slot); }
void RequestStateLoad(int slot) { RequestState(STATE_REQUEST_LOAD, slot); }

void ServeHostRequests() {
    // A model asked for before a load that waits with it is that load's: the
    // load takes it, and no game restarts on the way.
    if (Machine.StateRequest.load(std::memory_order_acquire) == STATE_REQUEST_MODEL) ServeModelRequest();
    if (Machine.LoadPending.load(std::memory_order_acquire) == 1) ServeLoadRequest();
    if (Machine.StateRequest.load(std::memory_order_acquire) != STATE_REQUEST_NONE) ServeStateRequest();
    if (Machine.LinkRequest.load(std::memory_order_acquire) != 0) ServeLinkRequest();
}

void RequestLinkService() {
    Machine.LinkRequest.store(1, std::memory_order_release);
    WakeEmulationThread();
}

uint8_t TakeLinkByte(uint8_t received) { return TakeExternalSerialByte(received); }
