#include "door/door_state.h"

#include "door/shared_path.h"
#include "door/machine_door.h"
#include "door/rewind_history.h"
#include "memory/joypad_journal.h"

std::string RunningCartridgePath;
std::string RunningPatchChoice;
uint64_t PassCount = 0;
std::atomic<uint32_t> PublishedRomBanks{0};

namespace {

// The running cartridge's file as the window thread sees it: written by the
// emulation thread only. A path too long for it is published empty (a
// request refuses such a path; only a host's own load can bring one).
SharedPath PublishedCartridgePath;

}  // namespace

void SetRunningCartridge(const std::string& path) {
    RunningCartridgePath = path;
    if (!StoreSharedPath(PublishedCartridgePath, path.c_str())) StoreSharedPath(PublishedCartridgePath, "");
}

std::string RunningCartridgeFile() {
    char path[PATH_CAPACITY];
    LoadSharedPath(PublishedCartridgePath, path);
    return path;
}

std::string ModelInWords(uint8_t model) {
    return model == MODEL_ZOLVO ? "the Zolvo model" : std::string("the ") + MachineModelName(model) + " model";
}

void StartKeysAfresh() {
    ClearRewindHistory();
    Journal = JoypadJournal{};
}
