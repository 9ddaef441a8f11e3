// The front door: the only way a host (the desktop program, the headless
// runner, the benchmark, the fuzz targets, the tests) drives the machine.
//
//   StartMachine                       once, after the host filled Platform and
//                                      set the display format
//   LoadCartridgeFile / ...Bytes       on the host's own thread, while no
//                                      emulation thread runs
//   RequestCartridgeLoad               from the window thread: served by the
//                                      emulation thread at its next pass
//   RunPasses / RunUntilNextFrame      run the machine
//   SaveState... / LoadState...        machine states (door/save_state.h)
//   EndMachine                         once, after the emulation thread ended
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/emulation_loop.h"
#include "core/machine_model.h"  // MODEL_ZOLVO, MODEL_CONSOLE, MachineModelName
#include "door/joypad_keys.h"  // JOYPAD_DOWN ... JOYPAD_B, for SetJoypadKey
#include "door/save_state.h"
#include "door/shared_path.h"  // SharedPath, PATH_CAPACITY, for the host's own handovers too  // SaveStateFile, LoadStateFile, ...Bytes, StateSlotPath
#include "files/cheat_list.h"  // CheatEntry, CheatListPath

// Passes after which a frame counts as ended although none was presented and
// none passed with the LCD off: one frame's worth at one instruction a pass.
// A program that keeps switching the LCD off (each switch restarts the off
// count) would otherwise never end a frame.
constexpr uint64_t QUIET_FRAME_PASSES = 70224;

// How RunUntilNextFrame ended.
enum FrameEnd : uint8_t {
    FRAME_PRESENTED,  // a frame was presented
    FRAME_LCD_OFF,    // a frame passed with the LCD off
    FRAME_QUIET,      // QUIET_FRAME_PASSES passes with neither
    FRAME_LIMIT,      // the caller's pass limit came first
    FRAME_PAUSED,     // a pass found the machine paused
    FRAME_STOPPED,    // a pass found Running cleared
};

struct FrameRun {
    FrameEnd End;
    uint64_t Passes;  // passes that executed an instruction
    uint32_t Cycles;  // the machine time they took, in normal-speed cycles
};

// The program's machine: the opcode objects, the tile decode table and the
// first reset, without a cartridge; the machine is left paused.
void StartMachine();

// The machine model (core/machine_model.h) of the loads and resets from now
// on, for a host that runs the machine on its own thread, while no emulation
// thread runs: the running cartridge keeps its model until it is loaded again.
void SetMachineModel(uint8_t model);
// The model of the running machine.
uint8_t CurrentMachineModel();

// Window thread: the machine model from now on, served by the emulation
// thread between frames. A running game first writes its battery save, then
// restarts in the model as a fresh load of its file does (the recording
// ends, the rewind history starts afresh, the pause is lifted); a failed
// read of the file goes to Platform.ReportLoadFailure and leaves the game
// running in its model, the new one waiting for the next load. With no game
// running, or one loaded from memory, the model is that of the next load.
// Asking for the running model does nothing.
void RequestMachineModel(uint8_t model);

// A host that runs the machine on its own thread (the headless runner, the
// benchmark, the tests) loads a cartridge file: read once, the check of the
// bytes that will run, then the load sequence with the battery save handed
// over, and the machine runs. On refusal returns false with the reason in
// `why` (and tells Platform.ReportLoadFailure when `report` is set), the
// machine as it was. The file may be an archive (files/cartridge_archive.h).
// A patch beside it (game.bps, .ups or .ips), or `patch` when given, is
// applied in memory; a refused patch leaves the cartridge unpatched, with a
// note on stderr. The cheats in the list beside it (game.cht) become the
// active ones.
bool LoadCartridgeFile(const char* path, std::string* why, bool report = false, const char* patch = nullptr);

// The same load sequence for an image in memory (no file: no battery save).
// Returns false, changing nothing, for an image the check refuses.
bool LoadCartridgeBytes(const uint8_t* data, size_t size);

// Window thread: reads `path` as a load does (unpacked, the patch beside it
// applied), checks the header of those bytes, and hands them to the
// emulation thread, which loads them at its next pass; the pause is lifted,
// so the machine runs the cartridge asked for. On refusal returns false,
// nothing asked and the pause as it was, with a message naming the file and
// the reason in `why` (a path too long included).
bool RequestCartridgeLoad(const char* path, std::string* why = nullptr);

