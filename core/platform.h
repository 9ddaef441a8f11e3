// The few services the machine needs from whatever hosts it (the desktop
// program, the headless runner, the tests). Each host fills `Platform` with its
// own functions before it starts the machine; an empty entry means "nothing to
// do" and is skipped by the callers.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlatformServices {
    // Shows `text` as the main window's caption. Called from the emulation
    // thread: it must hand the text over and return without waiting for the
    // window thread.
    void (*SetCaption)(const char* text) = nullptr;

    // Makes the current FrameBuffer visible. Called from the emulation thread
    // once per emulated frame, at the start of vertical blank, inside the
    // pass: it only hands the picture over.
    void (*PresentFrame)(void* mainWindow) = nullptr;

    // A frame ended: shown (`presented`), passed with the LCD off, or 70224
    // passes with neither (door/machine_door.h); `cycles` is the machine time
    // it took, in normal-speed cycles (4194304 a second). Called by the front
    // door on the emulation thread between frames, after the run returned,
    // never inside a pass: the host's pacing, sound and frame counting go here.
    void (*FrameEnded)(bool presented, uint32_t cycles) = nullptr;

    // A cartridge file was refused; `message` names the file and the reason.
    void (*ReportLoadFailure)(const char* message) = nullptr;

    // A patch beside the cartridge was refused and the cartridge loads
    // without it; `message` names the patch and the reason. (It goes to
    // stderr as well.)
    void (*ReportPatchRefused)(const char* message) = nullptr;

    // A program started a serial transfer: `value` is the byte in SB.
    void (*SerialByteSent)(uint8_t value) = nullptr;

    // A link cable (link/), when the host has one: sends `value`, the byte in
    // SB of a transfer this side drives, to the partner and waits at most the
    // link's timeout for its answer, which the transfer shifts in. Returns
    // 0xFF when there is no partner or no answer came in time. Called on the
    // emulation thread inside the pass that starts the transfer: the only
    // place it waits on the link.
    uint8_t (*ExchangeSerialByte)(uint8_t value) = nullptr;

    // The partner sent something (RequestLinkService): the host answers each
    // byte the partner clocked in with TakeLinkByte (door/machine_door.h) and
    // takes note of a lost connection. Called by the front door on the
    // emulation thread, between passes, paused or not.
    void (*ServeLink)() = nullptr;

    // Reading or writing a cartridge's battery save went wrong; `message` names
    // the file, what failed and what became of the save. May be called from the
    // emulation thread.
    void (*ReportSaveProblem)(const char* message) = nullptr;

    // A machine state the window thread asked for could not be saved or
    // loaded; `message` says why. Called from the emulation thread.
    void (*ReportStateProblem)(const char* message) = nullptr;

    // A machine state was loaded: show FrameBuffer as it is now, at once. Not
    // an emulated frame: nothing is paced or counted. Emulation thread.
    void (*ShowLoadedFrame)() = nullptr;
};

extern PlatformServices Platform;
