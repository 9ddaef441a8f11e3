/*
 * Sets up and drives the machine for the core tests, each entry point first resetting it through
 * PrepareMachine. StartProgram loads a two-bank image built in memory, with the given code at
 * 0x0100. RunTestRom and RunReportRom instead load a file from tests/roms through
 * RequestCartridgeLoad. They then run whole loop passes and watch the recorded serial bytes for
 * the closing text or the six-byte report. RunReportRom puts the model back to Zolvo afterwards,
 * so later tests start in it.
 */
#include "core/core_machine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/emulation_loop.h"
#include "door/machine_door.h"
#include "core/machine_state.h"
#include "cpu/opcode.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace core_tests {

namespace {
void PrepareMachine() {
    FreshMachine();
    // FreshMachine keeps the table's pointers, so one build serves every test.
    if (Machine.OpcodeTable[0] == nullptr) BuildOpcodeTable();
}
}  // namespace

void StartProgram(const std::vector<uint8_t>& code, uint8_t colourFlag, uint8_t model) {
    // Longer code would run into the header at 0x0134.
    EXPECT_LE(code.size(), 0x34u);
    PrepareMachine();
    SetMachineModel(model);
    std::vector<uint8_t> image = MakeRomImage(2, 0x00, 0x00, 0x00, "CORETEST", colourFlag);
    // Bank 1, from 0x4000 to the image's end, is all zero bytes, so code that jumps there runs
    // NOPs.
    std::fill(image.begin() + 0x4000, image.end(), 0x00);
    std::copy(code.begin(), code.end(), image.begin() + 0x100);
    EXPECT_TRUE(LoadCartridgeBytes(image.data(), image.size()));
}

void RunPasses(int count) {
    for (int i = 0; i < count; ++i) EmulationPass();
}

std::string RunTestRom(const std::string& name, long maxPasses) {
    PrepareMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    RequestCartridgeLoad(TestRomPath(name).c_str());
    std::string text;
    for (long i = 0; i < maxPasses; ++i) {
        EmulationPass();
        if (Recorded.SerialBytes.size() != text.size()) {
            text.assign(Recorded.SerialBytes.begin(), Recorded.SerialBytes.end());
            // Only checked when new bytes came; the text is compared on its last five characters.
            if (text.size() >= 5 && text.compare(text.size() - 5, 5, "DONE\n") == 0) break;
        }
    }
    return text;
}

namespace {
// The last six bytes sent, when they are a whole report.
bool EndsWithReport(const std::vector<uint8_t>& sent) {
    if (sent.size() < REPORT_PASS.size()) return false;
    std::vector<uint8_t> last(sent.end() - long(REPORT_PASS.size()), sent.end());
    return last == REPORT_PASS || last == REPORT_FAIL;
}
}  // namespace

std::vector<uint8_t> RunReportRom(const std::string& name, uint8_t model, long maxPasses, unsigned heldKeys) {
    PrepareMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    SetMachineModel(model);
    StartMachine();
    // Each key is set from its bit, so keys outside heldKeys are released; they are set before the
    // load so the cartridge sees them from its first pass.
    for (int key = 0; key < JOYPAD_BUTTONS; ++key) SetJoypadKey(key, (heldKeys >> key) & 1);
    RequestCartridgeLoad(TestRomPath(name).c_str());
    std::vector<uint8_t> sent;
    bool reported = false;
    for (long i = 0; i < maxPasses && !reported; ++i) {
        EmulationPass();
        // No new byte this pass: nothing to copy or check.
        if (Recorded.SerialBytes.size() == sent.size()) continue;
        sent.assign(Recorded.SerialBytes.begin(), Recorded.SerialBytes.end());
        reported = EndsWithReport(sent);
    }
    SetMachineModel(MODEL_ZOLVO);
    // Keeps only the report, e.g. eight bytes sent ending in a pass give the last six; an
    // unfinished run returns everything sent.
    if (reported) sent.erase(sent.begin(), sent.end() - long(REPORT_PASS.size()));
    return sent;
}

}  // namespace core_tests
