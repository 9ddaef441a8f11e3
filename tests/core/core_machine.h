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
// reset, load, reset, reset. `colourFlag` is header byte 0x143; `model` the
// machine model (core/machine_model.h).
void StartProgram(const std::vector<uint8_t>& code, uint8_t colourFlag = 0x00, uint8_t model = 0);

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

// The bytes a cartridge that reports in the common way (tests/roms/
// console_report.inc) sends for a pass, and for a failure.
const std::vector<uint8_t> REPORT_PASS = {3, 5, 8, 13, 21, 34};
const std::vector<uint8_t> REPORT_FAIL = {0x42, 0x42, 0x42, 0x42, 0x42, 0x42};

// Runs such a cartridge from tests/roms in machine model `model` (core/
// machine_model.h) until its six report bytes came over the serial port, or
// `maxPasses` passes ran; returns the report (or, if it never finished, every
// byte it sent). A cartridge may send bytes of its own before the report (a
// test of the serial port): the report is the last six bytes, once they are
// a pass or a failure. `heldKeys` (bit i for the door's key i, JOYPAD_DOWN ...
// JOYPAD_B) are held through the door from before the load. The model is the
// Zolvo model again afterwards.
std::vector<uint8_t> RunReportRom(const std::string& name, uint8_t model, long maxPasses = 60'000'000,
                                  unsigned heldKeys = 0);

}  // namespace core_tests
