// How an instruction reaches the bus in each machine model. The instruction
// classes take one of these as their first template parameter, so the one
// source builds both instruction sets (cpu/opcode_table.cpp):
//   ZolvoBus    the bus as it is; an instruction's time is the count its
//               Execute returns, which the loop adds after it;
//   ConsoleBus  every access takes one machine cycle, in which the clocked
//               units see the cycle pass first (memory/console_bus.h); Idle is
//               a cycle without an access. The loop adds the cycles of the
//               published count that the accesses did not take, after them.
#pragma once

#include <cstdint>

#include "core/machine_model.h"
#include "memory/address_space.h"
#include "memory/console_bus.h"

struct ZolvoBus {
    static constexpr uint8_t MODEL = MODEL_ZOLVO;
    [[gnu::always_inline]] static uint8_t Read(uint16_t address) { return ReadByte(address); }
    [[gnu::always_inline]] static void Write(uint16_t address, uint8_t value) { WriteByte(address, value); }
    [[gnu::always_inline]] static void Idle() {}
};

struct ConsoleBus {
    static constexpr uint8_t MODEL = MODEL_CONSOLE;
    [[gnu::always_inline]] static uint8_t Read(uint16_t address) { return ConsoleRead(address); }
    [[gnu::always_inline]] static void Write(uint16_t address, uint8_t value) { ConsoleWrite(address, value); }
    [[gnu::always_inline]] static void Idle() { ConsoleCycle(); }
};

// An instruction's cycle count where the two models differ.
template <typename Bus>
constexpr uint8_t ByModel(uint8_t zolvo, uint8_t console) {
    return Bus::MODEL == MODEL_ZOLVO ? zolvo : console;
}
