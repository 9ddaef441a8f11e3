// Cheats from the front door: codes a host adds, and the cheat dialog's list
// handed from the window thread to the emulation thread.
#include <chrono>
#include <sstream>
#include <thread>

#include "core/machine_state.h"
#include "door/machine_door.h"
#include "door/window_requests.h"
#include "memory/cheats.h"

namespace {

// The codes switched on in the cheat dialog, as text, while STATE_REQUEST_CHEATS
// is asked for.
SharedPath RequestedCheats;

}  // namespace

void ServeCheatRequest() {
    char text[PATH_CAPACITY];
    LoadSharedPath(RequestedCheats, text);
    Machine.StateRequest.store(STATE_REQUEST_NONE, std::memory_order_relaxed);
    std::vector<CheatCode> codes;
    std::istringstream words(text);
    std::string word, why;
    CheatCode code;
    while (words >> word)
        if (DecodeCheatCode(word, code, why)) codes.push_back(code);
    if (Machine.RomImage != nullptr) SetActiveCheats(codes);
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
    std::string text;
    for (const CheatEntry& entry : entries)
        if (entry.Enabled && text.size() + entry.Code.size() + 2 < PATH_CAPACITY) text += entry.Code + " ";
    // Like a state request: the text is read by the serving of an earlier
    // request until it clears StateRequest.
    for (int i = 0; i < 10000 && Machine.StateRequest.load(std::memory_order_acquire) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    StoreSharedPath(RequestedCheats, text.c_str());
    Machine.StateRequest.store(STATE_REQUEST_CHEATS, std::memory_order_release);
    WakeEmulationThread();
}
