// Battery saves: where the file goes, which cartridges have one, reading it
// back, noticing changes, and never losing the previous save.
#include "door/battery_save.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "core/emulation_loop.h"
#include "door/machine_door.h"
#include "core/machine_state.h"
#include "core/platform.h"
#include "files/cartridge_stem.h"
#include "memory/address_space.h"
#include "memory/cartridge.h"
#include "memory/real_time_clock.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> SaveReports;
int64_t FakeNowMs = 0;
int ClockReads = 0;
int64_t FakeHostSeconds = 0;

void RecordSaveProblem(const char* message) { SaveReports.emplace_back(message); }
int64_t FakeClock() {
    ++ClockReads;
    return FakeNowMs;
}
int64_t FakeHostTime() { return FakeHostSeconds; }

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(seed + i * 7 + i / 256);
    return bytes;
}

class BatterySave : public ::testing::Test {
protected:
    void SetUp() override {
        SaveReports.clear();
        FakeNowMs = 0;
        BatterySaveClock = FakeClock;
        FakeHostSeconds = 1'700'000'000;
        BatterySaveHostTime = FakeHostTime;
        RomPath = TempDir() + "/game.gb";
        SavePath = TempDir() + "/game.sav";
    }
    void TearDown() override {
        BatterySaveStopBeforeRename = false;
        BatterySavesEnabled = true;
        FreshMachine();
        StartBatterySave("");  // lets go of the test's cartridge without writing
        BatterySaveClock = DefaultClock;
        BatterySaveHostTime = DefaultHostTime;
    }

    // One start of the program with the cartridge: load, then take on its save.
    void Boot(uint8_t typeCode, uint8_t ramSizeCode, const std::string& romPath, uint8_t model = MODEL_ZOLVO) {
        FreshMachine();
        SetMachineModel(model);
        Platform.ReportSaveProblem = RecordSaveProblem;
        std::vector<uint8_t> image = MakeRomImage(2, typeCode, 0x00, ramSizeCode, "SAVES");
        LoadCartridgeImage(image.data(), image.size());
        StartBatterySave(CartridgeStem(romPath));
    }
    void Boot(uint8_t typeCode, uint8_t ramSizeCode) { Boot(typeCode, ramSizeCode, RomPath); }

    static inline int64_t (*DefaultClock)() = BatterySaveClock;
    static inline int64_t (*DefaultHostTime)() = BatterySaveHostTime;
    std::string RomPath, SavePath;
};

TEST(BatterySavePath, ReplacesTheExtensionOfTheFileNameOnly) {
    struct Case {
        const char* Rom;
        const char* Save;
    };
    const Case cases[] = {
        {"/games/zelda.gb", "/games/zelda.sav"},
        {"/games/zelda.gbc", "/games/zelda.sav"},
        {"/games/zelda", "/games/zelda.sav"},
        {"/games.old/zelda", "/games.old/zelda.sav"},
        {"/games/zelda.v1.gb", "/games/zelda.v1.sav"},
        {"/games/.hidden", "/games/.hidden.sav"},
        {"zelda.gb", "zelda.sav"},
        {"./zelda", "./zelda.sav"},
    };
    for (const Case& c : cases) EXPECT_EQ(BatterySavePath(c.Rom), c.Save) << c.Rom;
}

TEST(BatterySaveTypes, OnlyTheBatteryTypeCodesHaveABattery) {
    const uint8_t battery[] = {0x03, 0x06, 0x09, 0x0F, 0x10, 0x13, 0x1B, 0x1E};
    for (int code = 0; code < 256; ++code) {
        bool expected = std::find(std::begin(battery), std::end(battery), code) != std::end(battery);
        EXPECT_EQ(CartridgeHasBattery(uint8_t(code)), expected) << "type code " << code;
    }
}

