// The table of the 512 instruction objects: plain opcode n at index n, CB n
// at 256 + n. Built once at start-up and freed once at program end.
#include <array>
#include <new>

#include "cpu/arithmetic_logic.h"
#include "cpu/cb_prefixed.h"
#include "cpu/control_flow.h"
#include "cpu/loads_stack.h"
#include "cpu/opcode.h"
#include "core/state_stream.h"

namespace {

using Factory = Opcode* (*)();

// A failed allocation gives null, which leaves the entry empty.
template <typename T>
Opcode* New() {
    // Each instruction class has no state, so one default-constructed object per entry is all a
    // table needs; `std::nothrow` turns an allocation failure into a null result instead of an
    // exception, so building goes on past it.
    return new (std::nothrow) T;
}

// One creator per plain opcode, in opcode order, on the model's bus.
template <typename Bus>
constexpr std::array<Factory, 256> PlainFactories = {
    &New<Op00<Bus>>, &New<Op01<Bus>>, &New<Op02<Bus>>, &New<Op03<Bus>>, &New<Op04<Bus>>, &New<Op05<Bus>>, &New<Op06<Bus>>, &New<Op07<Bus>>, &New<Op08<Bus>>, &New<Op09<Bus>>, &New<Op0A<Bus>>, &New<Op0B<Bus>>, &New<Op0C<Bus>>, &New<Op0D<Bus>>, &New<Op0E<Bus>>, &New<Op0F<Bus>>,
    &New<Op10<Bus>>, &New<Op11<Bus>>, &New<Op12<Bus>>, &New<Op13<Bus>>, &New<Op14<Bus>>, &New<Op15<Bus>>, &New<Op16<Bus>>, &New<Op17<Bus>>, &New<Op18<Bus>>, &New<Op19<Bus>>, &New<Op1A<Bus>>, &New<Op1B<Bus>>, &New<Op1C<Bus>>, &New<Op1D<Bus>>, &New<Op1E<Bus>>, &New<Op1F<Bus>>,
    &New<Op20<Bus>>, &New<Op21<Bus>>, &New<Op22<Bus>>, &New<Op23<Bus>>, &New<Op24<Bus>>, &New<Op25<Bus>>, &New<Op26<Bus>>, &New<Op27<Bus>>, &New<Op28<Bus>>, &New<Op29<Bus>>, &New<Op2A<Bus>>, &New<Op2B<Bus>>, &New<Op2C<Bus>>, &New<Op2D<Bus>>, &New<Op2E<Bus>>, &New<Op2F<Bus>>,
    &New<Op30<Bus>>, &New<Op31<Bus>>, &New<Op32<Bus>>, &New<Op33<Bus>>, &New<Op34<Bus>>, &New<Op35<Bus>>, &New<Op36<Bus>>, &New<Op37<Bus>>, &New<Op38<Bus>>, &New<Op39<Bus>>, &New<Op3A<Bus>>, &New<Op3B<Bus>>, &New<Op3C<Bus>>, &New<Op3D<Bus>>, &New<Op3E<Bus>>, &New<Op3F<Bus>>,
    &New<Op40<Bus>>, &New<Op41<Bus>>, &New<Op42<Bus>>, &New<Op43<Bus>>, &New<Op44<Bus>>, &New<Op45<Bus>>, &New<Op46<Bus>>, &New<Op47<Bus>>, &New<Op48<Bus>>, &New<Op49<Bus>>, &New<Op4A<Bus>>, &New<Op4B<Bus>>, &New<Op4C<Bus>>, &New<Op4D<Bus>>, &New<Op4E<Bus>>, &New<Op4F<Bus>>,
    &New<Op50<Bus>>, &New<Op51<Bus>>, &New<Op52<Bus>>, &New<Op53<Bus>>, &New<Op54<Bus>>, &New<Op55<Bus>>, &New<Op56<Bus>>, &New<Op57<Bus>>, &New<Op58<Bus>>, &New<Op59<Bus>>, &New<Op5A<Bus>>, &New<Op5B<Bus>>, &New<Op5C<Bus>>, &New<Op5D<Bus>>, &New<Op5E<Bus>>, &New<Op5F<Bus>>,
    &New<Op60<Bus>>, &New<Op61<Bus>>, &New<Op62<Bus>>, &New<Op63<Bus>>, &New<Op64<Bus>>, &New<Op65<Bus>>, &New<Op66<Bus>>, &New<Op67<Bus>>, &New<Op68<Bus>>, &New<Op69<Bus>>, &New<Op6A<Bus>>, &New<Op6B<Bus>>, &New<Op6C<Bus>>, &New<Op6D<Bus>>, &New<Op6E<Bus>>, &New<Op6F<Bus>>,
    &New<Op70<Bus>>, &New<Op71<Bus>>, &New<Op72<Bus>>, &New<Op73<Bus>>, &New<Op74<Bus>>, &New<Op75<Bus>>, &New<Op76<Bus>>, &New<Op77<Bus>>, &New<Op78<Bus>>, &New<Op79<Bus>>, &New<Op7A<Bus>>, &New<Op7B<Bus>>, &New<Op7C<Bus>>, &New<Op7D<Bus>>, &New<Op7E<Bus>>, &New<Op7F<Bus>>,
    &New<Op80<Bus>>, &New<Op81<Bus>>, &New<Op82<Bus>>, &New<Op83<Bus>>, &New<Op84<Bus>>, &New<Op85<Bus>>, &New<Op86<Bus>>, &New<Op87<Bus>>, &New<Op88<Bus>>, &New<Op89<Bus>>, &New<Op8A<Bus>>, &New<Op8B<Bus>>, &New<Op8C<Bus>>, &New<Op8D<Bus>>, &New<Op8E<Bus>>, &New<Op8F<Bus>>,
    &New<Op90<Bus>>, &New<Op91<Bus>>, &New<Op92<Bus>>, &New<Op93<Bus>>, &New<Op94<Bus>>, &New<Op95<Bus>>, &New<Op96<Bus>>, &New<Op97<Bus>>, &New<Op98<Bus>>, &New<Op99<Bus>>, &New<Op9A<Bus>>, &New<Op9B<Bus>>, &New<Op9C<Bus>>, &New<Op9D<Bus>>, &New<Op9E<Bus>>, &New<Op9F<Bus>>,
    &New<OpA0<Bus>>, &New<OpA1<Bus>>, &New<OpA2<Bus>>, &New<OpA3<Bus>>, &New<OpA4<Bus>>, &New<OpA5<Bus>>, &New<OpA6<Bus>>, &New<OpA7<Bus>>, &New<OpA8<Bus>>, &New<OpA9<Bus>>, &New<OpAA<Bus>>, &New<OpAB<Bus>>, &New<OpAC<Bus>>, &New<OpAD<Bus>>, &New<OpAE<Bus>>, &New<OpAF<Bus>>,
    &New<OpB0<Bus>>, &New<OpB1<Bus>>, &New<OpB2<Bus>>, &New<OpB3<Bus>>, &New<OpB4<Bus>>, &New<OpB5<Bus>>, &New<OpB6<Bus>>, &New<OpB7<Bus>>, &New<OpB8<Bus>>, &New<OpB9<Bus>>, &New<OpBA<Bus>>, &New<OpBB<Bus>>, &New<OpBC<Bus>>, &New<OpBD<Bus>>, &New<OpBE<Bus>>, &New<OpBF<Bus>>,
    &New<OpC0<Bus>>, &New<OpC1<Bus>>, &New<OpC2<Bus>>, &New<OpC3<Bus>>, &New<OpC4<Bus>>, &New<OpC5<Bus>>, &New<OpC6<Bus>>, &New<OpC7<Bus>>, &New<OpC8<Bus>>, &New<OpC9<Bus>>, &New<OpCA<Bus>>, &New<OpCB<Bus>>, &New<OpCC<Bus>>, &New<OpCD<Bus>>, &New<OpCE<Bus>>, &New<OpCF<Bus>>,
    &New<OpD0<Bus>>, &New<OpD1<Bus>>, &New<OpD2<Bus>>, &New<OpD3<Bus>>, &New<OpD4<Bus>>, &New<OpD5<Bus>>, &New<OpD6<Bus>>, &New<OpD7<Bus>>, &New<OpD8<Bus>>, &New<OpD9<Bus>>, &New<OpDA<Bus>>, &New<OpDB<Bus>>, &New<OpDC<Bus>>, &New<OpDD<Bus>>, &New<OpDE<Bus>>, &New<OpDF<Bus>>,
    &New<OpE0<Bus>>, &New<OpE1<Bus>>, &New<OpE2<Bus>>, &New<OpE3<Bus>>, &New<OpE4<Bus>>, &New<OpE5<Bus>>, &New<OpE6<Bus>>, &New<OpE7<Bus>>, &New<OpE8<Bus>>, &New<OpE9<Bus>>, &New<OpEA<Bus>>, &New<OpEB<Bus>>, &New<OpEC<Bus>>, &New<OpED<Bus>>, &New<OpEE<Bus>>, &New<OpEF<Bus>>,
    &New<OpF0<Bus>>, &New<OpF1<Bus>>, &New<OpF2<Bus>>, &New<OpF3<Bus>>, &New<OpF4<Bus>>, &New<OpF5<Bus>>, &New<OpF6<Bus>>, &New<OpF7<Bus>>, &New<OpF8<Bus>>, &New<OpF9<Bus>>, &New<OpFA<Bus>>, &New<OpFB<Bus>>, &New<OpFC<Bus>>, &New<OpFD<Bus>>, &New<OpFE<Bus>>, &New<OpFF<Bus>>,
};

// Fills all 512 entries of one table with instructions bound to one bus model. Plain opcodes come
// from the factory array and CB opcodes from `NewCbOpcode`, so the two halves are built by
// different routes but share the index layout described in cpu/opcode.h.
template <typename Bus>
void BuildTable(Opcode* (&table)[512]) {
    // The index alone picks the route. For example, index 0x0FF calls `PlainFactories<Bus>[255]`,
    // which creates `OpFF`, while index 0x1A3 calls `NewCbOpcode<Bus>(0xA3)`.
    for (int index = 0; index < 512; ++index)
        table[index] = index < 256 ? PlainFactories<Bus>[index]() : NewCbOpcode<Bus>(index - 256);
}

}  // namespace

