// Machine states: a state continues the machine exactly, and a bad state is
// refused with the running machine untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "core/crc32.h"
#include "core/emulation_loop.h"
#include "core/machine_door.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "memory/battery_save.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint64_t Fnv(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

// What a run shows from the outside: one trace value per instruction, the
// serial bytes and every presented frame.
struct Observed {
    uint64_t Trace = 0xCBF29CE484222325ull;
    std::vector<uint64_t> Frames;
};
Observed Seen;

void TraceInstruction() {
    const RegisterFile& r = Machine.Registers;
    uint8_t line[] = {r.A, r.B, r.C, r.D, r.E, r.H, r.L, Machine.Flags, uint8_t(r.PC), uint8_t(r.PC >> 8),
                      uint8_t(r.SP), uint8_t(r.SP >> 8)};
    Seen.Trace = Fnv(Seen.Trace, line, sizeof line);
}

void HashFrame(void*) {
    Seen.Frames.push_back(Fnv(0xCBF29CE484222325ull, Machine.FrameBuffer, size_t(Machine.FramePitch) * 144));
}

class SaveState : public ::testing::Test {
protected:
    void SetUp() override { BatterySavesEnabled = false; }  // the test cartridges stay as they are
    void TearDown() override {
        BatterySavesEnabled = true;
        TraceHook = nullptr;
    }
};

void StartCartridge(const std::string& rom) {
    FreshMachine();
    Platform.PresentFrame = HashFrame;
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
    std::string why;
    ASSERT_TRUE(LoadCartridgeFile(rom.c_str(), &why)) << why;
}

// Runs `frames` frames, watching; returns what was seen.
Observed Watch(int frames) {
    Seen = Observed{};
    Recorded.SerialBytes.clear();
    TraceHook = TraceInstruction;
    for (int i = 0; i < frames; ++i) RunUntilNextFrame();
    TraceHook = nullptr;
    return Seen;
}

struct ContinueCase {
    const char* Name;
    const char* Rom;
    int FramesBefore;
    std::function<bool()> SaveWhen;  // after those frames, run on until this holds
};

// Run on from a state in the same machine, and from the same state loaded
// into a fresh start: the trace, the serial bytes, every frame and the whole
// machine afterwards are the same.
TEST_F(SaveState, AStateContinuesExactly) {
    const ContinueCase cases[] = {
        {"timing cartridge", "timing_timer", 2, [] { return true; }},
        {"picture cartridge mid-frame", "video_colour", 3, [] { return Machine.MemoryImage[REG_LY] == 70; }},
        {"picture cartridge mid-line", "video_window", 3,
         [] { return Machine.ModeType == 3 && Machine.TileColumn > 5; }},
        {"LCD off", "state_corners", 3, [] { return !(Machine.MemoryImage[REG_LCDC] & 0x80); }},
        {"double speed, halted, mid-HDMA", "state_corners", 5,
         [] {
             return Machine.SpeedFactor == 2 && Machine.HaltState == 1 && Machine.HdmaActive &&
                    Machine.HdmaBlocksLeft < 10;
         }},
    };
    for (const ContinueCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string rom = TestRomPath(c.Rom);
        StartCartridge(rom);
        for (int i = 0; i < c.FramesBefore; ++i) RunUntilNextFrame();
        for (int pass = 0; pass < 200000 && !c.SaveWhen(); ++pass) RunPasses(1);
        ASSERT_TRUE(c.SaveWhen());
        Bytes state = SaveStateBytes();

        Observed first = Watch(6);
        Bytes serialFirst = Recorded.SerialBytes;
        Bytes endFirst = SaveStateBytes();

        StartCartridge(rom);
        std::string why;
        ASSERT_TRUE(LoadStateBytes(state.data(), state.size(), &why)) << why;
        Observed second = Watch(6);
        EXPECT_EQ(second.Trace, first.Trace);
        EXPECT_EQ(second.Frames, first.Frames);
        EXPECT_EQ(Recorded.SerialBytes, serialFirst);
        EXPECT_TRUE(SaveStateBytes() == endFirst) << "the machines differ after the same frames";
    }
}

// A state with a correct checksum whose field `offset` (from the body's
// start) is set to `value`, little-endian over `width` bytes.
Bytes Crafted(Bytes state, size_t offset, uint32_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) state[STATE_HEADER_SIZE + offset + i] = uint8_t(value >> (8 * i));
    uint32_t crc = Crc32(state.data(), state.size() - 4);
    for (size_t i = 0; i < 4; ++i) state[state.size() - 4 + i] = uint8_t(crc >> (8 * i));
    return state;
}

struct RefusalCase {
    const char* Name;
    std::function<Bytes(const Bytes&)> Make;  // from a good state of timing_timer
    const char* Reason;
};

