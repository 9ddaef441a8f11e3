// Helpers for the emulation-core tests: a machine with a small cartridge whose
// code starts at 0x0100, reset the way a cartridge load resets it, and runs
// of whole loop passes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace core_tests {

// FreshMachine, the opcode table, and a 32 KB cartridge with `code` at 0x0100
// (the rest of bank 0 is NOP), loaded between resets as the loop's load does:
// reset, load, reset, reset. `colourFlag` is header byte 0x143.
void StartProgram(const std::vector<uint8_t>& code, uint8_t colourFlag = 0x00);

// Runs `count` loop passes.
void RunPasses(int count);

// Counts the loop passes until `done` holds after a pass (at most `limit`).
template <typename Done>
int PassesUntil(Done done, int limit) {
    for (int i = 1; i <= limit; ++i) {
        RunPasses(1);
        if (done()) return i;
    }
    return -1;
}

// Runs an assembled test cartridge from tests/roms through the same road as a
// load by the user (path and LoadPending), with the display set up, until its
// serial report ends with "DONE\n" or `maxPasses` passes have run. Returns the
// serial text.
std::string RunTestRom(const std::string& name, long maxPasses = 20'000'000);

}  // namespace core_tests