TEST(BatterySaveTypes, RamSizeAndPlaceFollowTheHeader) {
    struct Case {
        uint8_t Type, RamCode;
        size_t Size;
        bool InMemoryImage;  // MBC2 without RAM banks: 0xA000-0xA1FF of MemoryImage
    };
    const Case cases[] = {
        {0x03, 0x01, 2048, false},   {0x03, 0x02, 8192, false},   {0x03, 0x03, 32768, false},
        {0x1B, 0x04, 131072, false}, {0x1E, 0x03, 32768, false},  {0x10, 0x02, 8192, false},
        {0x13, 0x03, 32768, false},  {0x09, 0x02, 8192, false},   {0x06, 0x00, 512, true},
        {0x06, 0x02, 512, false},
        // A battery with no RAM has nothing to keep; RAM without a battery is not kept.
        {0x0F, 0x00, 0, false},      {0x03, 0x00, 0, false},      {0x13, 0x00, 0, false},
        {0x02, 0x02, 0, false},      {0x1A, 0x03, 0, false},      {0x05, 0x00, 0, false},
        {0x00, 0x00, 0, false},
    };
    for (const Case& c : cases) {
        FreshMachine();
        std::vector<uint8_t> image = MakeRomImage(2, c.Type, 0x00, c.RamCode);
        LoadCartridgeImage(image.data(), image.size());
        SCOPED_TRACE(testing::Message() << "type " << int(c.Type) << " RAM code " << int(c.RamCode));
        EXPECT_EQ(BatteryRamSize(), c.Size);
        if (c.Size != 0) {
            EXPECT_EQ(BatteryRamBytes(), c.InMemoryImage ? &Machine.MemoryImage[0xA000] : Machine.CartRam);
        }
    }
    FreshMachine();
    EXPECT_EQ(BatteryRamSize(), 0u) << "no cartridge loaded";
}

TEST_F(BatterySave, RamOfEveryBankSurvivesTheNextStart) {
    Boot(0x1B, 0x03);  // MBC5, 4 banks of 8 KB
    EXPECT_FALSE(fs::exists(SavePath)) << "nothing written before the game writes";
    WriteByte(0x4000, 0);
    WriteByte(0xA000, 0x11);
    WriteByte(0xBFFF, 0x22);
    WriteByte(0x4000, 3);
    WriteByte(0xA005, 0x33);
    FinishBatterySave();

    auto file = ReadWholeFile(SavePath);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 32768u);
    EXPECT_EQ((*file)[0], 0x11);
    EXPECT_EQ((*file)[0x1FFF], 0x22);
    EXPECT_EQ((*file)[3 * 8192 + 5], 0x33) << "banks in order, bank 0 first";
    EXPECT_FALSE(fs::exists(SavePath + ".tmp"));

    Boot(0x1B, 0x03);
    WriteByte(0x4000, 0);
    EXPECT_EQ(ReadByte(0xA000), 0x11);
    EXPECT_EQ(ReadByte(0xBFFF), 0x22);
    WriteByte(0x4000, 3);
    EXPECT_EQ(ReadByte(0xA005), 0x33);
    EXPECT_TRUE(SaveReports.empty());
}

TEST_F(BatterySave, SmallRamKeepsTwoKilobytes) {
    Boot(0x03, 0x01);
    WriteByte(0xA7FF, 0x5A);
    FinishBatterySave();
    auto file = ReadWholeFile(SavePath);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 2048u);
    EXPECT_EQ(file->back(), 0x5A);
}

TEST_F(BatterySave, NoFileWithoutBatteryRamOrWithoutChanges) {
    struct Case {
        uint8_t Type, RamCode;
        bool WriteRam;
    };
    const Case cases[] = {
        {0x1A, 0x02, true},   // RAM without battery
        {0x03, 0x00, true},   // battery without RAM (and without a clock)
        {0x03, 0x02, false},  // battery RAM the game never wrote
    };
    for (const Case& c : cases) {
        Boot(c.Type, c.RamCode);
        if (c.WriteRam) WriteByte(0xA000, 0x42);
        FakeNowMs += 5000;
        MaybeWriteBatterySave();
        FinishBatterySave();
        EXPECT_FALSE(fs::exists(SavePath)) << "type " << int(c.Type);
    }
    EXPECT_TRUE(SaveReports.empty());
}

