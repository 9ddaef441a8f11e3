// The front door: start-up, the cartridge load sequence, running to the end of
// a frame, serving the window thread's requests, and the end.
#include "door/machine_door.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

#include "core/clocked_units.h"
#include "door/input_recording.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "core/reset.h"
#include "core/serial_shifter.h"
#include "cpu/opcode.h"
#include "door/rewind_history.h"
#include "door/battery_save.h"
#include "memory/cartridge.h"
#include "files/cartridge_file.h"
#include "files/cartridge_stem.h"
#include "files/cheat_list.h"
#include "memory/cheats.h"
#include "files/file_replace.h"
#include "memory/joypad_journal.h"
#include "files/rom_patch.h"
#include "output/sound_output.h"
#include "output/frame_rgb.h"
#include "video/pixel_format.h"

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

// The ROM bank count of the running cartridge, for the window thread's check
// of a chosen file: an unknown ROM size code keeps the count of the cartridge
// before, so the check needs it, and reading Machine.RomBankCount there would
// race with a load on the emulation thread.
std::atomic<uint32_t> PublishedRomBanks{0};

// After a load the frames before are gone: the rewind history starts again,
// and the machine sees the live keys (a replay under way ends; a recording
// was ended before the load).
void StartKeysAfresh() {
    ClearRewindHistory();
    Journal = JoypadJournal{};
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

void ServeLoadRequest() {
    char path[PATH_CAPACITY];
    LoadSharedPath(Machine.RomPath, path);  // complete: published before the flag
    Machine.LoadPending.store(0, std::memory_order_relaxed);
    LoadCartridgeFile(path, nullptr, true);
}

// The file the running cartridge came from (emulation thread); empty for an
// image loaded from memory, or before the first load.
std::string RunningCartridgePath;

// Passes run since the program started, as the run functions count them (a
// step back sets it back): an input recording measures its length in them.
uint64_t PassCount = 0;

// The input recording being made, on the emulation thread. The window thread
// asks for a start or a stop (RecordingRequest) and reads whether one runs.
struct Recording {
    bool Active = false;
    std::string Path;  // where it goes; empty: numbered beside the cartridge
    InputRecording File;
    uint64_t StartWrites = 0;
    uint64_t StartPasses = 0;
    std::vector<uint8_t> LastFrame;  // the last presented frame, for the end's hash
};
Recording Rec;
enum : uint8_t { RECORDING_NO_REQUEST, RECORDING_START, RECORDING_STOP };
std::atomic<uint8_t> RecordingRequest{RECORDING_NO_REQUEST};
std::atomic<bool> RecordingShown{false};

void KeepRecordedFrame() {
    size_t bytes = Machine.FramePitch > 0 ? size_t(Machine.FramePitch) * FRAME_HEIGHT : 0;
    Rec.LastFrame.assign(Machine.FrameBuffer, Machine.FrameBuffer + std::min(bytes, FRAME_BUFFER_SIZE));
    Rec.LastFrame.resize(FRAME_BUFFER_SIZE);
}

void ShowRecordingCaption(bool recording) {
    RecordingShown.store(recording);
    if (!Platform.SetCaption || Machine.RomImage == nullptr) return;
    std::string caption = Machine.CaptionText;
    if (recording) caption += " (recording input)";
    Platform.SetCaption(caption.c_str());
}

// The file of a recording with no path of its own: beside the cartridge,
// numbered, never over an existing one.
bool WriteRecording(const std::vector<uint8_t>& bytes, std::string* why) {
    std::string error;
    if (!Rec.Path.empty()) {
        if (ReplaceFile(Rec.Path, bytes.data(), bytes.size(), &error)) return true;
        *why = "Cannot write the input recording \"" + Rec.Path + "\": " + error;
        return false;
    }
    if (RunningCartridgePath.empty()) {
        *why = "The input recording has no cartridge file to be kept beside.";
        return false;
    }
    std::string written;
    if (WriteNumberedFile(CartridgeStem(RunningCartridgePath), ".zrec", bytes.data(), bytes.size(), &written, &error)) return true;
    *why = "Cannot write the input recording beside \"" + RunningCartridgePath + "\": " + error;
    return false;
}

// Ends the recording being made and writes it; problems go to the host.
void FinishRecording() {
    if (!Rec.Active) return;
    std::string why;
    if (!StopInputRecording(&why) && Platform.ReportStateProblem) Platform.ReportStateProblem(why.c_str());
}

void ServeRecordingRequest() {
    uint8_t request = RecordingRequest.exchange(RECORDING_NO_REQUEST);
    std::string why;
    if (request == RECORDING_START && !Rec.Active && !StartInputRecording(std::string(), &why) &&
        Platform.ReportStateProblem)
        Platform.ReportStateProblem(why.c_str());
    if (request == RECORDING_STOP) FinishRecording();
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

// The codes switched on in the cheat dialog, as text, while STATE_REQUEST_CHEATS
// is asked for.
SharedPath RequestedCheats;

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

void ServeStateRequest() {
    uint8_t request = Machine.StateRequest.load(std::memory_order_acquire);
    if (request == STATE_REQUEST_CHEATS) return ServeCheatRequest();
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
    // The slot is read by the serving of an earlier request until it clears
    // StateRequest; a request comes from a key or a menu, far apart.
    for (int i = 0; i < 10000 && Machine.StateRequest.load(std::memory_order_acquire) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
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

FrameEnd KindOfFrame() { return Machine.ModeType == 5 ? FRAME_LCD_OFF : FRAME_PRESENTED; }

// The window thread holds the rewind key; it asks for single frames while
// paused by counting up, the emulation thread counts what it served.
std::atomic<bool> RewindHeld{false};
std::atomic<uint32_t> FrameAdvances{0};
uint32_t AdvancesServed = 0;

}  // namespace


void StartMachine() {
    // The opcode objects live for the whole program; a host that starts again
    // (the tests) keeps them.
    if (Machine.OpcodeTable[0] == nullptr) BuildOpcodeTable();
    BuildTileDecodeTable();
    ResetMachine();
    Machine.Paused.store(1);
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

void RequestStateSave(int slot) { RequestState(STATE_REQUEST_SAVE, slot); }
void RequestStateLoad(int slot) { RequestState(STATE_REQUEST_LOAD, slot); }

void ServeHostRequests() {
    if (Machine.LoadPending.load(std::memory_order_acquire) == 1) ServeLoadRequest();
    if (Machine.StateRequest.load(std::memory_order_acquire) != STATE_REQUEST_NONE) ServeStateRequest();
    if (Machine.LinkRequest.load(std::memory_order_acquire) != 0) ServeLinkRequest();
}

void RequestLinkService() {
    Machine.LinkRequest.store(1, std::memory_order_release);
    WakeEmulationThread();
}

uint8_t TakeLinkByte(uint8_t received) { return TakeExternalSerialByte(received); }

PassResult EmulationPass() {
    PassResult result;
    while ((result = LoopPass()) == PASS_REQUESTED) ServeHostRequests();
    return result;
}

uint64_t RunPasses(uint64_t count) {
    uint64_t executed = 0;
    for (; executed < count; ++executed, ++PassCount)
        if (EmulationPass() != PASS_EXECUTED) break;
    return executed;
}

// The work of a frame's end, once, between frames, for every host: the
// battery save's check, then the host's own (pacing, sound, counting).
// Rewind snapshots are kept here too, so every frame that ends is one that
// can be gone back to.
static void EndFrame(FrameEnd end, uint32_t cycles) {
    MaybeWriteBatterySave();  // cheap unless the game changed its RAM a second ago or more
    KeepFrameInHistory(cycles, PassCount);
    if (Rec.Active && end == FRAME_PRESENTED) KeepRecordedFrame();
    if (Platform.FrameEnded) Platform.FrameEnded(end == FRAME_PRESENTED, cycles);
}

// Runs to the next frame's end; the frame-end work is the caller's.
[[gnu::noinline]] static FrameRun RunFrame(uint64_t passLimit) {
    uint64_t framesBefore = Machine.FramesCompleted;
    uint64_t passes = 0;
    // The pass limit and the quiet count end the run alike; at the quiet
    // count a completed frame still comes first.
    uint64_t limit = std::min(passLimit, QUIET_FRAME_PASSES);
    // The machine time of the frame: every clocked unit counts the same
    // normal-speed cycles, and the sound unit's clock never stops. A load or
    // a state served on the way sets the clock anew, so each run is measured
    // on its own.
    // Kept in memory, not in locals: the run of passes inlined here then
    // keeps more of its own values in registers (measured: about one host
    // instruction a pass on the bench cartridge).
    static uint32_t cyclesBefore, clockAtStart;
    static uint64_t passesCounted;  // of `passes`, those in PassCount already
    cyclesBefore = 0;
    clockAtStart = Machine.Sound.Clock;
    passesCounted = 0;
    PassResult result;
    while ((result = RunPassesToFrameEnd(limit, passes)) == PASS_REQUESTED) {
        cyclesBefore += Machine.Sound.Clock - clockAtStart;
        // A request may end an input recording, which counts to this pass.
        PassCount += passes - passesCounted;
        passesCounted = passes;
        ServeHostRequests();
        clockAtStart = Machine.Sound.Clock;
    }
    PassCount += passes - passesCounted;
    uint32_t cycles = cyclesBefore + (Machine.Sound.Clock - clockAtStart);
    if (result == PASS_STOPPED) return {FRAME_STOPPED, passes, cycles};
    if (result == PASS_PAUSED) return {FRAME_PAUSED, passes, cycles};
    FrameEnd end = FRAME_LIMIT;
    if (Machine.FramesCompleted != framesBefore)
        end = KindOfFrame();
    else if (passes == QUIET_FRAME_PASSES)
        end = FRAME_QUIET;
    // The run stops right after the pass that began vertical blank (or ended
    // a frame with the LCD off): where a GameShark writes its values.
    if (GameSharkActive && (end == FRAME_PRESENTED || end == FRAME_LCD_OFF)) WriteGameSharkCodes();
    return {end, passes, cycles};
}

static bool EndedAFrame(const FrameRun& run) {
    return run.End != FRAME_STOPPED && run.End != FRAME_PAUSED && run.End != FRAME_LIMIT;
}

FrameRun RunUntilNextFrame(uint64_t passLimit) {
    FrameRun run = RunFrame(passLimit);
    if (EndedAFrame(run)) EndFrame(run.End, run.Cycles);
    return run;
}

// A frame run again on the way back; whatever would show, sound or send is
// already quiet (RewindOneFrame).
static bool RunFrameAgain() { return EndedAFrame(RunFrame(UINT64_MAX)); }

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
    if (moved && Rec.Active) KeepRecordedFrame();
    if (Platform.ServeLink) RequestLinkService();  // what came meanwhile
    if (moved && Platform.ShowLoadedFrame) Platform.ShowLoadedFrame();
    if (cycles) *cycles = left;
    return moved;
}

// While the rewind key is held, one frame back per frame's time; at the
// oldest moment the picture holds, and the pace goes on at a console frame.
static void RewindWhileHeld() {
    uint32_t cycles = 0;
    if (!RewindOneFrame(&cycles)) cycles = uint32_t(QUIET_FRAME_PASSES);
    if (Platform.FrameEnded) Platform.FrameEnded(true, cycles);
}

// One frame while paused: shown and kept like any other, not heard.
static void AdvanceOneFrame() {
    ++AdvancesServed;
    if (Machine.RomImage == nullptr || !IsPaused()) return;
    Machine.Paused.store(0);
    FrameRun run = RunFrame(UINT64_MAX);
    Machine.Paused.store(1);
    if (!EndedAFrame(run)) return;
    MaybeWriteBatterySave();
    KeepFrameInHistory(run.Cycles, PassCount);
    if (Rec.Active && run.End == FRAME_PRESENTED) KeepRecordedFrame();
    FlushSound(Machine.Sound);
    ResetSoundOutput(Machine.Sound);
}

uint32_t PictureRestarts() { return Machine.PictureRestarts.load(std::memory_order_relaxed); }

void UnloadCartridge() {
    FinishRecording();
    StartKeysAfresh();
    FinishBatterySave();
    RunningCartridgePath.clear();
    FreeRomImage();
    Machine.CartType = 0;
    Machine.RomBankCount = 0;
    Machine.RamBankCount = 0;
    PublishedRomBanks.store(0, std::memory_order_relaxed);
}

void EndMachine() {
    UnloadCartridge();
    FreeOpcodeTable();
    std::memset(Machine.OpcodeTable, 0, sizeof Machine.OpcodeTable);
}

// A paused machine has nothing to do until the window thread acts, so the
// thread sleeps until it is woken. The count is read before the flags are
// tested again: a change made before that read is seen by the test, and one
// made after it changes the count, so the wait returns at once.
static void WaitWhilePaused() {
    uint32_t seen = Machine.WakeCount.load();
    if (Machine.Running.load() == 0 || Machine.LoadPending.load() != 0 || Machine.StateRequest.load() != 0 ||
        Machine.LinkRequest.load() != 0 || Machine.Paused.load() == 0 || FrameAdvances.load() != AdvancesServed ||
        RecordingRequest.load() != RECORDING_NO_REQUEST)
        return;
    Machine.WakeCount.wait(seen);
}

int EmulationThread(void*) {
    for (;;) {
        if (Machine.Running.load() == 0) return 0;
        // Recordings start and end between frames, where a host's run ends.
        if (RecordingRequest.load(std::memory_order_relaxed) != RECORDING_NO_REQUEST) ServeRecordingRequest();
        if (RewindHeld.load(std::memory_order_relaxed) && !IsPaused() && Machine.RomImage != nullptr) {
            ServeHostRequests();
            RewindWhileHeld();
            continue;
        }
        FrameEnd end = RunUntilNextFrame().End;
        if (end == FRAME_STOPPED) return 0;
        if (end != FRAME_PAUSED) continue;
        WaitWhilePaused();
        if (RecordingRequest.load() != RECORDING_NO_REQUEST) ServeRecordingRequest();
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

void SetPaused(bool paused) {
    Machine.Paused.store(paused ? 1 : 0);
    WakeEmulationThread();
}

void TogglePaused() { SetPaused(!IsPaused()); }

bool IsPaused() { return Machine.Paused.load() != 0; }

void StopEmulation() {
    Machine.Paused.store(1);
    Machine.Running.store(0);
    WakeEmulationThread();
}

void SetJoypadKey(int key, bool held) {
    if (key < 0 || key >= 8) return;
    Machine.JoypadKeys[key].store(held ? 0 : 1, std::memory_order_relaxed);
}

void SetMainWindow(void* window) { Machine.MainWindow.store(window); }

void SetDialogFolder(const char* folder) { StoreSharedPath(Machine.RomDirectory, folder); }

std::string DialogFolder() {
    char folder[PATH_CAPACITY];
    LoadSharedPath(Machine.RomDirectory, folder);
    return folder;
}

std::string RequestedCartridgePath() {
    char path[PATH_CAPACITY];
    LoadSharedPath(Machine.RomPath, path);
    return path;
}

uint64_t PassesRun() { return PassCount; }

bool StartInputRecording(const std::string& path, std::string* why) {
    if (Machine.RomImage == nullptr) {
        *why = "No cartridge is running: there is no input to record.";
        return false;
    }
    if (Journal.Mode == JOURNAL_REPLAYING) {
        *why = "A recording is being played: a new one cannot start.";
        return false;
    }
    FinishRecording();
    Rec.File = InputRecording{};
    Rec.File.State = SaveStateBytes();
    if (Rec.File.State.empty()) {
        *why = "Cannot start an input recording: there is not enough memory.";
        return false;
    }
    // From here on the journal keeps every change the machine sees.
    if (Journal.Mode == JOURNAL_LIVE) {
        Journal = JoypadJournal{};
        Journal.Mode = JOURNAL_RECORDING;
        Journal.Keys = LiveKeys();
    }
    Journal.KeepFrom = Journal.Base + Journal.Sightings.size();
    Rec.File.StartKeys = Journal.Keys;
    Rec.StartWrites = Journal.Writes;
    Rec.StartPasses = PassCount;
    Rec.Path = path;
    KeepRecordedFrame();  // the state's own picture, until a frame is presented
    HoldRewindFloor(true);  // going back before the start would lose the start
    Rec.Active = true;
    ShowRecordingCaption(true);
    return true;
}

bool StopInputRecording(std::string* why) {
    if (!Rec.Active) return true;
    Rec.Active = false;
    size_t first = size_t(Journal.KeepFrom - Journal.Base);
    for (size_t i = first; i < Journal.Sightings.size(); ++i)
        Rec.File.Changes.push_back({Journal.Sightings[i].Write - Rec.StartWrites, Journal.Sightings[i].Keys});
    Rec.File.Passes = PassCount - Rec.StartPasses;
    Rec.File.FrameHash = FrameHash(Rec.LastFrame.data());
    Journal.KeepFrom = KEEP_NONE;
    HoldRewindFloor(false);
    if (RewindSeconds() == 0) Journal = JoypadJournal{};  // nothing else reads it
    ShowRecordingCaption(false);
    bool written = WriteRecording(EncodeRecording(Rec.File), why);
    Rec.File = InputRecording{};
    return written;
}

bool StartReplay(const uint8_t* data, size_t size, uint64_t* passes, uint64_t* frameHash, std::string* why) {
    InputRecording recording;
    if (!DecodeRecording(data, size, recording, why)) return false;
    FinishRecording();
    std::string stateWhy;
    if (!LoadStateBytes(recording.State.data(), recording.State.size(), &stateWhy)) {
        *why = "The recording's starting state cannot be taken: " + stateWhy;
        return false;
    }
    // The game's own save is written again only when the game changes it.
    Machine.CartRamDirty = 0;
    StartKeysAfresh();
    Journal.Mode = JOURNAL_REPLAYING;
    Journal.Sightings = std::move(recording.Changes);
    Journal.Keys = recording.StartKeys;
    *passes = recording.Passes;
    *frameHash = recording.FrameHash;
    return true;
}

void RequestRecordingStart() {
    RecordingRequest.store(RECORDING_START);
    WakeEmulationThread();
}

void RequestRecordingStop() {
    RecordingRequest.store(RECORDING_STOP);
    WakeEmulationThread();
}

bool IsRecordingInput() { return RecordingShown.load(); }
