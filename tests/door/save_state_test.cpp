// Machine states: a state continues the machine exactly, in both machine
// models, in the packed files of today and the unpacked ones of version 1; a
// bad state, or one of the other model, is refused with the running machine
// untouched.
#include <gtest/gtest.h>

#include <zstd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "files/crc32.h"
#include "core/emulation_loop.h"
#include "door/machine_door.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "door/battery_save.h"
#include "memory/address_space.h"
#include "support/state_files.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t GetU32(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The same state as a version 1 file, laid out by hand.
Bytes AsVersion1(const Bytes& state) { return MakeStateFile(1, state, StateFileBody(state)); }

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
        SetMachineModel(MODEL_ZOLVO);
    }
};

// The tests that hold in either machine model, run in each.
class SaveStateInModel : public SaveState, public ::testing::WithParamInterface<uint8_t> {};

std::string ModelTestName(const ::testing::TestParamInfo<uint8_t>& info) { return MachineModelName(info.param); }

INSTANTIATE_TEST_SUITE_P(BothModels, SaveStateInModel, ::testing::Values(MODEL_ZOLVO, MODEL_CONSOLE), ModelTestName);

void StartCartridge(const std::string& rom, uint8_t model = MODEL_ZOLVO) {
    FreshMachine();
    SetMachineModel(model);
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
    // The same in the console model, where it differs: there HALT may hold
    // up the HBlank VRAM transfer, so the moment is picked without it, and
    // its LCD counts the dots of the line rather than tile columns.
    std::function<bool()> ConsoleSaveWhen = nullptr;
};

// Run on from a state in the same machine, and from the same state loaded
// into a fresh start, as saved and (a Zolvo-model state) as a version 1 file:
// the trace, the serial bytes, every frame and the whole machine afterwards
// are the same.
TEST_P(SaveStateInModel, AStateContinuesExactly) {
    const uint8_t model = GetParam();
    const ContinueCase cases[] = {
        {"timing cartridge", "timing_timer", 2, [] { return true; }},
        {"picture cartridge mid-frame", "video_colour", 3, [] { return Machine.MemoryImage[REG_LY] == 70; }},
        {"picture cartridge mid-line", "video_window", 3,
         [] { return Machine.ModeType == 3 && Machine.TileColumn > 5; },
         [] { return Machine.ModeType == 3 && Machine.LineDot > 80 + 48; }},
        {"LCD off", "state_corners", 3, [] { return !(Machine.MemoryImage[REG_LCDC] & 0x80); }},
        {"double speed, halted, mid-HDMA", "state_corners", 5,
         [] {
             return Machine.SpeedFactor == 2 && Machine.HaltState == 1 && Machine.HdmaActive &&
                    Machine.HdmaBlocksLeft < 10;
         },
         [] { return Machine.SpeedFactor == 2 && Machine.HdmaActive; }},
    };
    for (const ContinueCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string rom = TestRomPath(c.Rom);
        StartCartridge(rom, model);
        const std::function<bool()>& saveWhen =
            model == MODEL_CONSOLE && c.ConsoleSaveWhen ? c.ConsoleSaveWhen : c.SaveWhen;
        for (int i = 0; i < c.FramesBefore; ++i) RunUntilNextFrame();
        for (int pass = 0; pass < 200000 && !saveWhen(); ++pass) RunPasses(1);
        ASSERT_TRUE(saveWhen());
        Bytes state = SaveStateBytes();

        Observed first = Watch(6);
        Bytes serialFirst = Recorded.SerialBytes;
        Bytes endFirst = SaveStateBytes();

        std::vector<Bytes> files = {state};
        if (model == MODEL_ZOLVO) files.push_back(AsVersion1(state));  // version 1 states are Zolvo-model states
        for (const Bytes& file : files) {
            SCOPED_TRACE(file == state ? "as saved" : "version 1");
            StartCartridge(rom, model);
            std::string why;
            ASSERT_TRUE(LoadStateBytes(file.data(), file.size(), &why)) << why;
            Observed second = Watch(6);
            EXPECT_EQ(second.Trace, first.Trace);
            EXPECT_EQ(second.Frames, first.Frames);
            EXPECT_EQ(Recorded.SerialBytes, serialFirst);
            EXPECT_TRUE(SaveStateBytes() == endFirst) << "the machines differ after the same frames";
        }
    }
}

