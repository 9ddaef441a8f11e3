#include "door/door_state.h"

#include "door/rewind_history.h"
#include "memory/joypad_journal.h"

std::string RunningCartridgePath;
uint64_t PassCount = 0;
std::atomic<uint32_t> PublishedRomBanks{0};

void StartKeysAfresh() {
    ClearRewindHistory();
    Journal = JoypadJournal{};
}
