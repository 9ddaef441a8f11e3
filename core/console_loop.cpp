#include "core/console_loop.h"

#include <algorithm>

#include "core/console_clock.h"
#include "core/machine_state.h"
#include "core/state_stream.h"
#include "core/timer.h"
#include "cpu/opcode.h"
#include "memory/console_bus.h"
#include "memory/joypad_register.h"

namespace {

// The machine cycles the processor stands still after a speed switch.
constexpr uint16_t SPEED_SWITCH_PAUSE = 2050;

inline uint8_t PendingInterrupts() {
    return Machine.MemoryImage[REG_IE] & Machine.MemoryImage[REG_IF] & 0x1F;
}

// Five machine cycles: two internal, the pushes of PC's high and low bytes,
// and one that sets PC. The interrupt is chosen after the high byte's push,
// which may have written IE: with none left enabled and pending, PC becomes
// 0x0000 and no IF bit is cleared. The lowest pending bit wins.
void DispatchInterrupt() {
    Machine.ImeEnabled = 0;
    uint16_t pc = Machine.Registers.PC;
    if (Machine.HaltState == HALT_BUG) {  // EI; HALT with an interrupt pending: it returns to the HALT
        --pc;
        Machine.HaltState = HALT_RUNNING;
    }
    ConsoleCycle();
    ConsoleCycle();
    uint16_t sp = Machine.Registers.SP;
    ConsoleWrite(uint16_t(sp - 1), uint8_t(pc >> 8));
    uint8_t pending = PendingInterrupts();
    ConsoleWrite(uint16_t(sp - 2), uint8_t(pc));
    Machine.Registers.SP = uint16_t(sp - 2);
    if (pending == 0) {
        Machine.Registers.PC = 0x0000;
    } else {
        int bit = __builtin_ctz(pending);
        Machine.MemoryImage[REG_IF] &= uint8_t(~(1u << bit));
        Machine.Registers.PC = uint16_t(0x0040 + 8 * bit);
    }
    ConsoleCycle();
}

// The processor held for a count of machine cycles: the speed switch's
// pause (the counter held too) or a VRAM transfer's stall.
inline uint16_t& HoldLeft() {
    return Machine.HaltState == HALT_SPEED_PAUSE ? Machine.SpeedPauseLeft : Machine.StallLeft;
}

// The hold ends: after a speed switch's pause the counter runs again.
void EndHold() {
    if (Machine.HaltState == HALT_SPEED_PAUSE) {
        CatchUpConsoleUnits();
        Machine.CounterHeld = 0;
        Machine.HaltState = HALT_RUNNING;
        RescheduleConsoleUnits();
        return;
    }
    Machine.HaltState = HALT_RUNNING;
}

// STOP, after its opcode's cycle: by the keys, the armed speed switch and the
// pending interrupts, one byte or two, and HALT, a speed switch with its
// pause, or STOP mode, which holds the counter until a selected key line
// falls (SightJoypadLines).
void ServeStop() {
    Machine.StopRequest = 0;
    CatchUpConsoleUnits();
    bool pending = PendingInterrupts() != 0;
    auto SkipSecondByte = [] { Machine.Registers.PC = uint16_t(Machine.Registers.PC + 1); };
    if (SelectedKeyHeld()) {
        if (!pending) {
            SkipSecondByte();
            Machine.HaltState = HALT_WAITING;
        }
        return;
    }
    WriteDividerConsole();
    uint8_t& key1 = Machine.MemoryImage[REG_KEY1];
    if (Machine.ColorMode == 1 && (key1 & 0x01)) {
        Machine.SpeedFactor = Machine.SpeedFactor == 2 ? 1 : 2;
        key1 = uint8_t((Machine.SpeedFactor == 2 ? 0x80 : 0x00) | 0x7E);
        if (!pending) SkipSecondByte();
        if (!pending || !Machine.ImeEnabled) {
            Machine.HaltState = HALT_SPEED_PAUSE;
            Machine.SpeedPauseLeft = SPEED_SWITCH_PAUSE;
            Machine.CounterHeld = 1;
        }
    } else {
        if (!pending) SkipSecondByte();
        Machine.HaltState = HALT_STOPPED;
        Machine.CounterHeld = 1;
    }
    RescheduleConsoleUnits();
}

// Fetches and runs one instruction; the cycles of its published count that
// its accesses did not take come after them. With the halt bug the fetch
// leaves PC where it was.
void RunInstruction() {
    uint32_t start = Machine.ConsoleTicks;
    uint16_t pc = Machine.Registers.PC;
    uint16_t opcode = ConsoleRead(pc);
    if (Machine.HaltState == HALT_BUG) [[unlikely]]
        Machine.HaltState = HALT_RUNNING;
    else
        Machine.Registers.PC = uint16_t(pc + 1);
    if (opcode == 0xCB) {
        pc = Machine.Registers.PC;
        opcode = uint16_t(0x100 + ConsoleRead(pc));
        Machine.Registers.PC = uint16_t(pc + 1);
    }
    Machine.CurrentOpcode = opcode;
    uint8_t cycles = Machine.ConsoleOpcodeTable[opcode]->Execute();
    Machine.StepCycles = cycles;
    for (uint32_t used = Machine.ConsoleTicks - start; used < cycles / 4u; ++used) ConsoleCycle();
    if (Machine.EiDelay != 0 && --Machine.EiDelay == 0) Machine.ImeEnabled = 1;
    if (Machine.StopRequest) [[unlikely]]
        ServeStop();
}

// A pass of a processor that runs no instruction: one machine cycle.
// Returns false if the processor runs instructions (again).
inline bool StandStill() {
    switch (Machine.HaltState) {
    case HALT_WAITING:
        if (PendingInterrupts()) {
            Machine.HaltState = HALT_RUNNING;
            return false;
        }
        ConsoleCycle();
        return true;
    case HALT_STOPPED:
    case HALT_LOCKED: ConsoleCycle(); return true;
    case HALT_SPEED_PAUSE:
    case HALT_DMA_STALL:
        ConsoleCycle();
        if (--HoldLeft() == 0) EndHold();
        return true;
    default: return false;
    }
}

inline PassResult HostFlags() {
    if (Machine.Running.load(std::memory_order_relaxed) == 0) return PASS_STOPPED;
    if (Machine.LoadPending.load(std::memory_order_relaxed) | Machine.StateRequest.load(std::memory_order_relaxed) |
        Machine.LinkRequest.load(std::memory_order_relaxed)) [[unlikely]]
        return PASS_REQUESTED;
    if (Machine.Paused.load(std::memory_order_relaxed) != 0 && !Machine.AdvancingFrame) return PASS_PAUSED;
    return PASS_EXECUTED;
}

template <bool MayTrace>
inline PassResult Pass() {
    PassResult flags = HostFlags();
    if (flags != PASS_EXECUTED) return flags;
    if (Machine.HaltState != HALT_RUNNING && StandStill()) return PASS_EXECUTED;
    if (Machine.ImeEnabled && PendingInterrupts()) DispatchInterrupt();
    if (MayTrace && TraceHook) [[unlikely]]
        TraceHook();
    RunInstruction();
    return PASS_EXECUTED;
}

// Passes that would each stand still for one machine cycle, run as one step
// up to the next event or `most` of them; 0 when the next pass does more.
inline uint64_t StandStillPasses(uint64_t most) {
    uint32_t cap = uint32_t(std::min<uint64_t>(most, UINT32_MAX));
    switch (Machine.HaltState) {
    case HALT_WAITING:
        if (PendingInterrupts()) return 0;
        [[fallthrough]];
    case HALT_STOPPED:
    case HALT_LOCKED: return SkipConsoleCycles(cap);
    case HALT_SPEED_PAUSE:
    case HALT_DMA_STALL: {
        uint32_t run = SkipConsoleCycles(std::min<uint32_t>(cap, HoldLeft()));
        HoldLeft() = uint16_t(HoldLeft() - run);
        if (HoldLeft() == 0) EndHold();
        return run;
    }
    default: return 0;
    }
}

// A run starts with the units up to date and their next event found.
void StartRun() {
    CatchUpConsoleUnits();
    RescheduleConsoleUnits();
}

}  // namespace