// A saved file is version 2 in the Zolvo model and version 3 in the console
// model (door/save_state.h): the header readable as it is, version 3's model
// after the packed size, the body packed as one frame that unpacks to the
// machine's body; the same machine gives the same bytes; in the Zolvo model,
// a version 1 file of the same body loads to the same machine.
TEST_P(SaveStateInModel, TheFileIsPackedAndAVersion1FileStillLoads) {
    const uint8_t model = GetParam();
    const size_t header = model == MODEL_ZOLVO ? 72 : 76;
    std::string rom = std::string(ZOLVO_BINARY_DIR) + "/demo/zolvo-demo.gbc";
    StartCartridge(rom, model);
    for (int i = 0; i < 120; ++i) RunUntilNextFrame();
    Bytes state = SaveStateBytes();
    ASSERT_GE(state.size(), header + 4u);
    EXPECT_EQ(std::memcmp(state.data(), "ZOLVOSS\0", 8), 0);
    EXPECT_EQ(GetU32(state, 8), model == MODEL_ZOLVO ? 2u : 3u);
    if (model == MODEL_CONSOLE) {
        EXPECT_EQ(GetU32(state, 72), 1u);
    }
    std::ifstream in(rom, std::ios::binary);
    Bytes image{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(GetU32(state, 12), Crc32(image.data(), image.size()));
    EXPECT_EQ(std::memcmp(&state[16], Machine.CartTitle, 16), 0);
    EXPECT_EQ(GetU32(state, 20 + 12), uint32_t(Machine.BytesPerPixel));
    EXPECT_EQ(GetU32(state, 20 + 16), uint32_t(Machine.FramePitch));
    EXPECT_EQ(header + GetU32(state, 68) + 4u, state.size());
    EXPECT_EQ(GetU32(state, state.size() - 4), Crc32(state.data(), state.size() - 4));
    Bytes body = StateFileBody(state);
    Bytes running;
    SaveStateBody(running);
    EXPECT_EQ(GetU32(state, 64), running.size());
    EXPECT_TRUE(body == running) << "the packed body is not the machine's";
    // The demo's state is some 570 KB unpacked, most of it zeros.
    EXPECT_LE(state.size(), 16u * 1024u);
    EXPECT_TRUE(SaveStateBytes() == state) << "the same machine gave other bytes";
    if (model != MODEL_ZOLVO) return;

    Bytes old = AsVersion1(state);
    ASSERT_EQ(old.size(), 68u + running.size() + 4u);
    std::string path = WriteTempFile("old.ss1", old);
    RunUntilNextFrame();
    std::string why;
    ASSERT_TRUE(LoadStateFile(path.c_str(), &why)) << why;
    EXPECT_TRUE(SaveStateBytes() == state) << "the version 1 file gave another machine";
}

// A state of `version` whose body is that of `good` with field `offset`
// set to `value`, little-endian over `width` bytes.
Bytes Crafted(uint32_t version, const Bytes& good, size_t offset, uint32_t value, size_t width) {
    Bytes body = StateFileBody(good);
    for (size_t i = 0; i < width; ++i) body[offset + i] = uint8_t(value >> (8 * i));
    return MakeStateFile(version, good, body);
}

Bytes Changed(Bytes file, size_t at, uint8_t value) {
    file[at] = value;
    FixStateCrc(file);
    return file;
}

struct RefusalCase {
    const char* Name;
    // From a good state of timing_timer (as saved) and the version to write.
    std::function<Bytes(const Bytes& good, uint32_t version)> Make;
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

// Where a packed body's frame header holds the size it unpacks to, for a
// frame that records it in 4 bytes (as a body of a few hundred KB does).
size_t FrameContentSizeAt(const Bytes& frame) {
    uint8_t descriptor = frame[4];
    EXPECT_EQ(descriptor >> 6, 2) << "not a 4-byte content size";
    bool singleSegment = (descriptor >> 5) & 1;
    const size_t dictionaryIdBytes[] = {0, 1, 2, 4};
    return 5 + (singleSegment ? 0 : 1) + dictionaryIdBytes[descriptor & 3];
}

// A version 2 file of `good`'s header around `packed`, which is taken as it is.
Bytes WithPackedBody(const Bytes& good, const Bytes& packed) {
    Bytes file(good.begin(), good.begin() + 68);
    for (int i = 0; i < 4; ++i) file.push_back(uint8_t(packed.size() >> (8 * i)));
    file.insert(file.end(), packed.begin(), packed.end());
    file.resize(file.size() + 4);
    FixStateCrc(file);
    return file;
}

Bytes Packed(const Bytes& body) {
    Bytes packed(ZSTD_compressBound(body.size()));
    packed.resize(ZSTD_compress(packed.data(), packed.size(), body.data(), body.size(), 1));
    return packed;
}

TEST_F(SaveState, BadStatesAreRefusedAndTheMachineIsUntouched) {
    StartCartridge(TestRomPath("timing_timer"));
    RunUntilNextFrame();
    Bytes good = SaveStateBytes();
    Bytes goodBody = StateFileBody(good);
    ASSERT_FALSE(goodBody.empty());
    const size_t bodySize = goodBody.size();
    auto header = [](uint32_t version) { return version == 1 ? STATE_V1_HEADER_SIZE : STATE_HEADER_SIZE; };
    auto file = [](const Bytes& good, uint32_t version) { return version == 1 ? AsVersion1(good) : good; };
    const RefusalCase cases[] = {
        {"another cartridge", [&](const Bytes& g, uint32_t v) { return Changed(file(g, v), 12, g[12] ^ 1); },
         "another cartridge"},
        {"another display format", [&](const Bytes& g, uint32_t v) { return Changed(file(g, v), 36, g[36] ^ 1); },
         "display format"},
        {"a later version", [&](const Bytes& g, uint32_t v) { return Changed(file(g, v), 8, 4); }, "format version 4"},
        {"version 0", [&](const Bytes& g, uint32_t v) { return Changed(file(g, v), 8, 0); }, "format version 0"},
        {"not a state", [&](const Bytes& g, uint32_t v) { return Changed(file(g, v), 0, 'X'); }, "not a machine state"},
        {"bad checksum",
         [&](const Bytes& g, uint32_t v) { Bytes b = file(g, v); b[header(v) + 10] ^= 0x40; return b; }, "checksum"},
        {"truncated", [&](const Bytes& g, uint32_t v) { Bytes b = file(g, v); return Bytes(b.begin(), b.end() - 9); },
         "truncated"},
        {"header only", [&](const Bytes& g, uint32_t v) { Bytes b = file(g, v); return Bytes(b.begin(), b.begin() + 20); },
         "truncated"},
        {"oversized", [&](const Bytes& g, uint32_t v) { Bytes b = file(g, v); b.push_back(0); return b; }, "too long"},
        {"a body one byte longer",
         [&](const Bytes& g, uint32_t v) { Bytes body = goodBody; body.push_back(0); return MakeStateFile(v, g, body); },
         "layout does not match"},
        {"speed factor 3", [&](const Bytes& g, uint32_t v) { return Crafted(v, g, SPEED_FACTOR_AT, 3, 1); }, "the speed"},
        {"LCD step past the table", [&](const Bytes& g, uint32_t v) { return Crafted(v, g, MODE_INDEX_AT, 5000, 4); },
         "LCD step"},
        {"ROM bank past the image",
         [&](const Bytes& g, uint32_t v) { return Crafted(v, g, ROM_BANK_OFFSET_AT, 0x40000, 4); }, "ROM bank"},
        {"RAM bank 16", [&](const Bytes& g, uint32_t v) { return Crafted(v, g, RAM_BANK_AT, 16, 4); }, "RAM bank"},
    };
    // Damage only a packed file can have; each has the right checksum and
    // the right body size in its header.
    const RefusalCase packedCases[] = {
        {"a frame cut short",
         [&](const Bytes& g, uint32_t) { Bytes p = Packed(goodBody); p.pop_back(); return WithPackedBody(g, p); },
         "not one frame"},
        {"a second frame after the first",
         [&](const Bytes& g, uint32_t) {
             Bytes p = Packed(goodBody);
             Bytes more = Packed(Bytes(10, 0));
             p.insert(p.end(), more.begin(), more.end());
             return WithPackedBody(g, p);
         },
         "not one frame"},
        {"a frame that says it unpacks to 64 MB",
         [&](const Bytes& g, uint32_t) { return WithPackedBody(g, Packed(Bytes(64u << 20, 0))); }, "not one frame"},
        {"a frame that says the body's size but holds more",
         [&](const Bytes& g, uint32_t) {
             Bytes more = goodBody;
             more.resize(bodySize + 100000, 0x55);
             Bytes p = Packed(more);
             size_t at = FrameContentSizeAt(p);
             for (int i = 0; i < 4; ++i) p[at + i] = uint8_t(bodySize >> (8 * i));
             return WithPackedBody(g, p);
         },
         "does not unpack"},
        {"a frame that holds less",
         [&](const Bytes& g, uint32_t) {
             Bytes p = Packed(Bytes(goodBody.begin(), goodBody.end() - 1));
             size_t at = FrameContentSizeAt(p);
             for (int i = 0; i < 4; ++i) p[at + i] = uint8_t(bodySize >> (8 * i));
             return WithPackedBody(g, p);
         },
         "does not unpack"},
    };
    auto refuse = [&](const RefusalCase& c, uint32_t version) {
        SCOPED_TRACE(std::string(c.Name) + ", version " + std::to_string(version));
        Bytes bad = c.Make(good, version);
        Bytes before = SaveStateBytes();
        std::string why;
        EXPECT_FALSE(LoadStateBytes(bad.data(), bad.size(), &why));
        EXPECT_NE(why.find(c.Reason), std::string::npos) << why;
        EXPECT_TRUE(SaveStateBytes() == before) << "the running machine changed";
    };
    for (uint32_t version : {1u, 2u})
        for (const RefusalCase& c : cases) refuse(c, version);
    for (const RefusalCase& c : packedCases) refuse(c, 2);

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
TEST_P(SaveStateInModel, AFileRoundTripAndTheSlotNames) {
    StartCartridge(TestRomPath("timing_timer"), GetParam());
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

// A state loads only into the model it was saved in: the other model's is
// refused with a message naming both, and the running machine is untouched.
// Versions 1 and 2 are the Zolvo model's; version 3 says its model.
TEST_F(SaveState, AStateOfTheOtherModelIsRefusedNamingBoth) {
    const std::string rom = TestRomPath("timing_timer");
    Bytes saved[MODEL_COUNT];
    for (uint8_t model : {MODEL_ZOLVO, MODEL_CONSOLE}) {
        StartCartridge(rom, model);
        RunUntilNextFrame();
        saved[model] = SaveStateBytes();
    }
    const Bytes& zolvo = saved[MODEL_ZOLVO];
    const Bytes& console = saved[MODEL_CONSOLE];
    Bytes zolvoAsVersion3 = MakeStateFile(3, zolvo, StateFileBody(zolvo));  // says it is the Zolvo model's
    Bytes unknownModel = console;
    unknownModel[72] = 7;
    FixStateCrc(unknownModel);
    struct Case {
        const char* Name;
        uint8_t Running;
        Bytes File;
        bool Loads;
        const char* Says;
    };
    const char* zolvoInConsole = "The state was saved in the Zolvo model; the machine runs the console model.";
    const Case cases[] = {
        {"a console state in the Zolvo model", MODEL_ZOLVO, console, false,
         "The state was saved in the console model; the machine runs the Zolvo model."},
        {"a version 2 state in the console model", MODEL_CONSOLE, zolvo, false, zolvoInConsole},
        {"a version 1 state in the console model", MODEL_CONSOLE, AsVersion1(zolvo), false, zolvoInConsole},
        {"a version 3 state of the Zolvo model in the console model", MODEL_CONSOLE, zolvoAsVersion3, false,
         zolvoInConsole},
        {"a version 3 state of the Zolvo model in the Zolvo model", MODEL_ZOLVO, zolvoAsVersion3, true, ""},
        {"a state of model 7", MODEL_CONSOLE, unknownModel, false, "machine model 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StartCartridge(rom, c.Running);
        RunUntilNextFrame();
        RunUntilNextFrame();
        Bytes before = SaveStateBytes();
        std::string why;
        EXPECT_EQ(LoadStateBytes(c.File.data(), c.File.size(), &why), c.Loads) << why;
        if (c.Loads) {
            EXPECT_TRUE(SaveStateBytes() == zolvo);
            continue;
        }
        EXPECT_NE(why.find(c.Says), std::string::npos) << why;
        EXPECT_TRUE(SaveStateBytes() == before) << "the running machine changed";
    }
}

}  // namespace

// The console model's own bank controller fields travel in its states (the
// last walker, which walks nothing in the Zolvo model).
TEST_F(SaveState, TheConsoleModelKeepsItsBankControllerFields) {
    FreshMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    SetMachineModel(MODEL_CONSOLE);
    StartMachine();
    std::string why;
    ASSERT_TRUE(LoadCartridgeFile(TestRomPath("console_mbc1").c_str(), &why)) << why;
    WriteByte(0x0000, 0x0A);  // RAM enabled
    WriteByte(0x4000, 0x01);  // the 2-bit register 1,
    WriteByte(0x6000, 0x01);  // mode 1: bank 0x20 at 0x0000
    Bytes console = SaveStateBytes();
    WriteByte(0x6000, 0x00);
    WriteByte(0x0000, 0x00);
    ASSERT_TRUE(LoadStateBytes(console.data(), console.size(), &why)) << why;
    EXPECT_EQ(Machine.RomBank0Offset, 0x20 * 0x4000);
    EXPECT_EQ(Machine.CartRamEnabled, 1);
    EXPECT_EQ(ReadByte(0x3FF0), 0x20);  // the cartridge's marker of bank 0x20
    SetMachineModel(MODEL_ZOLVO);
}
