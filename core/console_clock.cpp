#include "core/console_clock.h"

#include <algorithm>

#include "core/clocked_units.h"
#include "core/lcd_sequencer.h"
#include "core/serial_shifter.h"
#include "core/timer.h"
#include "memory/joypad_register.h"
#include "memory/oam_dma.h"

namespace {

// An event in `dots` dots, in machine cycles, rounded up.
int32_t DotsAsCycles(int32_t dots) {
    if (dots == NO_EVENT) return NO_EVENT;
    int32_t perCycle = int32_t(ConsoleDotsPerCycle());
    return (dots + perCycle - 1) / perCycle;
}

// The machine cycles to the first unit's event, at least 1.
int32_t CyclesToFirstEvent() {
    int32_t cycles = std::min({ConsoleTimer::CyclesToEvent(), ConsoleSerial::CyclesToEvent(),
                               ConsoleDma::CyclesToEvent(), DotsAsCycles(ConsoleLcd::DotsToEvent()),
                               DotsAsCycles(CartridgeClock::CyclesToEvent())});
    return std::max(cycles, 1);
}

// Each unit counts the pending cycles: the counter's units their processor
// cycles (the counter advances last, as they read its old value), the DMA
// its machine cycles, the others their dots.
void CountPending(uint32_t cycles) {
    uint32_t from = Machine.SystemCounter;
    uint32_t to = from + CounterCyclesIn(cycles);
    ConsoleTimer::Count(from, to, cycles);
    ConsoleSerial::Count(from, to);
    Machine.SystemCounter = uint16_t(to);
    ConsoleDma::Count(cycles);
    uint32_t dots = cycles * ConsoleDotsPerCycle();
    ConsoleLcd::Add(dots);
    SoundClock::Add(dots);
    CartridgeClock::Add(dots);
}

}  // namespace

void RescheduleConsoleUnits() {
    Machine.ConsoleEventAt = Machine.ConsoleSyncedAt + uint32_t(CyclesToFirstEvent());
}

void SyncConsoleUnits() {
    uint32_t cycles = ConsolePendingCycles();
    Machine.ConsoleSyncedAt = Machine.ConsoleTicks;
    uint64_t frames = Machine.FramesCompleted;
    CountPending(cycles);
    ConsoleLcd::Act();
    CartridgeClock::Act();
    // The keys are seen at the end of every frame too, so a key going down
    // requests the joypad interrupt (and ends STOP) without a read of P1.
    if (Machine.FramesCompleted != frames) SightJoypadLines();
    RescheduleConsoleUnits();
}

uint32_t SkipConsoleCycles(uint32_t count) {
    uint32_t toEvent = Machine.ConsoleEventAt - Machine.ConsoleTicks;
    uint32_t run = std::min(count, toEvent);
    Machine.ConsoleTicks += run;
    if (run == toEvent) SyncConsoleUnits();
    return run;
}