// Builds two complete tables, one per machine model, so both instruction sets exist side by side;
// `ExecuteOpcode` dispatches through `Machine.OpcodeTable`.
void BuildOpcodeTable() {
    // The Zolvo-bus instructions go into `Machine.OpcodeTable`.
    BuildTable<ZolvoBus>(Machine.OpcodeTable);
    // The console-bus instructions, whose accesses each take a machine cycle, go into their own
    // table.
    BuildTable<ConsoleBus>(Machine.ConsoleOpcodeTable);
}

// The entries keep their (now dangling) pointers: nothing dispatches after this.
void FreeOpcodeTable() {
    // Deleting through `Opcode*` destroys the right derived object because `Opcode`'s destructor
    // is virtual. Entries that a failed allocation left null are skipped.
    for (Opcode* entry : Machine.OpcodeTable)
        if (entry) delete entry;
    // The console table is freed the same way; its objects are separate allocations from the Zolvo
    // table's, so each entry is deleted exactly once.
    for (Opcode* entry : Machine.ConsoleOpcodeTable)
        if (entry) delete entry;
}

// The order of the `Walk` calls fixes the order of the fields in the state stream: A, B, C, D, E,
// H, L, then PC, SP and the flag byte. Reordering or adding a call changes that layout.
void WalkProcessorState(StateStream& s) {
    // A reference, so that `Walk` sees the registers themselves rather than copies.
    RegisterFile& r = Machine.Registers;
    // The seven 8-bit registers go through one loop over their addresses, in this fixed order. F
    // is not among them, because the flags live in `Machine.Flags`.
    for (uint8_t* byte : {&r.A, &r.B, &r.C, &r.D, &r.E, &r.H, &r.L}) Walk(s, *byte);
    // PC and SP are walked as whole 16-bit values, not as byte pairs.
    Walk(s, r.PC);
    Walk(s, r.SP);
    // The flag byte is walked as stored, in its own FLAG_* bit layout, without `FlagsToF` or
    // `FlagsFromF`.
    Walk(s, Machine.Flags);
}
