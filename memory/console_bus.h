// The console model's bus: each access takes one machine cycle, which the
// clocked units see pass before the access (core/console_clock.h), so an
// instruction's read or write meets the units as they are in that cycle.
//
// Plain memory goes through the same page tables as the Zolvo model's bus.
// The rest takes the slow paths, which first bring the units up to date:
// reads of the registers (the keys live, DIV from its counter, unused bits
// as 1), writes that reach a register, the bank controller, video memory or
// the cartridge's RAM, and every access while OAM DMA copies.
#pragma once

#include <cstdint>

#include "core/console_clock.h"
#include "core/machine_state.h"

[[gnu::noinline]] uint8_t ConsoleReadSlow(uint16_t address);
[[gnu::noinline]] void ConsoleWriteSlow(uint16_t address, uint8_t value);

[[gnu::always_inline]] inline uint8_t ConsoleRead(uint16_t address) {
    ConsoleCycle();
    const uint8_t* page = Machine.ReadPages[address >> 8];
    if (page != nullptr && !Machine.DmaCopying) [[likely]]
        return page[address & 0xFF];
    return ConsoleReadSlow(address);
}

[[gnu::always_inline]] inline void ConsoleWrite(uint16_t address, uint8_t value) {
    ConsoleCycle();
    uint8_t* page = Machine.WritePages[address >> 8];
    if (page != nullptr && !Machine.DmaCopying) [[likely]] {
        page[address & 0xFF] = value;
        return;
    }
    ConsoleWriteSlow(address, value);
}