// Any thread: whether `path` names a cartridge that a load would take, with
// the patch beside it applied as the load would, and nothing said about it.
// On refusal returns false with a message naming the file and the reason in
// `why`. Safe while the emulation thread loads.
bool CheckCartridgeFile(const char* path, std::string* why);

// Emulation thread, or before it runs: adds cheat codes (memory/cheat_codes.h)
// to the active ones. False, nothing changed, with the reason for a bad code.
bool AddCheatCodes(const std::vector<std::string>& codes, std::string* why);

// Window thread: makes the entries switched on the active cheats of the
// running cartridge; the emulation thread takes them before its next pass.
void RequestCheats(const std::vector<CheatEntry>& entries);

// Window thread: the machine's pause, and the end of the emulation thread.
// Each wakes the emulation thread so that it sees the change at once. The
// pause is the window thread's alone: a load it asks for lifts it
// (RequestCartridgeLoad), a frame advance runs through it.
void SetPaused(bool paused);
void TogglePaused();
bool IsPaused();
void StopEmulation();  // pauses and clears Running: the thread leaves its loop

// Window thread: while the rewind key is held, the emulation thread goes back
// one frame per frame's time instead of running (door/rewind_history.h), as
// far as the history reaches; on release, play goes on from the frame shown.
// Nothing happens while paused or with no cartridge.
void SetRewindHeld(bool held);
bool IsRewinding();  // any thread: the rewind key is held

// Window thread: while paused, runs exactly one frame and shows it; its sound
// is not played, and the machine stays paused unless the pause was lifted
// meanwhile.
void RequestFrameAdvance();

// Emulation thread: puts the machine back one frame, as the rewind key does,
// and shows that frame. False, changing nothing, at the oldest frame kept.
// `cycles`, when given, gets the machine time of the frame left behind.
bool RewindOneFrame(uint32_t* cycles = nullptr);

// Window thread: a joypad button (JOYPAD_DOWN ... JOYPAD_B) held or let go.
void SetJoypadKey(int key, bool held);

// Window thread: the main window that frames are presented to (null at the end).
void SetMainWindow(void* window);

// Window thread: the folder the file dialog opens in next.
void SetDialogFolder(const char* folder);
std::string DialogFolder();

// Any thread: the file the running cartridge came from, as the emulation
// thread published it at its load; empty with none, or for an image loaded
// from memory.
std::string RunningCartridgeFile();

// Window thread: asks the emulation thread to save the running machine to, or
// load it from, state slot `slot` (1-4) beside the running cartridge file
// (StateSlotPath). A failure goes to Platform.ReportStateProblem.
void RequestStateSave(int slot);
void RequestStateLoad(int slot);

// Emulation thread, between runs: serves what the window thread asked for (a
// cartridge load, a state save or load). The run functions below call it when
// a pass finds a request waiting.
void ServeHostRequests();

// Any thread (a link's reader): the partner sent something. The emulation
// thread serves it before its next pass through Platform.ServeLink, woken if
// it sleeps, paused or not.
void RequestLinkService();

// Emulation thread, from Platform.ServeLink: the partner clocked `received`
// into this side's serial port; returns this side's answer. Waiting on the
// external clock (SC bit 7 set, bit 0 clear), the answer is SB, which then
// holds `received`; SC bit 7 clears and the serial interrupt is requested.
// Otherwise the answer is 0xFF and nothing changes.
uint8_t TakeLinkByte(uint8_t received);

// One pass of the loop, with a waiting request served first.
PassResult EmulationPass();

// Runs up to `count` passes; stops early at a pass that executes nothing.
// Returns the passes that executed an instruction. No frame-end work is done.
uint64_t RunPasses(uint64_t count);

// Runs until the next frame ends: a presented frame, an LCD-off frame, or
// QUIET_FRAME_PASSES passes without either. Then, once the run has returned,
// the frame-end work: the battery save's check and Platform.FrameEnded, for
// every kind of frame, so that a host counting or pacing frames keeps on.
// This one definition serves --frames, the benchmark and the desktop.
FrameRun RunUntilNextFrame(uint64_t passLimit = UINT64_MAX);

// The emulation thread's entry: runs frame after frame while Running is
// nonzero, and sleeps while paused until the window thread wakes it.
int EmulationThread(void* unused);

// Input recordings (door/input_recording.h), on the emulation thread or the
// host between runs. A start keeps the running machine as the recording's
// first state and records every key change the machine sees from there;
// going back stops at that start. A stop writes the file to `path`, or with
// an empty path beside the running cartridge file as game-0001.zrec, the
// first number not taken. Loading a cartridge or a state stops a recording
// first. False with the reason in `why` when nothing was started or written.
bool StartInputRecording(const std::string& path, std::string* why);
bool StopInputRecording(std::string* why);

