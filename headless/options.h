// Command-line options of zolvo-headless. To add an option: a field here, one
// row in the table in options.cpp, and its use where the run needs it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "link/link_options.h"
#include <vector>

struct HeadlessOptions {
    std::string RomPath;
    uint64_t Frames = 600;               // run until this many frames were counted
    uint64_t MaxPasses = UINT64_MAX;     // and never more loop passes than this
    uint64_t RewindSeconds = 0;          // rewind history kept, as the desktop program keeps it
    std::string SerialPath;              // empty: off; "-": standard output
    std::string TracePath;               // empty: off; "-": standard output
    uint64_t TraceStart = 0;             // trace lines to skip
    bool Bench = false;
    bool NoSave = false;                 // leave battery saves alone
    std::string Keys;                    // scripted joypad events (headless/keys_script.h)
    std::string PixelFormat = "xrgb8888";  // display format announced before the first reset
    std::string ScreenshotPath;          // empty: off; PNG of the last presented frame
    bool FrameHash = false;              // print the hash of the last presented frame last
    bool ColourCorrection = false;       // the screenshot's colours as the colour handheld showed them
    bool FrameBlending = false;          // the screenshot averaged with the frame before it
    std::string LoadStatePath;           // empty: off; a state taken after the load, before the first pass
    std::string SaveStatePath;           // empty: off; the state at the end of the run
    std::string RecordPath;              // empty: off; the run's input recording is written here
    std::string ReplayPath;              // empty: off; the recording to play to its end
    std::string AudioPath;               // empty: no sound is synthesised; else a WAV file
    bool Mono = false;                   // one audio channel instead of two
    int SampleRate = 44100;              // audio output rate
    LinkOptions Link;                    // the link cable (headless/headless_link.h)
    bool EndWithPartner = false;         // linked: the run also ends when the partner leaves
    std::vector<std::string> Cheats;     // cheat codes, added to those of the cartridge's .cht
    std::string PatchPath;               // empty: the patch beside the cartridge, if any
    uint8_t Model = 0;                   // the machine model (core/machine_model.h): 0 Zolvo, 1 console
};

enum ParseResult {
    PARSE_RUN,    // options valid: run
    PARSE_HELP,   // --help was given: print the usage and stop
    PARSE_VERSION,  // --version was given: print the version and stop
    PARSE_ERROR,  // `error` says what is wrong
};

ParseResult ParseOptions(int argc, const char* const* argv, HeadlessOptions& options, std::string& error);

void PrintUsage(FILE* out);
