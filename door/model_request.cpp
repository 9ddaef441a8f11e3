// The machine model the window thread chose: taken at once with no game
// running, otherwise by restarting the game through the load.
#include "door/model_request.h"

#include <string>

#include "core/machine_state.h"
#include "core/platform.h"
#include "door/cartridge_load.h"
#include "door/door_state.h"
#include "door/machine_door.h"
#include "door/request_slot.h"

namespace {

// A model chosen that the running game does not run yet: a restart that
// could not read its file, or a cartridge loaded from memory. The next load
// takes it. Emulation thread only.
bool ModelWaits = false;
uint8_t WaitingModel = MODEL_ZOLVO;

}  // namespace

void TakeChosenModel() {
    if (!ModelWaits) return;
    Machine.Model = WaitingModel;
    ModelWaits = false;
}

void ForgetChosenModel() { ModelWaits = false; }

void ServeModelRequest() {
    uint8_t model = Machine.StateSlot.load(std::memory_order_relaxed);
    Machine.StateRequest.store(STATE_REQUEST_NONE, std::memory_order_relaxed);
    if (model >= MODEL_COUNT) return;
    ModelWaits = model != Machine.Model;
    WaitingModel = model;
    if (!ModelWaits) return;
    // A load waiting to be served takes the model (ServeHostRequests serves
    // this request first).
    if (Machine.LoadPending.load(std::memory_order_acquire) == 1) return;
    // With nothing running there is nothing to restart: the model is the
    // machine's at once, and the next load resets the machine in it.
    if (Machine.RomImage == nullptr) return TakeChosenModel();
    // A game from memory has no file to load again; it keeps its model.
    if (RunningCartridgePath.empty()) return;
    std::string why;
    if (ReloadRunningCartridge(&why)) {
        Machine.Paused.store(0);  // a restart is a load: the game runs, as after the player's own load
        return;
    }
    std::string message = why + " The game goes on in " + ModelInWords(Machine.Model) +
                          "; the next cartridge loaded runs in " + ModelInWords(model) + ".";
    if (Platform.ReportLoadFailure) Platform.ReportLoadFailure(message.c_str());
}

void RequestMachineModel(uint8_t model) {
    // The model travels in the slot byte, read by the serving of an earlier
    // request until it clears StateRequest.
    WaitForFreeSlot(Machine.StateRequest);
    Machine.StateSlot.store(model, std::memory_order_relaxed);
    Machine.StateRequest.store(STATE_REQUEST_MODEL, std::memory_order_release);
    WakeEmulationThread();
}
