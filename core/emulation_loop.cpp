// The emulation thread's loop. One pass dispatches at most one interrupt,
// runs one instruction and then advances every clock of the machine by that
// instruction's cycles, in a fixed order the instructions rely on.
#include "core/emulation_loop.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/clocked_units.h"
#include "core/console_loop.h"
#include "core/machine_state.h"
#include "core/state_stream.h"
#include "cpu/opcode.h"
#include "memory/address_space.h"
#include "video/renderer.h"

void (*TraceHook)() = nullptr;

namespace {

constexpr uint8_t HALT_OPCODE = 0x76;

// The instructions that leave work for the passes after them, in the fields
// the loop reads: STOP (StopRequest), HALT (HaltState), RETI and EI (EiDelay),
// DI (DiDelay). A pass that runs one of them ends with the whole bookkeeping.
constexpr uint16_t FOLLOW_UP_OPCODES[] = {0x10, HALT_OPCODE, 0xD9, 0xF3, 0xFB};
constexpr int FOLLOW_UP_COUNT = sizeof FOLLOW_UP_OPCODES / sizeof FOLLOW_UP_OPCODES[0];

// The passes between whole passes dispatch through a table of their own, in
// which those instructions are wrapped: after the instruction, the budget is
// emptied, keeping the cycles not yet counted, so the loop's test of the
// budget sends the pass down the whole way. The other passes pay nothing for
// the test.
class EndsBatch final : public Opcode {
public:
    Opcode* Body = nullptr;
    uint8_t Execute() override {
        uint8_t cycles = Body->Execute();
        Machine.EventDistance -= Machine.CycleBudget;
        Machine.CycleBudget = 0;
        return cycles;
    }
};

EndsBatch FollowUpEntries[FOLLOW_UP_COUNT];
Opcode* BatchTable[512] = {};
Opcode* BatchTableSource[512] = {};  // the machine's table it was built from

// Built from the machine's table whenever that was built anew.
void PrepareBatchTable() {
    if (std::memcmp(BatchTableSource, Machine.OpcodeTable, sizeof BatchTableSource) == 0) return;
    std::memcpy(BatchTableSource, Machine.OpcodeTable, sizeof BatchTableSource);
    std::memcpy(BatchTable, Machine.OpcodeTable, sizeof BatchTable);
    for (int i = 0; i < FOLLOW_UP_COUNT; ++i) {
        FollowUpEntries[i].Body = Machine.OpcodeTable[FOLLOW_UP_OPCODES[i]];
        BatchTable[FOLLOW_UP_OPCODES[i]] = &FollowUpEntries[i];
    }
}

// The highest pending bit wins: joypad, serial, timer, LCD status, VBlank.
inline void DispatchInterrupt() {
    if (!Machine.ImeEnabled) return;
    uint8_t pending = Machine.MemoryImage[REG_IF] & 0x1F;
    if (pending == 0) return;
    Machine.ImeEnabled = 0;
    if (Machine.HaltState == 1) {  // return to the byte after HALT
        ++Machine.Registers.PC;
        Machine.HaltState = 0;
    }
    PushPC();
    int bit = 31 - __builtin_clz(pending);
    Machine.Registers.PC = uint16_t(0x0040 + 8 * bit);
    Machine.MemoryImage[REG_IF] &= uint8_t(~(1u << bit));
}

inline uint8_t FetchByte() { return ReadByte(Machine.Registers.PC++); }

// Fetches, decodes the prefix and executes one instruction; returns its cycles
// at the current speed.
// `MayBeHalted` false leaves out the test of HALT's second reading, for passes
// known to start with HaltState 0.
// `table` is the machine's, or BatchTable for the passes between whole passes.
template <bool MayBeHalted = true>
inline uint8_t RunInstruction(unsigned speedShift, Opcode* const* table = Machine.OpcodeTable) {
    uint16_t opcode = FetchByte();
    if (MayBeHalted && Machine.HaltState == 2) [[unlikely]] {  // HALT with interrupts off: the next byte is read twice
        Machine.HaltState = 0;
        --Machine.Registers.PC;
    }
    if (opcode == 0xCB) opcode = uint16_t(0x100 + FetchByte());
    Machine.CurrentOpcode = opcode;
    uint8_t cycles = table[opcode]->Execute();
    return uint8_t(cycles >> speedShift);
}

inline void SwitchSpeedOnStop() {
    if (Machine.StopRequest != 1) return;
    Machine.StopRequest = 0;
    uint8_t& key1 = Machine.MemoryImage[REG_KEY1];
    if (!(key1 & 0x01)) return;
    if (Machine.SpeedFactor == 1) {
        Machine.SpeedFactor = 2;
        key1 |= 0x80;
    } else {
        Machine.SpeedFactor = 1;
        key1 &= 0x7F;
    }
}

// At most one background column per pass; the surplus waits for the next passes.
[[gnu::always_inline]] inline void AdvanceTileColumns(uint8_t cycles) {
    if (Machine.TileColumn < 0) return;
    Machine.TileColumnCycles += cycles;
    if (Machine.TileColumnCycles < 8) return;
    RenderTileColumn(Machine.MemoryImage[REG_LY], uint16_t(Machine.TileColumn));
    ++Machine.TileColumn;
    Machine.TileColumnCycles -= 8;
}

// The frame loop's form of the same between whole passes: the column is only
// counted as due, and drawn later by DrawDueColumns, with everything that
// could change it before then done after it.
[[gnu::always_inline]] inline void CountTileColumn(uint8_t cycles) {
    Machine.TileColumnCycles += cycles;
    if (Machine.TileColumnCycles < 8) return;
    ++Machine.TileColumn;
    Machine.TileColumnCycles -= 8;
}

// A delay set during this pass never takes effect in the same pass: the test
// for 1 comes before the step from 2 to 1.
inline void AdvanceInterruptDelays() {
    if (Machine.EiDelay == 1) {
        Machine.EiDelay = 0;
        Machine.ImeEnabled = 1;
    }
    if (Machine.EiDelay == 2) Machine.EiDelay = 1;
    if (Machine.DiDelay == 1) {
        Machine.DiDelay = 0;
        Machine.ImeEnabled = 0;
    }
    if (Machine.DiDelay == 2) Machine.DiDelay = 1;
}

// What a pass does after its instruction: the speed switch, the background
// columns of the line being drawn, the processor's own follow-ups, then every
// clocked unit counts the instruction's cycles and acts, in the order the
// instructions rely on (core/clocked_units.h). The follow-ups touch only PC
// and the interrupt enable, which no unit reads, so they may come first.
[[gnu::always_inline]] inline void AdvanceClocks(uint8_t cycles) {
    SwitchSpeedOnStop();
    AdvanceTileColumns(cycles);
    if (Machine.HaltState == 1) --Machine.Registers.PC;  // HALT runs again next pass
    if (Machine.EiDelay | Machine.DiDelay) AdvanceInterruptDelays();
    StepUnits(cycles);
}

// The window thread asked for something: to stop, to pause, a load or a
// state; or a link partner sent something.
inline bool HostFlagRaised() {
    return Machine.Running.load(std::memory_order_relaxed) == 0 ||
           (Machine.LoadPending.load(std::memory_order_relaxed) | Machine.StateRequest.load(std::memory_order_relaxed) |
            Machine.LinkRequest.load(std::memory_order_relaxed) | Machine.Paused.load(std::memory_order_relaxed)) != 0;
}

// One whole pass; inlined into LoopPass and into the frame loop, which
// spares the frame loop a call per pass. `MayTrace` false leaves out the test
// of TraceHook, for a loop that has found it null: nothing a pass runs sets it.
template <bool MayTrace>
[[gnu::always_inline]] inline PassResult Pass() {
    if (Machine.Running.load(std::memory_order_relaxed) == 0) return PASS_STOPPED;
    // The window thread's requests (a cartridge load, a state save or load)
    // and what a link partner sent are the front door's to serve, between runs.
    if (Machine.LoadPending.load(std::memory_order_relaxed) | Machine.StateRequest.load(std::memory_order_relaxed) |
        Machine.LinkRequest.load(std::memory_order_relaxed)) [[unlikely]]
        return PASS_REQUESTED;
    if (Machine.Paused.load(std::memory_order_relaxed) != 0 && !Machine.AdvancingFrame) return PASS_PAUSED;

    DispatchInterrupt();
    if (MayTrace && TraceHook) [[unlikely]]
        TraceHook();
    // SpeedFactor is 1 or 2: a shift by 0 or 1 divides exactly.
    uint8_t cycles = RunInstruction(Machine.SpeedFactor >> 1);
    Machine.StepCycles = cycles;
    AdvanceClocks(cycles);
    return PASS_EXECUTED;
}

// Cycles (the sum of the coming passes' cycles) at which the first clocked
// unit acts; 0 when every pass has work of its own (the LCD off, a serial
// transfer, an event already due).
// The passes between know the speeds 1 and 2 only; a reset sets 1, and a
// state of any other speed is refused, so no other is ever met here.
[[gnu::noinline]] uint32_t CyclesToNextCounterEvent() { return uint32_t(CyclesToFirstUnitEvent()); }

// The same, 0 also when a pass has processor work of its own: halted, a STOP
// or an interrupt delay pending. Halted passes, the most common whole ones,
// are told apart at once.
[[gnu::always_inline]] inline uint32_t CyclesToNextEvent() {
    if (Machine.HaltState | Machine.StopRequest | Machine.EiDelay | Machine.DiDelay) return 0;
    return CyclesToNextCounterEvent();
}

// While halted with interrupts on and nothing pending, each pass runs HALT
// again: it reads the HALT byte at PC, takes 4 cycles (2 at double speed) and
// steps PC back. Such passes differ only in the counters they advance, so the
// frame loop runs the ones before the next counter event as one step: up to,
// not including, the pass that would reach it. Every field ends as those
// passes leave it. The window thread's flags are tested before the first of
// them. Returns the passes run, at most `most`; 0 leaves it to a whole pass.
inline uint64_t RunHaltedPasses(uint64_t most) {
    if (Machine.HaltState != 1 || !Machine.ImeEnabled || (Machine.MemoryImage[REG_IF] & 0x1F)) return 0;
    if (HostFlagRaised()) return 0;
    if (Machine.StopRequest | Machine.EiDelay | Machine.DiDelay) return 0;
    uint16_t pc = Machine.Registers.PC;
    const uint8_t* page = Machine.ReadPages[pc >> 8];
    if (page == nullptr || page[pc & 0xFF] != HALT_OPCODE) return 0;

    uint32_t cycles = 4u >> (Machine.SpeedFactor >> 1);
    uint32_t distance = CyclesToNextCounterEvent();
    if (distance <= cycles) return 0;
    uint64_t n = std::min<uint64_t>(most, (distance - 1) / cycles);

    uint32_t total = uint32_t(n * cycles);
    Machine.CurrentOpcode = HALT_OPCODE;
    Machine.StepCycles = uint8_t(cycles);
    // Nothing a halted pass does changes what a column shows, so the columns
    // are drawn here in the order and at the counts the passes would draw them.
    if (Machine.TileColumn >= 0)
        for (uint64_t pass = 0; pass < n; ++pass) AdvanceTileColumns(uint8_t(cycles));
    AddCyclesToUnits(total);
    ActUnits();  // no event is due: this leaves what the passes' acts leave (TIMA shows the count)
    return n;
}

// A traced run writes a line per pass, so it runs every pass whole.
PassResult RunTracedPassesToFrameEnd(uint64_t limit, uint64_t& passes) {
    uint64_t framesBefore = Machine.FramesCompleted;
    uint64_t count = passes;
    PassResult result = PASS_EXECUTED;
    while (count < limit) {
        result = Pass<true>();
        if (result != PASS_EXECUTED) break;
        ++count;
        if (Machine.FramesCompleted != framesBefore) break;
    }
    passes = count;
    return result;
}

// How a run of passes between whole passes ended.
enum class RunEnd : uint8_t {
    BUDGET_SPENT,  // the last pass reaches a counter's event: it ends with the whole bookkeeping
    WOKEN,         // the window thread changed its flags: the next pass is a whole one
    LIMIT,         // the pass limit
};

// The passes between whole passes: the instruction runs, the background
// columns become due (only while the line is in pixel transfer, which no such
// pass starts or ends), and the cycles come off CycleBudget. `cycles` is left
// with the last pass's cycles.
template <bool Drawing, unsigned SpeedShift>
[[gnu::always_inline]] inline RunEnd RunPassesBetween(uint64_t& count, uint64_t limit, uint32_t wakes,
                                                      uint8_t& cycles) {
    for (;;) {
        if (Machine.WakeCount.load(std::memory_order_acquire) != wakes) [[unlikely]]
            return RunEnd::WOKEN;
        DispatchInterrupt();
        cycles = RunInstruction<false>(SpeedShift, BatchTable);
        ++count;
        Machine.CycleBudget -= cycles;
        if (Machine.CycleBudget <= 0) [[unlikely]]
            return RunEnd::BUDGET_SPENT;
        if (Drawing) CountTileColumn(cycles);
        if (count >= limit) [[unlikely]]
            return RunEnd::LIMIT;
    }
}

// Runs whole passes only where a pass has work of its own or a counter is
// due. In the passes between, the cycles come off CycleBudget; the next whole
// pass, or a write that changes them in the middle of a pass, adds the
// deferred cycles to them (SettleUnits). Every field ends as whole passes
// would leave it.
PassResult RunUntracedPassesToFrameEnd(uint64_t limit, uint64_t& passes) {
    uint64_t framesBefore = Machine.FramesCompleted;
    uint64_t count = passes;
    PassResult result = PASS_EXECUTED;
    PrepareBatchTable();
    Machine.EventDistance = Machine.CycleBudget = int32_t(CyclesToNextEvent());
    while (count < limit) {
        // The window thread wakes the emulation thread after each change it
        // makes to its flags: the flags are tested whole here, and the passes
        // between only look for a new wake, which sends the next pass down
        // the whole way.
        uint32_t wakes = Machine.WakeCount.load(std::memory_order_acquire);
        if (Machine.EventDistance != 0 && !HostFlagRaised()) {
            // The speed changes only in a whole pass.
            uint8_t cycles = Machine.StepCycles;
            RunEnd end;
            if (Machine.TileColumn >= 0) {
                // The columns that come due are drawn in one go at the end,
                // or before a write that could change them.
                Machine.DrawnColumns = Machine.TileColumn;
                end = Machine.SpeedFactor == 2 ? RunPassesBetween<true, 1>(count, limit, wakes, cycles)
                                               : RunPassesBetween<true, 0>(count, limit, wakes, cycles);
                DrawDueColumns();
                Machine.DrawnColumns = INT32_MAX;
            } else {
                end = Machine.SpeedFactor == 2 ? RunPassesBetween<false, 1>(count, limit, wakes, cycles)
                                               : RunPassesBetween<false, 0>(count, limit, wakes, cycles);
            }
            Machine.StepCycles = cycles;
            if (end == RunEnd::LIMIT) break;
            if (end == RunEnd::WOKEN) {
                SettleUnitsForChange();  // and the window thread's flags are served by a whole pass
            } else {
                Machine.CycleBudget += cycles;  // this pass's cycles belong to its own bookkeeping
                SettleUnits();
                AdvanceClocks(cycles);
                Machine.EventDistance = Machine.CycleBudget = int32_t(CyclesToNextEvent());
                if (Machine.FramesCompleted != framesBefore) break;
                continue;
            }
        }
        if (uint64_t halted = RunHaltedPasses(limit - count)) {
            count += halted;
        } else {
            result = Pass<false>();
            if (result != PASS_EXECUTED) break;
            ++count;
        }
        Machine.EventDistance = Machine.CycleBudget = int32_t(CyclesToNextEvent());
        if (Machine.FramesCompleted != framesBefore) break;
    }
    SettleUnits();
    Machine.EventDistance = Machine.CycleBudget = 0;
    passes = count;
    return result;
}

}  // namespace

// The console model has a loop of its own (core/console_loop.h); the model
// is looked at once a call, never in a pass.
PassResult LoopPass() {
    if (Machine.Model == MODEL_CONSOLE) return ConsoleLoopPass();
    return Pass<true>();
}

PassResult RunPassesToFrameEnd(uint64_t limit, uint64_t& passes) {
    if (Machine.Model == MODEL_CONSOLE) return RunConsolePassesToFrameEnd(limit, passes);
    if (TraceHook) return RunTracedPassesToFrameEnd(limit, passes);
    return RunUntracedPassesToFrameEnd(limit, passes);
}

void WakeEmulationThread() {
    Machine.WakeCount.fetch_add(1);
    Machine.WakeCount.notify_all();
}

void WalkLoopState(StateStream& s) {
    Walk(s, Machine.CurrentOpcode);
    Walk(s, Machine.StepCycles);
    Walk(s, Machine.SpeedFactor);
    Walk(s, Machine.ImeEnabled);
    Walk(s, Machine.EiDelay);
    Walk(s, Machine.DiDelay);
    Walk(s, Machine.HaltState);
    Walk(s, Machine.StopRequest);
}
