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
            if (text.size() >= 5 && text.compare(text.size() - 5, 5, "DONE\n") == 0) break;
        }
    }
    return text;
}

std::vector<uint8_t> RunReportRom(const std::string& name, uint8_t model, long maxPasses) {
    PrepareMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    SetMachineModel(model);
    StartMachine();
    RequestCartridgeLoad(TestRomPath(name).c_str());
    for (long i = 0; i < maxPasses && Recorded.SerialBytes.size() < REPORT_PASS.size(); ++i) EmulationPass();
    SetMachineModel(MODEL_ZOLVO);
    return std::vector<uint8_t>(Recorded.SerialBytes.begin(), Recorded.SerialBytes.end());
}

}  // namespace core_tests
