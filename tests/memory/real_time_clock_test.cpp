// The clock of MBC3 cartridges with a timer: our test cartridge reading it
// through the bus as time passes, the counting rules, which cartridges have
// it, and its part of a saved machine state.
#include "memory/real_time_clock.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/core_machine.h"
#include "core/machine_state.h"
#include "core/reset.h"
#include "cpu/opcode.h"
#include "core/state_stream.h"
#include "memory/address_space.h"
#include "door/battery_save.h"
#include "memory/cartridge.h"
#include "support/test_support.h"

namespace {

// The clock's part of a pass of `cycles`, as the loop steps its unit.
void CountCycles(uint32_t cycles) {
    CartridgeClock::Add(cycles);
    CartridgeClock::Act();
}

using Clock = std::array<uint8_t, 5>;  // seconds, minutes, hours, day low, day high

void Load(uint8_t typeCode, uint8_t ramSizeCode) {
    FreshMachine();
    auto image = MakeRomImage(2, typeCode, 0x00, ramSizeCode, "CLOCK");
    LoadCartridgeImage(image.data(), image.size());
}

void SetClock(const Clock& clock) {
    for (int i = 4; i >= 0; --i) {  // seconds last, as a program would
        WriteByte(0x4000, uint8_t(0x08 + i));
        WriteByte(0xA000, clock[i]);
    }
}

void Latch() {
    WriteByte(0x6000, 0x00);
    WriteByte(0x6000, 0x01);
}

Clock ReadClock() {
    Clock clock;
    for (int i = 0; i < 5; ++i) {
        WriteByte(0x4000, uint8_t(0x08 + i));
        clock[i] = ReadByte(0xA000);
    }
    return clock;
}

Clock LatchedClock() {
    Latch();
    return ReadClock();
}

// The cartridge's lines, worked out from the clock's rules:
// 1. Set to day 3, 05:20:09; 0.6 s later seconds 10 are written, which
//    restarts the second; 0.6 s after that, latched: still 10 (without the
//    restart the second would have passed at 1.0 s).
// 2. 0.6 s more: the second has passed, but the latch shows 10 still, also
//    after a lone 0x01 write to the latch.
// 3. A proper latch (0x00, 0x01) shows 11.
// 4. Day 255, 23:59:59 and 1.1 s: every register carries, day 256 (bit 8).
// 5. Day 511, 23:59:59 and 1.1 s: the day counter wraps to 0, carry set.
// 6. Day high written 0 clears the carry.
// 7. Halted at 00:00:30: after 1.1 s still 30, halt bit shown.
// 8. Halt cleared, 1.1 s: 31.
// 9. The RAM byte written before is untouched by all the clock writes.
TEST(RealTimeClockCartridge, CountsCarriesHaltsAndLatches) {
    BatterySavesEnabled = false;  // the clock starts at 0, whatever lies beside the cartridge
    std::string serial = core_tests::RunTestRom("rtc_clock");
    BatterySavesEnabled = true;
    EXPECT_EQ(serial,
              "0A 14 05 03 00 \n"
              "0A 14 05 03 00 \n"
              "0B 14 05 03 00 \n"
              "00 00 00 00 01 \n"
              "00 00 00 00 80 \n"
              "00 00 00 00 00 \n"
              "1E 00 00 00 40 \n"
              "1F 00 00 00 00 \n"
              "5A \n"
              "DONE\n");
}

TEST(RealTimeClock, TicksFollowTheRegisterRanges) {
    struct Case {
        const char* Name;
        Clock Before, After;  // one second later
    };
    const Case cases[] = {
        {"seconds count", {5, 0, 0, 0, 0}, {6, 0, 0, 0, 0}},
        {"seconds carry into minutes", {59, 7, 0, 0, 0}, {0, 8, 0, 0, 0}},
        {"minutes carry into hours", {59, 59, 7, 0, 0}, {0, 0, 8, 0, 0}},
        {"hours carry into the day", {59, 59, 23, 7, 0}, {0, 0, 0, 8, 0}},
        {"day low carries into bit 8", {59, 59, 23, 0xFF, 0}, {0, 0, 0, 0, 1}},
        {"day 511 wraps and sets the carry", {59, 59, 23, 0xFF, 1}, {0, 0, 0, 0, 0x80}},
        {"the carry stays", {59, 59, 23, 0xFF, 0x81}, {0, 0, 0, 0, 0x80}},
        {"seconds above range count on", {60, 7, 0, 0, 0}, {61, 7, 0, 0, 0}},
        {"seconds 63 wrap without carry", {63, 7, 0, 0, 0}, {0, 7, 0, 0, 0}},
        {"minutes 63 wrap without carry", {59, 63, 7, 0, 0}, {0, 0, 7, 0, 0}},
        {"hours 31 wrap without carry", {59, 59, 31, 7, 0}, {0, 0, 0, 7, 0}},
        {"hours 24 count on", {59, 59, 24, 7, 0}, {0, 0, 25, 7, 0}},
        {"halted: nothing moves", {59, 59, 23, 0xFF, 0x41}, {59, 59, 23, 0xFF, 0x41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(0x10, 0x02);
        SetClock(c.Before);
        CountCycles(RTC_CYCLES_PER_SECOND - 1);
        EXPECT_EQ(LatchedClock(), c.Before) << "one cycle short of the second";
        CountCycles(1);
        EXPECT_EQ(LatchedClock(), c.After);
    }
}

TEST(RealTimeClock, WritesKeepTheRegisterBitsAndOnlyTheSecondsRestartTheSecond) {
    Load(0x10, 0x02);
    SetClock({0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(LatchedClock(), (Clock{0x3F, 0x3F, 0x1F, 0xFF, 0xC1}));

    SetClock({0, 0, 0, 0, 0});
    CountCycles(RTC_CYCLES_PER_SECOND / 2);
    WriteByte(0x4000, 0x09);
    WriteByte(0xA000, 5);  // minutes: the second goes on
    CountCycles(RTC_CYCLES_PER_SECOND / 2);
    EXPECT_EQ(LatchedClock(), (Clock{1, 5, 0, 0, 0}));
    CountCycles(RTC_CYCLES_PER_SECOND / 2);
    WriteByte(0x4000, 0x08);
    WriteByte(0xA000, 10);  // seconds: a new second starts
    CountCycles(RTC_CYCLES_PER_SECOND / 2);
    EXPECT_EQ(LatchedClock(), (Clock{10, 5, 0, 0, 0}));
    CountCycles(RTC_CYCLES_PER_SECOND / 2);
    EXPECT_EQ(LatchedClock(), (Clock{11, 5, 0, 0, 0}));
}

// Time that passed while the program was closed, in one step.
TEST(RealTimeClock, ElapsedSecondsMoveTheClockAsTicksWould) {
    struct Case {
        const char* Name;
        Clock Before;
        uint64_t Seconds;
        Clock After;
    };
    const Case cases[] = {
        {"an hour, two minutes and five seconds", {30, 20, 10, 0x2C, 1}, 3725, {35, 22, 11, 0x2C, 1}},
        {"across midnight into day 256", {59, 59, 23, 0xFF, 0}, 2, {1, 0, 0, 0, 1}},
        {"past day 511: wrap and carry", {0, 0, 12, 0xF4, 1}, 20 * 86400, {0, 0, 12, 8, 0x80}},
        {"more than a whole turn of the day counter", {0, 0, 0, 0, 0}, 513 * 86400ull + 61, {1, 1, 0, 1, 0x80}},
        {"out-of-range seconds wrap first, without carry", {62, 0, 0, 0, 0}, 3, {1, 0, 0, 0, 0}},
        {"out-of-range hours wrap to 0 of the same day", {0, 0, 30, 4, 0}, 2 * 3600 + 1, {1, 0, 0, 4, 0}},
        {"halted: nothing moves", {1, 2, 3, 4, 0x40}, 100000, {1, 2, 3, 4, 0x40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(0x10, 0x02);
        SetClock(c.Before);
        AdvanceRtcSeconds(c.Seconds);
        EXPECT_EQ(LatchedClock(), c.After);
    }
}

TEST(RealTimeClock, RegistersAndRamShareTheWindowByTheSelection) {
    Load(0x10, 0x03);  // four RAM banks
    WriteByte(0x4000, 0x02);
    WriteByte(0xA123, 0x77);
    SetClock({1, 2, 3, 4, 0});
    Latch();
    WriteByte(0x4000, 0x0A);
    EXPECT_EQ(ReadByte(0xB000), 3) << "the whole window shows the register";
    WriteByte(0x4000, 0x02);
    EXPECT_EQ(ReadByte(0xA123), 0x77);
    EXPECT_EQ(Machine.CartRam[2 * 8192 + 0x123], 0x77);
    EXPECT_EQ(Machine.CartRam[2 * 8192], 0) << "clock writes never reach RAM";

    // Without RAM (type 0x0F) the registers are there all the same.
    Load(0x0F, 0x00);
    SetClock({9, 8, 7, 6, 1});
    EXPECT_EQ(LatchedClock(), (Clock{9, 8, 7, 6, 1}));
}

TEST(RealTimeClock, TheLatchNeedsZeroThenOne) {
    Load(0x10, 0x02);
    SetClock({1, 0, 0, 0, 0});
    const std::vector<std::vector<uint8_t>> noLatch = {{0x01}, {0x00, 0x02, 0x01}, {0x00, 0x00}, {0x01, 0x01}};
    for (const auto& writes : noLatch) {
        WriteByte(0x7FFF, 0x02);  // whatever came before is no 0x00
        for (uint8_t v : writes) WriteByte(0x7FFF, v);
        EXPECT_EQ(ReadClock(), (Clock{0, 0, 0, 0, 0}));
    }
    WriteByte(0x7FFF, 0x00);
    WriteByte(0x6000, 0x01);
    EXPECT_EQ(ReadClock(), (Clock{1, 0, 0, 0, 0}));
}

// A cartridge without a timer keeps the plain MBC3: selections 0x08-0x0C pick
// RAM bank v & 3, latch writes are not taken, and nothing counts.
TEST(RealTimeClock, CartridgesWithoutATimerHaveNoClock) {
    for (uint8_t type : {0x11, 0x12, 0x13, 0x03, 0x1B}) {
        SCOPED_TRACE(int(type));
        Load(type, 0x03);
        EXPECT_EQ(Machine.Rtc.Present, 0);
        WriteByte(0x4000, 0x01);
        WriteByte(0xA000, 0x5A);
        WriteByte(0x4000, 0x09);
        if (type >= 0x11 && type <= 0x13) {
            EXPECT_EQ(Machine.RamBank, 1);
            EXPECT_EQ(ReadByte(0xA000), 0x5A);
            WriteByte(0xA001, 0x33);
            EXPECT_EQ(Machine.CartRam[8192 + 1], 0x33);
            WriteByte(0x6000, 0x00);
            WriteByte(0x6000, 0x01);
            EXPECT_EQ(Machine.MemoryImage[0x6000], 0x01) << "not taken: lands in the memory image";
        }
        EXPECT_EQ(Machine.Rtc.Selected, 0);
    }
}

// A cartridge spinning on JR -2 (8 cycles a pass) as the loop runs it.
void RunSpinningCartridge(uint8_t typeCode) {
    FreshMachine();
    if (Machine.OpcodeTable[0] == nullptr) BuildOpcodeTable();
    auto image = MakeRomImage(2, typeCode, 0x00, 0x02, "SPIN");
    image[0x100] = 0x18;
    image[0x101] = 0xFE;
    ResetMachine();
    LoadCartridgeImage(image.data(), image.size());
    ResetMachine();
    ResetMachine();
}

// 4194304 cycles are 524288 passes of 8 cycles; at double speed a pass
// counts 4.
TEST(RealTimeClock, TheLoopCountsNormalSpeedCycles) {
    RunSpinningCartridge(0x10);
    core_tests::RunPasses(524287);
    EXPECT_EQ(LatchedClock()[0], 0);
    EXPECT_EQ(Machine.Rtc.SecondCycles, 4194296u);
    core_tests::RunPasses(1);
    EXPECT_EQ(LatchedClock()[0], 1);
    EXPECT_EQ(Machine.Rtc.SecondCycles, 0u);
    Machine.SpeedFactor = 2;
    core_tests::RunPasses(1000);
    EXPECT_EQ(Machine.Rtc.SecondCycles, 4000u);

    RunSpinningCartridge(0x13);
    core_tests::RunPasses(1000);
    EXPECT_EQ(Machine.Rtc.SecondCycles, 0u) << "no clock, nothing counted";
}

TEST(RealTimeClock, AStateCarriesTheClock) {
    Load(0x10, 0x02);
    SetClock({10, 20, 3, 40, 0x81});
    Latch();
    SetClock({11, 21, 4, 41, 0x01});
    CountCycles(1234);
    WriteByte(0x4000, 0x0B);
    WriteByte(0x6000, 0x00);
    const RealTimeClock saved = Machine.Rtc;
    std::vector<uint8_t> state;
    StateStream out = SavingStream(state);
    WalkRtcState(out);

    Load(0x10, 0x02);
    StateStream in = LoadingStream(state.data(), state.size());
    WalkRtcState(in);
    RemapMemory();  // as a state load does once every unit has walked
    EXPECT_FALSE(in.Failed);
    EXPECT_EQ(in.Position, state.size());
    EXPECT_EQ(ReadByte(0xA000), 40) << "the selected register and its latched value";
    EXPECT_EQ(std::vector<uint8_t>(Machine.Rtc.Running, Machine.Rtc.Running + 5),
              std::vector<uint8_t>(saved.Running, saved.Running + 5));
    EXPECT_EQ(Machine.Rtc.SecondCycles, saved.SecondCycles);
    WriteByte(0x6000, 0x01);  // the armed latch came along
    EXPECT_EQ(ReadByte(0xA000), 41);
}

}  // namespace
