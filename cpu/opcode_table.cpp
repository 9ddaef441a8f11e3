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
    return new (std::nothrow) T;
}

// One creator per plain opcode, in opcode order.
constexpr std::array<Factory, 256> PlainFactories = {
    &New<Op00>, &New<Op01>, &New<Op02>, &New<Op03>, &New<Op04>, &New<Op05>, &New<Op06>, &New<Op07>, &New<Op08>, &New<Op09>, &New<Op0A>, &New<Op0B>, &New<Op0C>, &New<Op0D>, &New<Op0E>, &New<Op0F>,
    &New<Op10>, &New<Op11>, &New<Op12>, &New<Op13>, &New<Op14>, &New<Op15>, &New<Op16>, &New<Op17>, &New<Op18>, &New<Op19>, &New<Op1A>, &New<Op1B>, &New<Op1C>, &New<Op1D>, &New<Op1E>, &New<Op1F>,
    &New<Op20>, &New<Op21>, &New<Op22>, &New<Op23>, &New<Op24>, &New<Op25>, &New<Op26>, &New<Op27>, &New<Op28>, &New<Op29>, &New<Op2A>, &New<Op2B>, &New<Op2C>, &New<Op2D>, &New<Op2E>, &New<Op2F>,
    &New<Op30>, &New<Op31>, &New<Op32>, &New<Op33>, &New<Op34>, &New<Op35>, &New<Op36>, &New<Op37>, &New<Op38>, &New<Op39>, &New<Op3A>, &New<Op3B>, &New<Op3C>, &New<Op3D>, &New<Op3E>, &New<Op3F>,
    &New<Op40>, &New<Op41>, &New<Op42>, &New<Op43>, &New<Op44>, &New<Op45>, &New<Op46>, &New<Op47>, &New<Op48>, &New<Op49>, &New<Op4A>, &New<Op4B>, &New<Op4C>, &New<Op4D>, &New<Op4E>, &New<Op4F>,
    &New<Op50>, &New<Op51>, &New<Op52>, &New<Op53>, &New<Op54>, &New<Op55>, &New<Op56>, &New<Op57>, &New<Op58>, &New<Op59>, &New<Op5A>, &New<Op5B>, &New<Op5C>, &New<Op5D>, &New<Op5E>, &New<Op5F>,
    &New<Op60>, &New<Op61>, &New<Op62>, &New<Op63>, &New<Op64>, &New<Op65>, &New<Op66>, &New<Op67>, &New<Op68>, &New<Op69>, &New<Op6A>, &New<Op6B>, &New<Op6C>, &New<Op6D>, &New<Op6E>, &New<Op6F>,
    &New<Op70>, &New<Op71>, &New<Op72>, &New<Op73>, &New<Op74>, &New<Op75>, &New<Op76>, &New<Op77>, &New<Op78>, &New<Op79>, &New<Op7A>, &New<Op7B>, &New<Op7C>, &New<Op7D>, &New<Op7E>, &New<Op7F>,
    &New<Op80>, &New<Op81>, &New<Op82>, &New<Op83>, &New<Op84>, &New<Op85>, &New<Op86>, &New<Op87>, &New<Op88>, &New<Op89>, &New<Op8A>, &New<Op8B>, &New<Op8C>, &New<Op8D>, &New<Op8E>, &New<Op8F>,
    &New<Op90>, &New<Op91>, &New<Op92>, &New<Op93>, &New<Op94>, &New<Op95>, &New<Op96>, &New<Op97>, &New<Op98>, &New<Op99>, &New<Op9A>, &New<Op9B>, &New<Op9C>, &New<Op9D>, &New<Op9E>, &New<Op9F>,
    &New<OpA0>, &New<OpA1>, &New<OpA2>, &New<OpA3>, &New<OpA4>, &New<OpA5>, &New<OpA6>, &New<OpA7>, &New<OpA8>, &New<OpA9>, &New<OpAA>, &New<OpAB>, &New<OpAC>, &New<OpAD>, &New<OpAE>, &New<OpAF>,
    &New<OpB0>, &New<OpB1>, &New<OpB2>, &New<OpB3>, &New<OpB4>, &New<OpB5>, &New<OpB6>, &New<OpB7>, &New<OpB8>, &New<OpB9>, &New<OpBA>, &New<OpBB>, &New<OpBC>, &New<OpBD>, &New<OpBE>, &New<OpBF>,
    &New<OpC0>, &New<OpC1>, &New<OpC2>, &New<OpC3>, &New<OpC4>, &New<OpC5>, &New<OpC6>, &New<OpC7>, &New<OpC8>, &New<OpC9>, &New<OpCA>, &New<OpCB>, &New<OpCC>, &New<OpCD>, &New<OpCE>, &New<OpCF>,
    &New<OpD0>, &New<OpD1>, &New<OpD2>, &New<OpD3>, &New<OpD4>, &New<OpD5>, &New<OpD6>, &New<OpD7>, &New<OpD8>, &New<OpD9>, &New<OpDA>, &New<OpDB>, &New<OpDC>, &New<OpDD>, &New<OpDE>, &New<OpDF>,
    &New<OpE0>, &New<OpE1>, &New<OpE2>, &New<OpE3>, &New<OpE4>, &New<OpE5>, &New<OpE6>, &New<OpE7>, &New<OpE8>, &New<OpE9>, &New<OpEA>, &New<OpEB>, &New<OpEC>, &New<OpED>, &New<OpEE>, &New<OpEF>,
    &New<OpF0>, &New<OpF1>, &New<OpF2>, &New<OpF3>, &New<OpF4>, &New<OpF5>, &New<OpF6>, &New<OpF7>, &New<OpF8>, &New<OpF9>, &New<OpFA>, &New<OpFB>, &New<OpFC>, &New<OpFD>, &New<OpFE>, &New<OpFF>,
};

}  // namespace

void BuildOpcodeTable() {
    for (int index = 0; index < 512; ++index)
        Machine.OpcodeTable[index] = index < 256 ? PlainFactories[index]() : NewCbOpcode(index - 256);
}

// The entries keep their (now dangling) pointers: nothing dispatches after this.
void FreeOpcodeTable() {
    for (Opcode* entry : Machine.OpcodeTable)
        if (entry) delete entry;
}

void WalkProcessorState(StateStream& s) {
    RegisterFile& r = Machine.Registers;
    for (uint8_t* byte : {&r.A, &r.B, &r.C, &r.D, &r.E, &r.H, &r.L}) Walk(s, *byte);
    Walk(s, r.PC);
    Walk(s, r.SP);
    Walk(s, Machine.Flags);
}
