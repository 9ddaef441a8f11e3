// The cartridge load: reading the file, the patch beside it, the check, the
// load sequence, and the battery save and cheat list that come with it.
#include "door/cartridge_load.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/machine_state.h"
#include "core/platform.h"
#include "core/reset.h"
#include "door/battery_save.h"
#include "door/door_state.h"
#include "door/machine_door.h"
#include "door/model_request.h"
#include "door/recording_session.h"
#include "door/request_slot.h"
#include "files/cartridge_file.h"
#include "files/cartridge_stem.h"
#include "files/cheat_list.h"
#include "files/rom_patch.h"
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

// A load shows the cartridge's title.
void ShowCartridge() {
    std::snprintf(Machine.CaptionText, sizeof Machine.CaptionText, "Mirt - %s", Machine.CartTitle);
    if (Platform.SetCaption) Platform.SetCaption(Machine.CaptionText);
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
    ShowCartridge();
    return true;
}

// Notes about a load that goes on (a patch left aside or refused, a line of
// the cheat list skipped) go to stderr.
void Note(const std::string& text) {
    if (!text.empty()) std::fputs((text.back() == '\n' ? text : text + "\n").c_str(), stderr);
}

// A patch beside the cartridge (or the one the host chose) changes the image
// in memory before anything else looks at it; a refused patch leaves it as read.
void ApplyPatchTo(PreparedCartridge& cartridge, const char* chosen) {
    std::string patch = PatchFileFor(cartridge.Stem, chosen ? chosen : "", cartridge.PatchNotes);
    if (!patch.empty() && !ApplyPatchFile(patch, cartridge.Image, cartridge.PatchRefusal))
        cartridge.PatchNotes += cartridge.PatchRefusal;
}

// Told when the load takes the cartridge, on the thread that loads it.
void TellAboutPatch(const PreparedCartridge& cartridge) {
    Note(cartridge.PatchNotes);
    if (!cartridge.PatchRefusal.empty() && Platform.ReportPatchRefused)
        Platform.ReportPatchRefused(cartridge.PatchRefusal.c_str());
}

// The cheats kept beside the cartridge, as the list left them.
void UseCheatList(const std::string& stem) {
    std::vector<CheatEntry> entries;
    std::string notes, why;
    if (!ReadCheatList(stem + CHEAT_LIST_EXTENSION, entries, notes, why)) notes += why;
    Note(notes);
    SetActiveCheats(EnabledCheatCodes(entries));
}

// The cartridge the window thread asked for, handed over whole: the window
// thread puts one in, the emulation thread takes it out.
std::atomic<PreparedCartridge*> OfferedCartridge{nullptr};

// The window thread's view of the running cartridge, for its check.
CartridgeKind PublishedKind() {
    CartridgeKind kind;
    kind.RomBanks = PublishedRomBanks.load(std::memory_order_relaxed);
    return kind;
}

}  // namespace

bool PrepareCartridge(const char* path, const char* patch, const CartridgeKind& previous, PreparedCartridge& out,
                      std::string* why) {
    if (!ReadCartridgeFile(path, LARGEST_CARTRIDGE, out.Image, why)) return false;
    out.Path = path;
    out.Stem = CartridgeStem(out.Path);
    out.ChosenPatch = patch ? patch : "";
    ApplyPatchTo(out, patch);
    CartridgeHeader header = DecodeCartridgeHeader(out.Image.data(), out.Image.size(), previous);
    if (!header.Accepted && why) *why = RefusalMessage(path, header.Reason);
    return header.Accepted;
}

