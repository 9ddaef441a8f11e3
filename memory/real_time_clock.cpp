// The cartridge clock: register access, the latch, counting with the
// hardware's carries, and the clock block of battery saves.
#include "memory/real_time_clock.h"

#include <cstring>

#include "core/little_endian.h"
#include "core/state_stream.h"

namespace {

// The bits each register holds; a program's out-of-range values stay within them.
constexpr uint8_t REGISTER_MASKS[RTC_REGISTER_COUNT] = {
    0x3F, 0x3F, 0x1F, 0xFF, RTC_DAY_BIT8 | RTC_HALT | RTC_DAY_CARRY};

constexpr uint64_t SECONDS_PER_DAY = 86400;
constexpr uint64_t DAY_COUNTER_SPAN = 512;  // days until the 9-bit counter wraps

// Counts a register on by one. It carries into the next register only when it
// leaves its last in-range value; above its range it counts on to the top of
// its bits and wraps to 0 without carrying.
bool StepRegister(uint8_t& value, uint8_t last, uint8_t mask) {
    if (value == last) {
        value = 0;
        return true;
    }
    value = uint8_t((value + 1) & mask);
    return false;
}

bool InRange(const uint8_t* r) { return r[RTC_SECONDS] < 60 && r[RTC_MINUTES] < 60 && r[RTC_HOURS] < 24; }

uint32_t DayCounter(const uint8_t* r) { return r[RTC_DAY_LOW] | uint32_t(r[RTC_DAY_HIGH] & RTC_DAY_BIT8) << 8; }

void SetDayCounter(uint8_t* r, uint32_t day) {
    r[RTC_DAY_LOW] = uint8_t(day);
    r[RTC_DAY_HIGH] = uint8_t((r[RTC_DAY_HIGH] & ~RTC_DAY_BIT8) | ((day >> 8) & RTC_DAY_BIT8));
}

}  // namespace

bool CartridgeHasClock(uint8_t typeCode) { return typeCode == 0x0F || typeCode == 0x10; }

void StartRealTimeClock(uint8_t typeCode) {
    Machine.Rtc = RealTimeClock{};
    Machine.Rtc.Present = CartridgeHasClock(typeCode) ? 1 : 0;
}

void SelectRtcRegister(uint8_t value) { Machine.Rtc.Selected = value >= 0x08 && value <= 0x0C ? value : 0; }

void WriteRtcLatch(uint8_t value) {
    RealTimeClock& clock = Machine.Rtc;
    if (clock.LatchArmed && value == 0x01) std::memcpy(clock.Latched, clock.Running, sizeof clock.Latched);
    clock.LatchArmed = value == 0x00;
}

void WriteRtcRegister(uint8_t value) {
    RealTimeClock& clock = Machine.Rtc;
    int index = clock.Selected - 0x08;
    clock.Running[index] = value & REGISTER_MASKS[index];
    if (index == RTC_SECONDS) clock.SecondCycles = 0;  // the new second starts now
    Machine.CartRamDirty = 1;                           // the save keeps the clock
}

void TickRtcSecond() {
    uint8_t* r = Machine.Rtc.Running;
    if (!StepRegister(r[RTC_SECONDS], 59, REGISTER_MASKS[RTC_SECONDS])) return;
    if (!StepRegister(r[RTC_MINUTES], 59, REGISTER_MASKS[RTC_MINUTES])) return;
    if (!StepRegister(r[RTC_HOURS], 23, REGISTER_MASKS[RTC_HOURS])) return;
    uint32_t day = DayCounter(r) + 1;
    if (day == DAY_COUNTER_SPAN) r[RTC_DAY_HIGH] |= RTC_DAY_CARRY;  // kept until the program clears it
    SetDayCounter(r, day % DAY_COUNTER_SPAN);
}

void AdvanceRtcSeconds(uint64_t seconds) {
    uint8_t* r = Machine.Rtc.Running;
    if (r[RTC_DAY_HIGH] & RTC_HALT) return;
    // Out-of-range values count one tick at a time until they wrap (at most
    // eight hours' worth); from then on the registers are plain digits.
    while (seconds > 0 && !InRange(r)) {
        TickRtcSecond();
        --seconds;
    }
    if (seconds == 0) return;
    constexpr uint64_t SPAN_SECONDS = DAY_COUNTER_SPAN * SECONDS_PER_DAY;
    if (seconds >= SPAN_SECONDS) {  // a whole turn of the day counter or more
        r[RTC_DAY_HIGH] |= RTC_DAY_CARRY;
        seconds %= SPAN_SECONDS;
    }
    uint64_t total = ((uint64_t(DayCounter(r)) * 24 + r[RTC_HOURS]) * 60 + r[RTC_MINUTES]) * 60 + r[RTC_SECONDS];
    total += seconds;
    r[RTC_SECONDS] = uint8_t(total % 60);
    r[RTC_MINUTES] = uint8_t(total / 60 % 60);
    r[RTC_HOURS] = uint8_t(total / 3600 % 24);
    uint64_t days = total / SECONDS_PER_DAY;
    if (days >= DAY_COUNTER_SPAN) r[RTC_DAY_HIGH] |= RTC_DAY_CARRY;
    SetDayCounter(r, uint32_t(days % DAY_COUNTER_SPAN));
}

void AppendRtcSaveBlock(std::vector<uint8_t>& out, int64_t hostSeconds) {
    const RealTimeClock& clock = Machine.Rtc;
    for (uint8_t value : clock.Running) AppendLittleEndian(out, value, 4);
    for (uint8_t value : clock.Latched) AppendLittleEndian(out, value, 4);
    AppendLittleEndian(out, uint64_t(hostSeconds), 8);
}

void LoadRtcSaveBlock(const uint8_t* block, size_t size, int64_t nowSeconds) {
    RealTimeClock& clock = Machine.Rtc;
    for (int i = 0; i < RTC_REGISTER_COUNT; ++i) {
        clock.Running[i] = uint8_t(ReadLittleEndian(block + 4 * i, 4) & REGISTER_MASKS[i]);
        clock.Latched[i] = uint8_t(ReadLittleEndian(block + 20 + 4 * i, 4) & REGISTER_MASKS[i]);
    }
    clock.SecondCycles = 0;
    int64_t savedAt = size >= RTC_SAVE_BLOCK_SIZE ? int64_t(ReadLittleEndian(block + 40, 8)) : int64_t(ReadLittleEndian(block + 40, 4));
    // A host clock set back since the save moves nothing.
    if (nowSeconds > savedAt) AdvanceRtcSeconds(uint64_t(nowSeconds) - uint64_t(savedAt));
}

void WalkRtcState(StateStream& s) {
    RealTimeClock& clock = Machine.Rtc;
    Walk(s, clock.Running);
    Walk(s, clock.Latched);
    Walk(s, clock.SecondCycles);
    Walk(s, clock.Selected);
    Walk(s, clock.LatchArmed);
    if (!s.Loading) return;
    // A damaged state must not point the bus outside the registers.
    SelectRtcRegister(clock.Selected);
    for (int i = 0; i < RTC_REGISTER_COUNT; ++i) {
        clock.Running[i] &= REGISTER_MASKS[i];
        clock.Latched[i] &= REGISTER_MASKS[i];
    }
}
