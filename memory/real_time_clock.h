// The real-time clock of MBC3 cartridges that carry one (header types 0x0F
// and 0x10). It counts emulated time while the cartridge runs, and the battery
// save keeps it, with the host time of the save, while the program is closed.
// Every other cartridge leaves Machine.Rtc.Present at 0 and never reaches it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/clocked_unit_event.h"
#include "core/machine_state.h"

struct StateStream;

constexpr uint32_t RTC_CYCLES_PER_SECOND = 4194304;  // normal-speed cycles
constexpr uint8_t RTC_SECONDS = 0, RTC_MINUTES = 1, RTC_HOURS = 2, RTC_DAY_LOW = 3, RTC_DAY_HIGH = 4;
constexpr uint8_t RTC_DAY_BIT8 = 0x01, RTC_HALT = 0x40, RTC_DAY_CARRY = 0x80;

// The clock block that follows the RAM in a battery save: the running and the
// latched registers as 32-bit little-endian words, then the host time of the
// save in UNIX seconds, 64 bits (older saves: 32 bits).
constexpr size_t RTC_SAVE_BLOCK_SIZE = 48;
constexpr size_t RTC_SHORT_SAVE_BLOCK_SIZE = 44;

// True for the cartridge type codes (header byte 0x147) that carry a clock.
bool CartridgeHasClock(uint8_t typeCode);

// A cartridge was loaded: its clock (if it has one) starts at 0, running.
void StartRealTimeClock(uint8_t typeCode);

// A write of `value` to 0x4000-0x5FFF on a cartridge with a clock: 0x08-0x0C
// select a register in place of RAM, anything else selects RAM again.
void SelectRtcRegister(uint8_t value);

// A write to 0x6000-0x7FFF: 0x00 then 0x01 copies the running registers into
// the latched ones.
void WriteRtcLatch(uint8_t value);

// The selected register as the program reads it (the latched value).
inline uint8_t ReadRtcRegister() { return Machine.Rtc.Latched[Machine.Rtc.Selected - 0x08]; }

// A program's write to the selected register: sets the running clock.
void WriteRtcRegister(uint8_t value);

// One second of the running clock, with the hardware's carries.
void TickRtcSecond();

// The clock's clocked unit: it counts normal-speed cycles (a pass's cycles
// are already divided by the speed) while present and not halted, and ticks
// a second each RTC_CYCLES_PER_SECOND of them.
namespace CartridgeClock {
inline bool Counting() { return Machine.Rtc.Present && !(Machine.Rtc.Running[RTC_DAY_HIGH] & RTC_HALT); }
inline void Add(uint32_t cycles) {
    if (Counting()) Machine.Rtc.SecondCycles += cycles;
}
inline int32_t CyclesToEvent() {
    return Counting() ? int32_t(RTC_CYCLES_PER_SECOND - Machine.Rtc.SecondCycles) : NO_EVENT;
}
inline void Act() {
    if (!Counting() || Machine.Rtc.SecondCycles < RTC_CYCLES_PER_SECOND) return;
    Machine.Rtc.SecondCycles -= RTC_CYCLES_PER_SECOND;
    TickRtcSecond();
}
}  // namespace CartridgeClock

// A reset of the machine: the clock's registers keep counting (the clock is
// the cartridge's); only the selection and the latch are reset.
inline void ResetCartridgeClock() {
    Machine.Rtc.Selected = 0;
    Machine.Rtc.LatchArmed = 0;
}

// Moves the running clock on by `seconds` (host time that passed while the
// program was closed), as that many ticks would, unless it is halted.
void AdvanceRtcSeconds(uint64_t seconds);

// Appends the clock block, stamped with `hostSeconds`, to a save's bytes.
void AppendRtcSaveBlock(std::vector<uint8_t>& out, int64_t hostSeconds);

// Takes the clock from a save's block of `size` bytes (48 or 44) and moves it
// on by the host time since it was written (`nowSeconds` minus its stamp).
void LoadRtcSaveBlock(const uint8_t* block, size_t size, int64_t nowSeconds);

// Saves or loads every field of the clock but Present, which follows the
// loaded cartridge.
void WalkRtcState(StateStream& s);