TEST_F(BatterySave, SavesAreOffWhenDisabled) {
    WriteWholeFile(SavePath, Pattern(8192, 1));
    BatterySavesEnabled = false;
    Boot(0x03, 0x02);
    EXPECT_EQ(ReadByte(0xA000), 0x00) << "the save is not read";
    WriteByte(0xA000, 0x99);
    FinishBatterySave();
    EXPECT_EQ(ReadWholeFile(SavePath), Pattern(8192, 1));
}

TEST_F(BatterySave, SaveOfAnotherSizeLoadsWhatFitsAndIsKeptUntilTheGameWrites) {
    for (size_t fileSize : {size_t(100), size_t(9000)}) {
        SCOPED_TRACE(fileSize);
        const std::vector<uint8_t> old = Pattern(fileSize, 9);
        WriteWholeFile(SavePath, old);
        Boot(0x03, 0x02);

        ASSERT_EQ(SaveReports.size(), 1u);
        EXPECT_NE(SaveReports[0].find(SavePath), std::string::npos);
        EXPECT_NE(SaveReports[0].find(std::to_string(fileSize)), std::string::npos);
        size_t loaded = std::min<size_t>(fileSize, 8192);
        for (size_t i = 0; i < 8192; ++i)
            ASSERT_EQ(Machine.CartRam[i], i < loaded ? old[i] : 0) << "byte " << i;

        FakeNowMs += 5000;
        MaybeWriteBatterySave();
        FinishBatterySave();
        EXPECT_EQ(ReadWholeFile(SavePath), old) << "untouched until the game writes";

        Boot(0x03, 0x02);
        WriteByte(0xA010, uint8_t(~Machine.CartRam[0x10]));
        FinishBatterySave();
        auto file = ReadWholeFile(SavePath);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->size(), 8192u);
        EXPECT_EQ((*file)[0x10], uint8_t(~old[0x10]));
        SaveReports.clear();
    }
}

TEST_F(BatterySave, ChangesAreWrittenAtMostOnceASecond) {
    Boot(0x03, 0x02);
    FakeNowMs = 10000;
    // Nothing changed: no clock read at all.
    ClockReads = 0;
    for (int frame = 0; frame < 100; ++frame) MaybeWriteBatterySave();
    EXPECT_EQ(ClockReads, 0);
    EXPECT_FALSE(fs::exists(SavePath));

    WriteByte(0xA000, 0x01);
    MaybeWriteBatterySave();  // first change after a quiet spell: written at once
    EXPECT_EQ((*ReadWholeFile(SavePath))[0], 0x01);

    WriteByte(0xA000, 0x02);
    FakeNowMs += 500;
    MaybeWriteBatterySave();
    EXPECT_EQ((*ReadWholeFile(SavePath))[0], 0x01) << "half a second later: not yet";
    FakeNowMs += 500;
    MaybeWriteBatterySave();
    EXPECT_EQ((*ReadWholeFile(SavePath))[0], 0x02);
    EXPECT_EQ(Machine.CartRamDirty, 0);
}

TEST_F(BatterySave, Mbc2RamInTheMemoryImageIsComparedAtEachCheck) {
    Boot(0x06, 0x00);
    WriteByte(0xA1FF, 0x0C);
    WriteByte(0xA200, 0x0D);  // past the 512 bytes
    EXPECT_EQ(Machine.CartRamDirty, 0) << "the bus flags CartRam writes only";
    FakeNowMs += 999;
    MaybeWriteBatterySave();
    EXPECT_FALSE(fs::exists(SavePath));
    FakeNowMs += 1;
    MaybeWriteBatterySave();
    auto file = ReadWholeFile(SavePath);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 512u);
    EXPECT_EQ(file->back(), 0x0C);

    Boot(0x06, 0x00);
    EXPECT_EQ(ReadByte(0xA1FF), 0x0C);
    EXPECT_EQ(ReadByte(0xA200), 0x00);
}