// Window thread: the same, served by the emulation thread between frames;
// a problem goes to Platform.ReportStateProblem. The caption says
// " (recording input)" after the cartridge's title while one runs.
void RequestRecordingStart();
void RequestRecordingStop();
bool IsRecordingInput();  // any thread

// Host, before running: takes a recording's starting state and serves its key
// changes to the P1 writes they were recorded at, whatever the live keys are.
// `passes` gets the passes to run to its end and `frameHash` the hash
// (output/frame_rgb.h) the last presented frame then has. The battery save
// is not written for the loaded state until the game changes its RAM.
// Refuses (false, the reason in `why`, the machine untouched) a recording of
// another cartridge, another version, or a damaged or truncated one.
bool StartReplay(const uint8_t* data, size_t size, uint64_t* passes, uint64_t* frameHash, std::string* why);
// Emulation thread: counts the cartridge loads and state loads (rewind steps
// included) so far. A frame presented after it changed does not follow from
// the frames before, so a host that blends frames starts afresh.
uint32_t PictureRestarts();

// Takes the cartridge out (its battery save written): the machine is left as
// before the first load, for a header that must decide alone.
void UnloadCartridge();

// Program end, after the emulation thread has ended: the battery save is
// written, the ROM image and the opcode objects are freed.
void EndMachine();

// --- What hosts see of the machine (door/host_view.cpp) ----------------------
// The picture, the sound output, the processor's registers for a trace and the
// loaded cartridge's header, for hosts, which never read the machine's record.

// Announces the display pixel format the machine draws its picture in: a
// surface's bits per pixel, channel masks and bytes per row. Before
// StartMachine, since palette writes compute display values from the first
// reset on.
void SetFramePixelFormat(uint32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                         int32_t pitch);

// The picture the machine draws into: 144 rows of `Pitch` bytes (0 before a
// format was announced) in the display format, at the start of a buffer of
// `Capacity` bytes. The machine writes it inside passes; a host reads it on
// the emulation thread between them, or in Platform.PresentFrame. A benchmark
// or a test may draw a picture of its own into it.
struct FrameView {
    uint8_t* Pixels;
    int32_t Pitch;
    size_t Capacity;
};
FrameView CurrentFrame();
// The bytes of the picture's 144 rows (Pitch * 144).
size_t FrameBytes();

// Emulation thread: brings the sound output up to the machine's clock and
// queues every sample finished by then (output/sound_output.h), as a host
// does once per frame before it reads them.
void FlushSoundOutput();

// The processor as a trace line shows it, read before the instruction's
// fetch: the registers (F in its stack layout), the four bytes from PC on as
// the bus reads them, and the interrupt and timing registers.
struct TraceView {
    uint8_t A, F, B, C, D, E, H, L;
    uint16_t SP, PC;
    uint8_t AtPC[4];
    bool InterruptsEnabled;  // IME
    uint8_t IF, IE, LY, STAT, DIV, TIMA;
};
void ReadTraceView(TraceView& view);
// Called once per executing pass, before the fetch, while set (null: off).
void SetTraceHook(void (*hook)());

// The cartridge image check alone, for an image in memory named `name`:
// false with the reason in `why` for one a load would refuse.
bool CheckCartridgeBytes(const uint8_t* data, size_t size, const char* name, std::string* why);

// Whether `code` is a cheat code AddCheatCodes takes; false with the reason
// in `why`.
bool CheckCheatCode(const std::string& code, std::string* why);

// What the loaded cartridge's header made of it (all empty with none).
struct CartridgeView {
    const uint8_t* Rom;    // RomBanks * CARTRIDGE_ROM_BANK bytes, or null
    uint32_t RomBanks;
    int32_t Kind;          // 1 none, 2 MBC1, 3 MBC2, 4 MBC3, 5 MBC5
    int32_t RamBanks;
    size_t RamCapacity;    // the bytes the machine keeps for cartridge RAM
    const char* Title;     // at most 16 characters
    const char* Caption;   // the window caption it gives
};
constexpr size_t CARTRIDGE_ROM_BANK = 16384;
CartridgeView LoadedCartridge();

// Whether the machine sees the live keys: no recording keeps them and no
// replay (StartReplay) serves them. ReturnToLiveKeys drops either, unwritten.
bool KeysAreLive();
void ReturnToLiveKeys();
