// The cartridge load: reading the file, the patch beside it, the check, the
// load sequence, and the battery save and cheat list that come with it.
#include "door/cartridge_load.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/machine_state.h"
#include "core/platform.h"
#include "core/reset.h"
#include "door/battery_save.h"
#include "door/door_state.h"
#include "door/machine_door.h"
#include "door/recording_session.h"
#include "files/cartridge_file.h"
#include "files/cheat_list.h"
#include "files/rom_patch.h"
#include "memory/cartridge.h"
#include "memory/cheats.h"

namespace {

// Why a load resets three times. The first reset clears the machine while the
// old cartridge (or none) is still in place, so nothing of the old game is
// left when the new ROM arrives. The second runs with the new cartridge: its
// header byte 0x143 chooses the colour or the monochrome machine, and the
// reset's register and palette writes go through the bus, which ignores every
// write while no ROM is loaded. The third starts from what the second left and
// gives the same result; it stays because the program has always done it, and
// it makes the state after a load that of one reset with the new cartridge,
// whatever ran before.
template <typename Load>
void RunLoadSequence(Load load) {
    ResetMachine();
    load();
    ResetMachine();
    ResetMachine();
}

// A load shows the cartridge's title, lets the machine run and keeps the
// folder the file dialog opens in next.
void ShowCartridgeAndRun() {
    std::snprintf(Machine.CaptionText, sizeof Machine.CaptionText, "Mirt - %s", Machine.CartTitle);
    if (Platform.SetCaption) Platform.SetCaption(Machine.CaptionText);
    Machine.Paused.store(0);
    char directory[PATH_CAPACITY];
    if (Platform.GetCurrentDirectory && Platform.GetCurrentDirectory(directory, sizeof directory))
        StoreSharedPath(Machine.RomDirectory, directory);
}

// Runs the load sequence around installing an accepted image. False when the
// ROM could not be allocated: the old cartridge stays.
bool InstallWithResets(const CartridgeHeader& header, const uint8_t* data, size_t size) {
    bool installed = false;
    RunLoadSequence([&] { installed = InstallCartridge(header, data, size); });
    PublishedRomBanks.store(Machine.RomBankCount, std::memory_order_relaxed);
    StartKeysAfresh();  // the resets left nothing of the frames before
    Machine.PictureRestarts.fetch_add(1, std::memory_order_relaxed);
    if (!installed) return false;
    ShowCartridgeAndRun();
    return true;
}

// Notes about a load that goes on (a patch left aside or refused, a line of
// the cheat list skipped) go to stderr.
void Note(const std::string& text) {
    if (!text.empty()) std::fputs((text.back() == '\n' ? text : text + "\n").c_str(), stderr);
}

// A patch beside the cartridge (or the one the host chose) changes the image
// in memory before anything else looks at it; a refused patch leaves it as read.
void ApplyPatchTo(const char* romPath, const char* chosen, std::vector<uint8_t>& image) {
    std::string note, refusal;
    std::string patch = PatchFileFor(romPath, chosen ? chosen : "", note);
    if (!patch.empty() && !ApplyPatchFile(patch, image, refusal)) note += refusal;
    Note(note);
    if (!refusal.empty() && Platform.ReportPatchRefused) Platform.ReportPatchRefused(refusal.c_str());
}

// The cheats kept beside the cartridge, as the list left them.
void UseCheatList(const char* romPath) {
    std::vector<CheatEntry> entries;
    std::string notes, why;
    if (!ReadCheatList(CheatListPath(romPath), entries, notes, why)) notes += why;
    Note(notes);
    SetActiveCheats(EnabledCheatCodes(entries));
}

}  // namespace

void ServeLoadRequest() {
    char path[PATH_CAPACITY];
    LoadSharedPath(Machine.RomPath, path);  // complete: published before the flag
    Machine.LoadPending.store(0, std::memory_order_relaxed);
    LoadCartridgeFile(path, nullptr, true);
}

bool LoadCartridgeFile(const char* path, std::string* why, bool report, const char* patch) {
    // The file is read once; a refused file leaves the running machine exactly as it was.
    std::vector<uint8_t> image;
    std::string reason;
    if (ReadCartridgeFile(path, LARGEST_CARTRIDGE, image, &reason)) {
        ApplyPatchTo(path, patch, image);
        CartridgeHeader header = DecodeCartridgeHeader(image.data(), image.size(), RunningCartridgeKind());
        if (header.Accepted) {
            // The running cartridge's battery RAM is written before the resets
            // clear it, and the new cartridge's is read after them.
            FinishRecording();
            FinishBatterySave();
            if (InstallWithResets(header, image.data(), image.size())) {
                StartBatterySave(path);
                RunningCartridgePath = path;
                UseCheatList(path);
                return true;
            }
            // The old ROM stays, without a save, so that the new file's save
            // is never given to the old cartridge.
            reason = "Cannot load the cartridge: out of memory.";
        } else {
            reason = RefusalMessage(path, header.Reason);
        }
    }
    if (report && Platform.ReportLoadFailure) Platform.ReportLoadFailure(reason.c_str());
    if (why) *why = reason;
    return false;
}

bool LoadCartridgeBytes(const uint8_t* data, size_t size) {
    CartridgeHeader header = DecodeCartridgeHeader(data, size, RunningCartridgeKind());
    if (!header.Accepted) return false;
    FinishRecording();
    if (!InstallWithResets(header, data, size)) return false;
    RunningCartridgePath.clear();
    return true;
}

bool CheckCartridgeFile(const char* path, std::string* why) {
    std::vector<uint8_t> header;
    if (!ReadCartridgeFile(path, CARTRIDGE_HEADER_SIZE, header, why)) return false;
    CartridgeKind previous;
    previous.RomBanks = PublishedRomBanks.load(std::memory_order_relaxed);
    CartridgeHeader decoded = DecodeCartridgeHeader(header.data(), header.size(), previous);
    if (!decoded.Accepted && why) *why = RefusalMessage(path, decoded.Reason);
    return decoded.Accepted;
}

bool RequestCartridgeLoad(const char* path) {
    if (std::strlen(path) >= PATH_CAPACITY) return false;
    // RomPath is read by the load of an earlier request until it clears
    // LoadPending; writing it only afterwards keeps the two threads apart. The
    // loop serves a request within about a millisecond, paused or not.
    for (int i = 0; i < 10000 && Machine.LoadPending.load(std::memory_order_acquire) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (!StoreSharedPath(Machine.RomPath, path)) return false;
    Machine.LoadPending.store(1, std::memory_order_release);
    WakeEmulationThread();
    return true;
}