// In the console model MBC2's 512 half-bytes are the controller's own, behind
// its RAM enable, and the battery save keeps them.
TEST_F(BatterySave, ConsoleModelMbc2HalfBytesAreSaved) {
    Boot(0x06, 0x00, RomPath, MODEL_CONSOLE);
    WriteByte(0x0000, 0x0A);  // address bit 8 clear: the RAM enable
    WriteByte(0xA1FF, 0x3C);  // only the low half is kept
    WriteByte(0xA200, 0x0D);  // the 512 half-bytes repeat: this is the first
    FakeNowMs += 1000;
    MaybeWriteBatterySave();
    auto file = ReadWholeFile(SavePath);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 512u);
    EXPECT_EQ(file->front(), 0x0D);
    EXPECT_EQ(file->back(), 0x0C);

    Boot(0x06, 0x00, RomPath, MODEL_CONSOLE);
    WriteByte(0x0000, 0x0A);
    EXPECT_EQ(ReadByte(0xA1FF), 0xFC);  // the upper half reads 1s
    EXPECT_EQ(ReadByte(0xA000), 0xFD);
}

// Ways to make writing fail while running as root, where permissions do not
// stop writes: occupy the temporary file's name with a folder, make the save
// itself a folder, or point into /proc, where no file can be created.
TEST_F(BatterySave, AFailedWriteIsReportedAndTheOldSaveStaysWhole) {
    struct Case {
        const char* Name;
        std::function<std::string(const std::string& dir)> Prepare;  // returns the ROM path
        bool HasOldSave;
    };
    const Case cases[] = {
        {"temporary name taken by a folder",
         [](const std::string& dir) {
             WriteWholeFile(dir + "/game.sav", Pattern(8192, 3));
             fs::create_directory(dir + "/game.sav.tmp");
             return dir + "/game.gb";
         },
         true},
        {"save is a folder",
         [](const std::string& dir) {
             fs::create_directory(dir + "/folder.sav");
             return dir + "/folder.gb";
         },
         false},
        {"folder that cannot hold files", [](const std::string&) { return std::string("/proc/self/game.gb"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string romPath = c.Prepare(TempDir());
        std::string savePath = BatterySavePath(romPath);
        Boot(0x03, 0x02, romPath);
        SaveReports.clear();  // a save that is a folder cannot be read either
        WriteByte(0xA000, 0xEE);

        FakeNowMs += 1000;
        MaybeWriteBatterySave();
        ASSERT_EQ(SaveReports.size(), 1u);
        EXPECT_NE(SaveReports[0].find(savePath), std::string::npos);
        FakeNowMs += 1000;
        MaybeWriteBatterySave();
        EXPECT_EQ(SaveReports.size(), 1u) << "a retry that fails again is not reported again";
        FinishBatterySave();
        EXPECT_EQ(SaveReports.size(), 2u) << "the last chance to save is always reported";

        if (c.HasOldSave) {
            EXPECT_EQ(ReadWholeFile(savePath), Pattern(8192, 3));
        }
        EXPECT_FALSE(fs::is_regular_file(savePath + ".tmp")) << "no temporary file left behind";
    }
}

TEST_F(BatterySave, AWriteThatFailedIsRetriedOnceItCanSucceed) {
    WriteWholeFile(SavePath, Pattern(8192, 3));
    fs::create_directory(SavePath + ".tmp");
    Boot(0x03, 0x02);
    WriteByte(0xA000, 0xEE);
    FakeNowMs += 1000;
    MaybeWriteBatterySave();
    ASSERT_EQ(SaveReports.size(), 1u);

    fs::remove(SavePath + ".tmp");
    FakeNowMs += 1000;
    MaybeWriteBatterySave();  // no new change: the pending retry alone triggers it
    auto file = ReadWholeFile(SavePath);
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)[0], 0xEE);
    EXPECT_EQ(SaveReports.size(), 1u);
}

TEST_F(BatterySave, ACrashBeforeTheRenameLeavesTheOldSave) {
    const std::vector<uint8_t> old = Pattern(8192, 5);
    WriteWholeFile(SavePath, old);
    Boot(0x03, 0x02);
    WriteByte(0xA000, uint8_t(~old[0]));
    BatterySaveStopBeforeRename = true;
    FinishBatterySave();
    EXPECT_EQ(ReadWholeFile(SavePath), old);
    EXPECT_TRUE(fs::exists(SavePath + ".tmp")) << "the crash happened after the temporary file";
    EXPECT_TRUE(SaveReports.empty());

    // The next start reads the old save, and the next write replaces the stale
    // temporary file.
    BatterySaveStopBeforeRename = false;
    Boot(0x03, 0x02);
    EXPECT_EQ(ReadByte(0xA000), old[0]);
    WriteByte(0xA001, uint8_t(~old[1]));
    FinishBatterySave();
    auto file = ReadWholeFile(SavePath);
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)[0], old[0]);
    EXPECT_EQ((*file)[1], uint8_t(~old[1]));
    EXPECT_FALSE(fs::exists(SavePath + ".tmp"));
}


