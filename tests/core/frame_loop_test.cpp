// The front door's frame loop runs the passes of a halted machine as one step,
// and between the passes where a counter acts it only sums the cycles for
// them. Whatever it runs, the machine must end each frame exactly as the same
// number of single passes leaves it: every field a saved state carries, byte
// for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/emulation_loop.h"
#include "door/machine_door.h"
#include "core/machine_state.h"
#include "cpu/opcode.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace {

constexpr int FRAMES = 40;
constexpr int KEY_DOWN_FRAME = 15;  // right held from here to KEY_UP_FRAME
constexpr int KEY_UP_FRAME = 25;

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Start(const std::vector<uint8_t>& image, uint8_t model) {
    FreshMachine();
    if (Machine.OpcodeTable[0] == nullptr) BuildOpcodeTable();
    SetMachineModel(model);
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    ASSERT_TRUE(LoadCartridgeBytes(image.data(), image.size()));
}

void PressKeysAtFrame(int frame) {
    if (frame == KEY_DOWN_FRAME) Machine.JoypadKeys[KEY_RIGHT].store(0);
    if (frame == KEY_UP_FRAME) Machine.JoypadKeys[KEY_RIGHT].store(1);
}

// The fields a saved state carries: everything before the opcode table.
std::vector<uint8_t> SavedFields() {
    const auto* first = reinterpret_cast<const uint8_t*>(&Machine);
    const auto* end = reinterpret_cast<const uint8_t*>(&Machine.OpcodeTable);
    return {first, end};
}

// Index of the first differing byte, or -1.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

// Runs `image` for `frames` frames through the frame loop, then again pass by
// pass for the same pass counts, and expects every saved field alike at the
// end of each frame.
void ExpectSameEndByFramesAndByPasses(const std::vector<uint8_t>& image, int frames, uint8_t model) {
    Start(image, model);
    std::vector<uint64_t> passesPerFrame;
    std::vector<std::vector<uint8_t>> byFrames;
    for (int frame = 0; frame < frames; ++frame) {
        PressKeysAtFrame(frame);
        passesPerFrame.push_back(RunUntilNextFrame().Passes);
        byFrames.push_back(SavedFields());
    }

    Start(image, model);
    for (int frame = 0; frame < frames; ++frame) {
        PressKeysAtFrame(frame);
        for (uint64_t i = 0; i < passesPerFrame[size_t(frame)]; ++i) ASSERT_EQ(EmulationPass(), PASS_EXECUTED);
        ASSERT_EQ(FirstDifference(byFrames[size_t(frame)], SavedFields()), -1) << "frame " << frame;
    }
}

}  // namespace

TEST(FrameLoop, EndsWhereSinglePassesEnd) {
    const std::string roms = ZOLVO_ROM_DIR;
    const std::string demo = std::string(ZOLVO_BINARY_DIR) + "/demo";
    // The demo halts for most of each frame, in both machine kinds; the timing
    // cartridges halt with the timer, the serial port, double speed and the
    // LCD switched off and on; the others write the registers of the picture
    // (in the middle of lines too: VRAM, scroll and palettes while a line is
    // drawn), the sound unit and a cartridge clock, and run without halting.
    const std::string cartridges[] = {
        demo + "/zolvo-demo.gbc",      demo + "/zolvo-demo-mono.gb",  roms + "/timing_interrupts.gb",
        roms + "/timing_timer.gb",     roms + "/timing_speed.gb",     roms + "/timing_lcd.gb",
        roms + "/timing_lcd_off.gb",   roms + "/timing_dma.gb",       roms + "/timing_trace.gb",
        roms + "/video_window.gb",     roms + "/video_scroll.gb",     roms + "/video_colour.gb",
        roms + "/video_objects.gb",    roms + "/video_tiles.gb",      roms + "/state_corners.gb",
        roms + "/sound_script.gb",     roms + "/sound_all_channels.gb", roms + "/rtc_clock.gb",
        roms + "/lcd_off_forever.gb",  roms + "/battery_boots.gb",      roms + "/midline_writes.gb",
        roms + "/midline_writes_colour.gb",
    };
    // Both machine models: the console model's frame loop runs the passes of
    // a halted, stopped or locked processor as one step, and counts its
    // units' cycles between their events.
    for (uint8_t model : {MODEL_ZOLVO, MODEL_CONSOLE})
        for (const std::string& path : cartridges) {
            SCOPED_TRACE(path + " in the " + MachineModelName(model) + " model");
            std::vector<uint8_t> image = ReadFile(path);
            ASSERT_FALSE(image.empty());
            ExpectSameEndByFramesAndByPasses(image, FRAMES, model);
        }
}

// A cartridge clock keeps counting through halted passes, and its seconds tick
// where single passes tick them: the demo (which halts most of each frame) on
// a cartridge with a clock, run past two of its seconds.
TEST(FrameLoop, ACartridgeClockTicksWhereSinglePassesTickIt) {
    std::vector<uint8_t> image = ReadFile(std::string(ZOLVO_BINARY_DIR) + "/demo/zolvo-demo.gbc");
    ASSERT_GT(image.size(), 0x150u);
    image[0x147] = 0x10;  // MBC3 with timer, RAM and battery
    for (uint8_t model : {MODEL_ZOLVO, MODEL_CONSOLE}) {
        SCOPED_TRACE(MachineModelName(model));
        ExpectSameEndByFramesAndByPasses(image, 130, model);
        EXPECT_EQ(Machine.Rtc.Present, 1);
        EXPECT_EQ(Machine.Rtc.Running[0], 2);  // 130 frames of 70224-odd cycles: two seconds
    }
}