bool InstallPrepared(const PreparedCartridge& cartridge, std::string* why) {
    const uint8_t* data = cartridge.Image.data();
    size_t size = cartridge.Image.size();
    CartridgeHeader header = DecodeCartridgeHeader(data, size, RunningCartridgeKind());
    if (!header.Accepted) {
        *why = RefusalMessage(cartridge.Path.c_str(), header.Reason);
        return false;
    }
    // The running cartridge's battery RAM is written before the resets clear
    // it, and the new cartridge's is read after them.
    FinishRecording();
    FinishBatterySave();
    TakeChosenModel();  // the resets build the machine of the model it runs
    if (!InstallWithResets(header, data, size)) {
        // The old ROM stays, without a save, so that the new file's save is
        // never given to the old cartridge.
        *why = "Cannot load the cartridge: out of memory.";
        return false;
    }
    StartBatterySave(cartridge.Stem);
    SetRunningCartridge(cartridge.Path);
    RunningPatchChoice = cartridge.ChosenPatch;
    UseCheatList(cartridge.Stem);
    return true;
}

void ServeLoadRequest() {
    std::unique_ptr<PreparedCartridge> cartridge(OfferedCartridge.exchange(nullptr, std::memory_order_acquire));
    Machine.LoadPending.store(0, std::memory_order_relaxed);
    if (!cartridge) return;
    TellAboutPatch(*cartridge);
    std::string why;
    if (!InstallPrepared(*cartridge, &why) && Platform.ReportLoadFailure) Platform.ReportLoadFailure(why.c_str());
}

bool ReloadRunningCartridge(std::string* why) {
    if (RunningCartridgePath.empty()) {
        *why = "The running cartridge was not loaded from a file.";
        return false;
    }
    PreparedCartridge cartridge;
    const char* patch = RunningPatchChoice.empty() ? nullptr : RunningPatchChoice.c_str();
    if (!PrepareCartridge(RunningCartridgePath.c_str(), patch, RunningCartridgeKind(), cartridge, why)) return false;
    TellAboutPatch(cartridge);
    return InstallPrepared(cartridge, why);
}

bool LoadCartridgeFile(const char* path, std::string* why, bool report, const char* patch) {
    // A refused file leaves the running machine exactly as it was.
    PreparedCartridge cartridge;
    std::string reason;
    bool accepted = PrepareCartridge(path, patch, RunningCartridgeKind(), cartridge, &reason);
    TellAboutPatch(cartridge);  // whatever becomes of the load, as a host's run shows it
    if (accepted && InstallPrepared(cartridge, &reason)) {
        Machine.Paused.store(0);
        return true;
    }
    if (report && Platform.ReportLoadFailure) Platform.ReportLoadFailure(reason.c_str());
    if (why) *why = reason;
    return false;
}

bool LoadCartridgeBytes(const uint8_t* data, size_t size) {
    CartridgeHeader header = DecodeCartridgeHeader(data, size, RunningCartridgeKind());
    if (!header.Accepted) return false;
    FinishRecording();
    TakeChosenModel();
    if (!InstallWithResets(header, data, size)) return false;
    SetRunningCartridge("");
    Machine.Paused.store(0);
    return true;
}

bool CheckCartridgeFile(const char* path, std::string* why) {
    PreparedCartridge cartridge;
    return PrepareCartridge(path, nullptr, PublishedKind(), cartridge, why);
}

bool RequestCartridgeLoad(const char* path, std::string* why) {
    if (std::strlen(path) >= PATH_CAPACITY) {
        if (why) *why = RefusalMessage(path, "the path is too long");
        return false;
    }
    auto cartridge = std::make_unique<PreparedCartridge>();
    if (!PrepareCartridge(path, nullptr, PublishedKind(), *cartridge, why)) return false;
    WaitForFreeSlot(Machine.LoadPending);
    // An offer still there after the wait was never taken: this one replaces it.
    delete OfferedCartridge.exchange(cartridge.release(), std::memory_order_acq_rel);
    Machine.LoadPending.store(1, std::memory_order_release);
    // The machine runs the cartridge it was asked for; the loop tests the
    // request, raised first, before the pause.
    Machine.Paused.store(0);
    WakeEmulationThread();
    return true;
}