// --- Cartridges with a clock: the clock block after the RAM -----------------

using Clock = std::array<uint8_t, 5>;  // seconds, minutes, hours, day low, day high

void SetClock(const Clock& clock) {
    for (int i = 4; i >= 0; --i) {
        WriteByte(0x4000, uint8_t(0x08 + i));
        WriteByte(0xA000, clock[i]);
    }
    WriteByte(0x4000, 0x00);
}

// The registers as the program reads them, before (`latch` false) or after a latch.
Clock ReadClock(bool latch) {
    if (latch) {
        WriteByte(0x6000, 0x00);
        WriteByte(0x6000, 0x01);
    }
    Clock clock;
    for (int i = 0; i < 5; ++i) {
        WriteByte(0x4000, uint8_t(0x08 + i));
        clock[i] = ReadByte(0xA000);
    }
    WriteByte(0x4000, 0x00);
    return clock;
}

void PutLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A clock block as the layout has it: running and latched registers as 32-bit
// words, then the stamp in `stampBytes` bytes (8, or 4 in the shorter block).
std::vector<uint8_t> ClockBlock(const Clock& running, const Clock& latched, int64_t stamp, int stampBytes = 8) {
    std::vector<uint8_t> block;
    for (uint8_t v : running) PutLittleEndian(block, v, 4);
    for (uint8_t v : latched) PutLittleEndian(block, v, 4);
    PutLittleEndian(block, uint64_t(stamp), stampBytes);
    return block;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(BatterySave, TheClockIsSavedAfterTheRamAndRunsOnWhileClosed) {
    Boot(0x10, 0x02);
    WriteByte(0xA000, 0x77);
    SetClock({30, 20, 10, 0x2C, 0x01});  // day 300, 10:20:30
    EXPECT_EQ(ReadClock(true), (Clock{30, 20, 10, 0x2C, 0x01}));
    FakeHostSeconds += 5;
    FinishBatterySave();

    auto file = ReadWholeFile(SavePath);
    ASSERT_TRUE(file);
    std::vector<uint8_t> ram(8192, 0);
    ram[0] = 0x77;
    EXPECT_EQ(*file, Concat(ram, ClockBlock({30, 20, 10, 0x2C, 0x01}, {30, 20, 10, 0x2C, 0x01}, 1'700'000'005)))
        << "stamped with the host time of the write";

    FakeHostSeconds += 3725;  // closed for 1 h 2 min 5 s
    Boot(0x10, 0x02);
    EXPECT_EQ(ReadByte(0xA000), 0x77);
    EXPECT_EQ(ReadClock(false), (Clock{30, 20, 10, 0x2C, 0x01})) << "the latched registers as saved";
    EXPECT_EQ(ReadClock(true), (Clock{35, 22, 11, 0x2C, 0x01}));
    EXPECT_TRUE(SaveReports.empty());
}

TEST_F(BatterySave, ClockBlocksOfEitherLengthAndSavesWithoutOne) {
    const int64_t now = 1'700'000'000;
    const std::vector<uint8_t> ram = Pattern(8192, 4);
    struct Case {
        const char* Name;
        std::vector<uint8_t> Block;
        Clock Latched, Running;  // what the program reads, before and after a latch
        bool Reported;
    };
    const Case cases[] = {
        {"48 bytes", ClockBlock({59, 59, 23, 0xFF, 0}, {1, 2, 3, 4, 0}, now - 2), {1, 2, 3, 4, 0}, {1, 0, 0, 0, 1},
         false},
        {"44 bytes, 32-bit stamp", ClockBlock({59, 59, 23, 0xFF, 0}, {1, 2, 3, 4, 0}, now - 2, 4), {1, 2, 3, 4, 0},
         {1, 0, 0, 0, 1}, false},
        {"halted: no time passes", ClockBlock({5, 6, 7, 8, 0x40}, {}, now - 1000), {}, {5, 6, 7, 8, 0x40}, false},
        {"stamp after now: no time passes", ClockBlock({5, 6, 7, 8, 0}, {}, now + 1000), {}, {5, 6, 7, 8, 0}, false},
        {"20 days past day 500: wrap and carry", ClockBlock({0, 0, 12, 0xF4, 1}, {}, now - 20 * 86400), {},
         {0, 0, 12, 8, 0x80}, false},
        {"no block: the clock starts at 0", {}, {}, {0, 0, 0, 0, 0}, false},
        {"a block of another length is ignored", std::vector<uint8_t>(10, 0x33), {}, {0, 0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SaveReports.clear();
        FakeHostSeconds = now;
        WriteWholeFile(SavePath, Concat(ram, c.Block));
        Boot(0x10, 0x02);
        EXPECT_EQ(std::vector<uint8_t>(Machine.CartRam, Machine.CartRam + 8192), ram);
        EXPECT_EQ(ReadClock(false), c.Latched);
        EXPECT_EQ(ReadClock(true), c.Running);
        EXPECT_EQ(SaveReports.size(), c.Reported ? 1u : 0u);
        if (c.Reported && !SaveReports.empty()) {
            EXPECT_NE(SaveReports[0].find(std::to_string(8192 + 10)), std::string::npos) << SaveReports[0];
        }
        FinishBatterySave();
    }
}

// A save that could not be taken whole is kept until the game changes
// something, as for a cartridge without a clock.
TEST_F(BatterySave, AClockSaveOfAnotherSizeIsKeptUntilTheGameChangesSomething) {
    const std::vector<uint8_t> odd = Pattern(8192 + 10, 6);
    WriteWholeFile(SavePath, odd);
    Boot(0x10, 0x02);
    ASSERT_EQ(SaveReports.size(), 1u);
    FakeHostSeconds += 100;
    FinishBatterySave();
    EXPECT_EQ(ReadWholeFile(SavePath), odd);

    Boot(0x10, 0x02);
    SetClock({3, 0, 0, 0, 0});
    FinishBatterySave();
    auto file = ReadWholeFile(SavePath);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 8192u + 48);
    EXPECT_EQ(std::vector<uint8_t>(file->begin(), file->begin() + 8192),
              std::vector<uint8_t>(odd.begin(), odd.begin() + 8192));
    EXPECT_EQ((*file)[8192], 3);
}

// Type 0x0F has a battery and a clock but no RAM: its save is the block alone.
TEST_F(BatterySave, AClockWithoutRamIsSavedAlone) {
    Boot(0x0F, 0x00);
    FakeHostSeconds += 60;
    FinishBatterySave();  // the program never touched the clock: written all the same
    EXPECT_EQ(ReadWholeFile(SavePath), ClockBlock({}, {}, 1'700'000'060));

    Boot(0x0F, 0x00);
    SetClock({1, 2, 3, 4, 0});
    FakeHostSeconds += 10;
    FinishBatterySave();
    FakeHostSeconds += 10;
    Boot(0x0F, 0x00);
    EXPECT_EQ(ReadClock(true), (Clock{11, 2, 3, 4, 0}));
    EXPECT_TRUE(SaveReports.empty());
}

// Setting the clock is a change to keep, like a RAM write; the clock merely
// counting is not (the stamp keeps the saved clock right).
TEST_F(BatterySave, SettingTheClockMarksTheSaveChanged) {
    Boot(0x10, 0x02);
    FakeNowMs = 10000;
    CartridgeClock::Add(RTC_CYCLES_PER_SECOND);  // a second, as the loop counts it
    CartridgeClock::Act();
    MaybeWriteBatterySave();
    EXPECT_FALSE(fs::exists(SavePath));
    SetClock({7, 0, 0, 0, 0});
    MaybeWriteBatterySave();
    auto file = ReadWholeFile(SavePath);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 8192u + 48);
    EXPECT_EQ((*file)[8192], 7);
}

}  // namespace

namespace {

// One start of the program as the hosts do it: a paused machine, a load
// request served by the loop, passes until the cartridge reports its count.
// Returns the serial bytes sent.
std::vector<uint8_t> StartAndRun(const std::string& romPath) {
    Recorded.SerialBytes.clear();
    RequestCartridgeLoad(romPath.c_str());
    for (int pass = 0; pass < 100000 && Recorded.SerialBytes.empty(); ++pass) EmulationPass();
    return Recorded.SerialBytes;
}

void FreshProgram() {
    FreshMachine();
    Platform.ReportSaveProblem = RecordSaveProblem;
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    StartMachine();
}

using Bytes = std::vector<uint8_t>;

}  // namespace

// Our boot-counting cartridge counts 1, 2, 3 over three starts: the count is
// written when another cartridge is loaded and at program end, and read back
// by the next load.
TEST_F(BatterySave, TheBootCounterCountsAcrossLoadsAndStarts) {
    std::string rom = TempDir() + "/boots.gb";
    fs::copy_file(TestRomPath("battery_boots"), rom);

    FreshProgram();
    EXPECT_EQ(StartAndRun(rom), Bytes{1});
    EXPECT_EQ(StartAndRun(rom), Bytes{2}) << "saved before the next load's resets";
    FinishBatterySave();  // program end
    FreshProgram();
    EXPECT_EQ(StartAndRun(rom), Bytes{3});
    FinishBatterySave();

    auto file = ReadWholeFile(TempDir() + "/boots.sav");
    ASSERT_TRUE(file);
    ASSERT_EQ(file->size(), 8192u);
    EXPECT_EQ((*file)[0], 3);
    EXPECT_EQ((*file)[1], 'Z');
    EXPECT_EQ((*file)[2], 'B');
    EXPECT_TRUE(SaveReports.empty());
}

TEST_F(BatterySave, TheCounterWithoutBatteryStartsOverAndLeavesNoFile) {
    std::string rom = TempDir() + "/none.gb";
    fs::copy_file(TestRomPath("battery_none"), rom);
    FreshProgram();
    EXPECT_EQ(StartAndRun(rom), Bytes{1});
    EXPECT_EQ(StartAndRun(rom), Bytes{1});
    FinishBatterySave();
    EXPECT_FALSE(fs::exists(TempDir() + "/none.sav"));
}