PassResult ConsoleLoopPass() {
    StartRun();
    PassResult result = Pass<true>();
    CatchUpConsoleUnits();
    return result;
}

PassResult RunConsolePassesToFrameEnd(uint64_t limit, uint64_t& passes) {
    uint64_t framesBefore = Machine.FramesCompleted;
    uint64_t count = passes;
    PassResult result = PASS_EXECUTED;
    StartRun();
    bool tracing = TraceHook != nullptr;
    while (count < limit) {
        if (!tracing && Machine.HaltState != HALT_RUNNING) {
            result = HostFlags();
            if (result != PASS_EXECUTED) break;
            if (uint64_t still = StandStillPasses(limit - count)) {
                count += still;
                if (Machine.FramesCompleted != framesBefore) break;
                continue;
            }
        }
        result = tracing ? Pass<true>() : Pass<false>();
        if (result != PASS_EXECUTED) break;
        ++count;
        if (Machine.FramesCompleted != framesBefore) break;
    }
    CatchUpConsoleUnits();
    passes = count;
    return result;
}

void WalkConsoleLoopState(StateStream& s) {
    if (Machine.Model != MODEL_CONSOLE) return;
    Walk(s, Machine.SpeedPauseLeft);
    Walk(s, Machine.CounterHeld);
}