// Body offsets: registers 7 + PC 2 + SP 2 + flags 1 = 12; the loop's fields
// (CurrentOpcode 2, StepCycles 1, SpeedFactor 1, ...) follow.
constexpr size_t SPEED_FACTOR_AT = 12 + 3;
constexpr size_t LOOP_SIZE = 2 + 1 + 1 + 1 + 4 + 4 + 1 + 1 + 4 + 4 + 4 + 1 + 4;
constexpr size_t MODE_INDEX_AT = 12 + LOOP_SIZE;
constexpr size_t LCD_SIZE = 4 + 4 + 4 + 2 + 2 + 4 + 4 + 4;
constexpr size_t ROM_BANK_OFFSET_AT = 12 + LOOP_SIZE + LCD_SIZE + 65536 + 1;
constexpr size_t RAM_BANK_AT = ROM_BANK_OFFSET_AT + 12;

TEST_F(SaveState, BadStatesAreRefusedAndTheMachineIsUntouched) {
    StartCartridge(TestRomPath("timing_timer"));
    RunUntilNextFrame();
    Bytes good = SaveStateBytes();
    const RefusalCase cases[] = {
        {"another cartridge", [](const Bytes& s) { Bytes b = s; b[12] ^= 1; return Crafted(b, 0, b[STATE_HEADER_SIZE], 1); },
         "another cartridge"},
        {"another version", [](const Bytes& s) { Bytes b = s; b[8] = 2; return b; }, "format version 2"},
        {"not a state", [](const Bytes& s) { Bytes b = s; b[0] = 'X'; return b; }, "not a machine state"},
        {"bad checksum", [](const Bytes& s) { Bytes b = s; b[STATE_HEADER_SIZE + 100] ^= 0x40; return b; },
         "checksum"},
        {"truncated", [](const Bytes& s) { return Bytes(s.begin(), s.end() - 9); }, "truncated"},
        {"header only", [](const Bytes& s) { return Bytes(s.begin(), s.begin() + 20); }, "truncated"},
        {"oversized", [](const Bytes& s) { Bytes b = s; b.push_back(0); return b; }, "too long"},
        {"speed factor 3", [](const Bytes& s) { return Crafted(s, SPEED_FACTOR_AT, 3, 1); }, "the speed"},
        {"LCD step past the table", [](const Bytes& s) { return Crafted(s, MODE_INDEX_AT, 5000, 4); }, "LCD step"},
        {"ROM bank past the image", [](const Bytes& s) { return Crafted(s, ROM_BANK_OFFSET_AT, 0x40000, 4); },
         "ROM bank"},
        {"RAM bank 16", [](const Bytes& s) { return Crafted(s, RAM_BANK_AT, 16, 4); }, "RAM bank"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Bytes bad = c.Make(good);
        Bytes before = SaveStateBytes();
        std::string why;
        EXPECT_FALSE(LoadStateBytes(bad.data(), bad.size(), &why));
        EXPECT_NE(why.find(c.Reason), std::string::npos) << why;
        EXPECT_TRUE(SaveStateBytes() == before) << "the running machine changed";
    }

    std::string why;
    std::string missing = TempDir() + "/missing.ss1";
    EXPECT_FALSE(LoadStateFile(missing.c_str(), &why));
    EXPECT_NE(why.find("No such file"), std::string::npos) << why;
    // A folder that cannot take the file: the write fails, the old file stays.
    std::string folder = TempDir() + "/taken";
    std::filesystem::create_directories(folder + "/x.ss1.tmp");
    std::string kept = WriteTempFile("taken/x.ss1", {1, 2, 3});
    EXPECT_FALSE(SaveStateFile(kept.c_str(), &why));
    EXPECT_NE(why.find("unchanged"), std::string::npos) << why;
    std::ifstream in(kept, std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), {}), (Bytes{1, 2, 3}));
}

// Through files, and with the battery save following the state's RAM.
TEST_F(SaveState, AFileRoundTripAndTheSlotNames) {
    StartCartridge(TestRomPath("timing_timer"));
    RunUntilNextFrame();
    std::string path = TempDir() + "/game.ss2";
    std::string why;
    ASSERT_TRUE(SaveStateFile(path.c_str(), &why)) << why;
    Bytes saved = SaveStateBytes();
    RunUntilNextFrame();
    Machine.CartRamDirty = 0;
    ASSERT_TRUE(LoadStateFile(path.c_str(), &why)) << why;
    EXPECT_TRUE(SaveStateBytes() == saved);
    EXPECT_EQ(Machine.CartRamDirty, 1);
    EXPECT_EQ(StateSlotPath("/games/tetris.gb", 1), "/games/tetris.ss1");
    EXPECT_EQ(StateSlotPath("/games.d/tetris", 4), "/games.d/tetris.ss4");
}

}  // namespace
