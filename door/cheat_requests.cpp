// Cheats from the front door: codes a host adds, and the cheat dialog's list
// handed from the window thread to the emulation thread.
#include "door/cheat_requests.h"

#include <atomic>
#include <memory>

#include "core/machine_state.h"
#include "door/machine_door.h"
#include "door/request_slot.h"
#include "memory/cheats.h"

namespace {

// The codes switched on in the cheat dialog, handed over whole while
// STATE_REQUEST_CHEATS is asked for: the window thread puts a list in, the
// emulation thread takes it out.
std::atomic<std::vector<CheatCode>*> OfferedCheats{nullptr};

}  // namespace

void ServeCheatRequest() {
    std::unique_ptr<std::vector<CheatCode>> codes(OfferedCheats.exchange(nullptr, std::memory_order_acquire));
    Machine.StateRequest.store(STATE_REQUEST_NONE, std::memory_order_relaxed);
    if (codes && Machine.RomImage != nullptr) SetActiveCheats(*codes);
}

bool AddCheatCodes(const std::vector<std::string>& texts, std::string* why) {
    std::vector<CheatCode> codes = ActiveCheats();
    for (const std::string& text : texts) {
        CheatCode code;
        std::string reason;
        if (!DecodeCheatCode(text, code, reason)) {
            if (why) *why = "The cheat code \"" + text + "\" is refused: " + reason + ".";
            return false;
        }
        codes.push_back(code);
    }
    SetActiveCheats(codes);
    return true;
}

void RequestCheats(const std::vector<CheatEntry>& entries) {
    auto codes = std::make_unique<std::vector<CheatCode>>(EnabledCheatCodes(entries));
    WaitForFreeSlot(Machine.StateRequest);
    // A list still there after the wait was never taken: this one replaces it.
    delete OfferedCheats.exchange(codes.release(), std::memory_order_acq_rel);
    Machine.StateRequest.store(STATE_REQUEST_CHEATS, std::memory_order_release);
    WakeEmulationThread();
}
