// Shared helpers for the unit tests: a platform that records what the machine
// asked of it, fresh machine state, and cartridge images built in memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RecordingPlatform {
    std::vector<std::string> Captions;
    std::vector<std::string> LoadFailures;
    std::vector<uint8_t> SerialBytes;
    int FramesPresented = 0;
};

extern RecordingPlatform Recorded;

// Puts Machine back to its program-start values (freeing any RomImage) and
// points Platform at the recording functions, with Recorded emptied.
void FreshMachine();

// A cartridge image of `banks` 16 KB banks with the given header bytes; every
// bank's bytes hold its bank number (low byte) except the header area.
std::vector<uint8_t> MakeRomImage(uint32_t banks, uint8_t typeCode, uint8_t romSizeCode,
                                  uint8_t ramSizeCode, const char* title = "TEST",
                                  uint8_t colourFlag = 0x00);

// Writes bytes to a file under the test's temporary folder; returns its path.
std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes);

// A folder of its own for the running test (created, emptied).
std::string TempDir();

// Path of an assembled test cartridge, e.g. RomPath("timer").
std::string TestRomPath(const std::string& name);

// What a run of zolvo-headless left: its exit code, standard output and
// standard error.
struct RunResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs zolvo-headless with `args` (already quoted where needed).
RunResult RunHeadless(const std::string& args);

// A whole file's bytes as a string (empty if it cannot be read).
std::string ReadText(const std::string& path);
