// The instructions behind the prefix byte 0xCB: rotates, shifts and SWAP,
// BIT, RES and SET on B, C, D, E, H, L, (HL) or A. The second byte decodes by
// fixed fields: bits 7-6 the family, bits 5-3 the operation or bit number,
// bits 2-0 the operand. A register form takes 8 cycles, an (HL) form 16.
#pragma once

#include <type_traits>

#include "cpu/opcode.h"
#include "cpu/operand_access.h"
#include "cpu/rotate_shift.h"

// The cycle count shared by the three families: 16 when the operand field is the (HL) form, else
// 8. BIT's (HL) form takes its count elsewhere. Being constexpr on a template argument, the choice
// costs nothing at run time.
template <int Code>
constexpr uint8_t CbCycles() {
    return Code == OPERAND_HL_INDIRECT ? 16 : 8;
}

// RLC ... SRL: the flag byte is replaced by Z (result 0) and the carry out,
// stored before (HL) is written.
template <typename Bus, int Op, int Code>
class CbRotateShift final : public Opcode {
public:
    // Rotates or shifts the operand, rewrites the whole flag byte, and puts the result back, all
    // inside one ModifyOperand call. It then reports the cycle count.
    uint8_t Execute() override {
        // The lambda gets the operand's value and returns the new one. Because the flags are
        // assigned inside it, they are set before ModifyOperand puts the result back, as the class
        // comment requires.
        ModifyOperand<Bus, Code>([](uint8_t v) {
            // Op, bits 5-3 of the second byte, picks the operation at compile time. The current
            // carry is passed in for every Op, and out holds both the new value and the carry out.
            ShiftOutcome out = RotateShift<Op>(v, CarryIn());
            // A plain assignment, not a merge, so N, H and any spare bits are cleared. Example: a
            // result of 0x00 with a carry out gives FLAG_Z | FLAG_C; a result of 0x80 with no
            // carry out gives 0.
            Machine.Flags = uint8_t((out.Result == 0 ? FLAG_Z : 0) | (out.Carry ? FLAG_C : 0));
            return out.Result;
        });
        // The count does not depend on Op, so every rotate and shift of the same operand costs the
        // same.
        return CbCycles<Code>();
    }
};

// BIT b: only reads the operand; keeps the carry, sets H, Z when the bit is
// 0, and clears every other bit of the flag byte. The tested bit is moved to
// Z's position, where flipping it against H | Z leaves Z set exactly when the
// bit is 0.
template <typename Bus, int Bit, int Code>
class CbBit final : public Opcode {
    static_assert(FLAG_Z == 0x40, "the shift below moves the bit to Z's position");

public:
    uint8_t Execute() override {
        // Held as unsigned, not uint8_t, so the left shift keeps every bit. For Bit 0 and value
        // 0xFF the shift gives 0x3FC0, and the later mask with FLAG_Z drops all but bit 6.
        unsigned atZ = ReadOperand<Bus, Code>();
        // Both branches are chosen at compile time. Bits 0-5 shift left by 6 - Bit, bit 7 shifts
        // right by one, and bit 6 needs no shift. Example: Bit 3 with value 0x08 gives 0x08 << 3 =
        // 0x40; Bit 7 with value 0x80 gives 0x80 >> 1 = 0x40.
        if constexpr (Bit < 6) atZ <<= 6 - Bit;
        else if constexpr (Bit > 6) atZ >>= Bit - 6;
        // Only Z's position survives the mask, so the XOR can flip Z alone. A tested bit of 1
        // gives (H|Z) ^ Z = H, with Z clear; a tested bit of 0 gives H | Z. The carry is kept from
        // the old flags, and N and every spare bit end up clear.
        Machine.Flags = uint8_t((Machine.Flags & FLAG_C) | ((FLAG_H | FLAG_Z) ^ (atZ & FLAG_Z)));
        // The (HL) form takes its count from ByModel<Bus>, with 16 and 12 as the two choices, so
        // it alone depends on the bus model. The register forms fall through to CbCycles, which
        // gives 8.
        if constexpr (Code == OPERAND_HL_INDIRECT) return ByModel<Bus>(16, 12);
        return CbCycles<Code>();
    }
};

// RES b (Set false) and SET b (Set true): no flags. (HL) is always written
// back, also when the bit already had the wanted value.
template <typename Bus, int Bit, int Code, bool Set>
class CbBitWrite final : public Opcode {
public:
    // Sets or clears one bit through ModifyOperand. Unlike the other two families, the flag byte
    // is never touched, so the flags of an earlier instruction survive.
    uint8_t Execute() override {
        ModifyOperand<Bus, Code>([](uint8_t v) {
            // Set is a template argument, so the ternary folds to one form per class. Example with
            // Bit 3: SET on 0x00 gives 0x08, and RES on 0xFF gives 0xF7. The uint8_t cast drops
            // the high bits that ~ turns on.
            return Set ? uint8_t(v | (1u << Bit)) : uint8_t(v & ~(1u << Bit));
        });
        // No model difference here, unlike BIT's (HL) form.
        return CbCycles<Code>();
    }
};

// The class of the instruction CB n, decoded from n's fields.
template <typename Bus, int N>
using CbOpcode = std::conditional_t<
    (N < 0x40), CbRotateShift<Bus, (N >> 3) & 7, N & 7>,
    std::conditional_t<(N < 0x80), CbBit<Bus, (N >> 3) & 7, N & 7>,
                       CbBitWrite<Bus, (N >> 3) & 7, N & 7, (N >= 0xC0)>>>;

// Creates the object for CB n (n = 0 ... 255) on the model's bus; null if
// memory ran out.
template <typename Bus>
Opcode* NewCbOpcode(int n);

// Each OpCBnn names the class of CB nn as decoded by CbOpcode, and adds no code. Example: 0x00 is
// below 0x40, so it is CbRotateShift with Op 0 and operand field 0.
template <typename Bus>
using OpCB00 = CbOpcode<Bus, 0x00>;
template <typename Bus>
using OpCB01 = CbOpcode<Bus, 0x01>;
template <typename Bus>
using OpCB02 = CbOpcode<Bus, 0x02>;
template <typename Bus>
using OpCB03 = CbOpcode<Bus, 0x03>;
template <typename Bus>
using OpCB04 = CbOpcode<Bus, 0x04>;
template <typename Bus>
using OpCB05 = CbOpcode<Bus, 0x05>;
// 0x06 & 7 = 6 is the (HL) position in the header's operand order B, C, D, E, H, L, (HL), A. Op is
// 0, as for 0x00.
template <typename Bus>
using OpCB06 = CbOpcode<Bus, 0x06>;
template <typename Bus>
using OpCB07 = CbOpcode<Bus, 0x07>;
template <typename Bus>
using OpCB08 = CbOpcode<Bus, 0x08>;
template <typename Bus>
using OpCB09 = CbOpcode<Bus, 0x09>;
template <typename Bus>
using OpCB0A = CbOpcode<Bus, 0x0A>;
template <typename Bus>
using OpCB0B = CbOpcode<Bus, 0x0B>;
template <typename Bus>
using OpCB0C = CbOpcode<Bus, 0x0C>;
template <typename Bus>
using OpCB0D = CbOpcode<Bus, 0x0D>;
template <typename Bus>
using OpCB0E = CbOpcode<Bus, 0x0E>;
template <typename Bus>
using OpCB0F = CbOpcode<Bus, 0x0F>;
template <typename Bus>
using OpCB10 = CbOpcode<Bus, 0x10>;
template <typename Bus>
using OpCB11 = CbOpcode<Bus, 0x11>;
template <typename Bus>
using OpCB12 = CbOpcode<Bus, 0x12>;
template <typename Bus>
using OpCB13 = CbOpcode<Bus, 0x13>;
template <typename Bus>
using OpCB14 = CbOpcode<Bus, 0x14>;
template <typename Bus>
using OpCB15 = CbOpcode<Bus, 0x15>;
template <typename Bus>
using OpCB16 = CbOpcode<Bus, 0x16>;
template <typename Bus>
using OpCB17 = CbOpcode<Bus, 0x17>;
template <typename Bus>
using OpCB18 = CbOpcode<Bus, 0x18>;
template <typename Bus>
using OpCB19 = CbOpcode<Bus, 0x19>;
template <typename Bus>
using OpCB1A = CbOpcode<Bus, 0x1A>;
template <typename Bus>
using OpCB1B = CbOpcode<Bus, 0x1B>;
template <typename Bus>
using OpCB1C = CbOpcode<Bus, 0x1C>;
template <typename Bus>
using OpCB1D = CbOpcode<Bus, 0x1D>;
template <typename Bus>
using OpCB1E = CbOpcode<Bus, 0x1E>;
// For 0x1F, (0x1F >> 3) & 7 = 3 is the Op and 0x1F & 7 = 7 is the operand, the last one, A, in the
// header's order.
template <typename Bus>
using OpCB1F = CbOpcode<Bus, 0x1F>;
template <typename Bus>
using OpCB20 = CbOpcode<Bus, 0x20>;
template <typename Bus>
using OpCB21 = CbOpcode<Bus, 0x21>;
template <typename Bus>
using OpCB22 = CbOpcode<Bus, 0x22>;
template <typename Bus>
using OpCB23 = CbOpcode<Bus, 0x23>;
template <typename Bus>
using OpCB24 = CbOpcode<Bus, 0x24>;
template <typename Bus>
using OpCB25 = CbOpcode<Bus, 0x25>;
template <typename Bus>
using OpCB26 = CbOpcode<Bus, 0x26>;
template <typename Bus>
using OpCB27 = CbOpcode<Bus, 0x27>;
template <typename Bus>
using OpCB28 = CbOpcode<Bus, 0x28>;
template <typename Bus>
using OpCB29 = CbOpcode<Bus, 0x29>;
template <typename Bus>
using OpCB2A = CbOpcode<Bus, 0x2A>;
template <typename Bus>
using OpCB2B = CbOpcode<Bus, 0x2B>;
template <typename Bus>
using OpCB2C = CbOpcode<Bus, 0x2C>;
template <typename Bus>
using OpCB2D = CbOpcode<Bus, 0x2D>;
template <typename Bus>
using OpCB2E = CbOpcode<Bus, 0x2E>;
template <typename Bus>
using OpCB2F = CbOpcode<Bus, 0x2F>;
template <typename Bus>
using OpCB30 = CbOpcode<Bus, 0x30>;
template <typename Bus>
using OpCB31 = CbOpcode<Bus, 0x31>;
template <typename Bus>
using OpCB32 = CbOpcode<Bus, 0x32>;
template <typename Bus>
using OpCB33 = CbOpcode<Bus, 0x33>;
template <typename Bus>
using OpCB34 = CbOpcode<Bus, 0x34>;
template <typename Bus>
using OpCB35 = CbOpcode<Bus, 0x35>;
template <typename Bus>
using OpCB36 = CbOpcode<Bus, 0x36>;
template <typename Bus>
using OpCB37 = CbOpcode<Bus, 0x37>;
template <typename Bus>
using OpCB38 = CbOpcode<Bus, 0x38>;
template <typename Bus>
using OpCB39 = CbOpcode<Bus, 0x39>;
template <typename Bus>
using OpCB3A = CbOpcode<Bus, 0x3A>;
template <typename Bus>
using OpCB3B = CbOpcode<Bus, 0x3B>;
template <typename Bus>
using OpCB3C = CbOpcode<Bus, 0x3C>;
template <typename Bus>
using OpCB3D = CbOpcode<Bus, 0x3D>;
template <typename Bus>
using OpCB3E = CbOpcode<Bus, 0x3E>;
// 0x3F is the last rotate or shift, with Op 7 and operand 7. One step up, 0x40 crosses CbOpcode's
// first boundary.
template <typename Bus>
using OpCB3F = CbOpcode<Bus, 0x3F>;
// 0x40 is not below 0x40 but is below 0x80, so it is CbBit with Bit (0x40 >> 3) & 7 = 0 and
// operand 0.
template <typename Bus>
using OpCB40 = CbOpcode<Bus, 0x40>;
template <typename Bus>
using OpCB41 = CbOpcode<Bus, 0x41>;
template <typename Bus>
using OpCB42 = CbOpcode<Bus, 0x42>;
template <typename Bus>
using OpCB43 = CbOpcode<Bus, 0x43>;
template <typename Bus>
using OpCB44 = CbOpcode<Bus, 0x44>;
template <typename Bus>
using OpCB45 = CbOpcode<Bus, 0x45>;
template <typename Bus>
using OpCB46 = CbOpcode<Bus, 0x46>;
template <typename Bus>
using OpCB47 = CbOpcode<Bus, 0x47>;
template <typename Bus>
using OpCB48 = CbOpcode<Bus, 0x48>;
template <typename Bus>
using OpCB49 = CbOpcode<Bus, 0x49>;
template <typename Bus>
using OpCB4A = CbOpcode<Bus, 0x4A>;
template <typename Bus>
using OpCB4B = CbOpcode<Bus, 0x4B>;
template <typename Bus>
using OpCB4C = CbOpcode<Bus, 0x4C>;
template <typename Bus>
using OpCB4D = CbOpcode<Bus, 0x4D>;
template <typename Bus>
using OpCB4E = CbOpcode<Bus, 0x4E>;
template <typename Bus>
using OpCB4F = CbOpcode<Bus, 0x4F>;
template <typename Bus>
using OpCB50 = CbOpcode<Bus, 0x50>;
template <typename Bus>
using OpCB51 = CbOpcode<Bus, 0x51>;
template <typename Bus>
using OpCB52 = CbOpcode<Bus, 0x52>;
template <typename Bus>
using OpCB53 = CbOpcode<Bus, 0x53>;
template <typename Bus>
using OpCB54 = CbOpcode<Bus, 0x54>;
template <typename Bus>
using OpCB55 = CbOpcode<Bus, 0x55>;
template <typename Bus>
using OpCB56 = CbOpcode<Bus, 0x56>;
template <typename Bus>
using OpCB57 = CbOpcode<Bus, 0x57>;
template <typename Bus>
using OpCB58 = CbOpcode<Bus, 0x58>;
template <typename Bus>
using OpCB59 = CbOpcode<Bus, 0x59>;
template <typename Bus>
using OpCB5A = CbOpcode<Bus, 0x5A>;
template <typename Bus>
using OpCB5B = CbOpcode<Bus, 0x5B>;
template <typename Bus>
using OpCB5C = CbOpcode<Bus, 0x5C>;
template <typename Bus>
using OpCB5D = CbOpcode<Bus, 0x5D>;
// For 0x5E, Bit is (0x5E >> 3) & 7 = 11 & 7 = 3 and the operand is 6, so this is BIT 3 on (HL),
// the one form whose count comes from ByModel.
template <typename Bus>
using OpCB5E = CbOpcode<Bus, 0x5E>;
template <typename Bus>
using OpCB5F = CbOpcode<Bus, 0x5F>;
template <typename Bus>
using OpCB60 = CbOpcode<Bus, 0x60>;
template <typename Bus>
using OpCB61 = CbOpcode<Bus, 0x61>;
template <typename Bus>
using OpCB62 = CbOpcode<Bus, 0x62>;
template <typename Bus>
using OpCB63 = CbOpcode<Bus, 0x63>;
template <typename Bus>
using OpCB64 = CbOpcode<Bus, 0x64>;
template <typename Bus>
using OpCB65 = CbOpcode<Bus, 0x65>;
template <typename Bus>
using OpCB66 = CbOpcode<Bus, 0x66>;
template <typename Bus>
using OpCB67 = CbOpcode<Bus, 0x67>;
template <typename Bus>
using OpCB68 = CbOpcode<Bus, 0x68>;
template <typename Bus>
using OpCB69 = CbOpcode<Bus, 0x69>;
template <typename Bus>
using OpCB6A = CbOpcode<Bus, 0x6A>;
template <typename Bus>
using OpCB6B = CbOpcode<Bus, 0x6B>;
template <typename Bus>
using OpCB6C = CbOpcode<Bus, 0x6C>;
template <typename Bus>
using OpCB6D = CbOpcode<Bus, 0x6D>;
template <typename Bus>
using OpCB6E = CbOpcode<Bus, 0x6E>;
template <typename Bus>
using OpCB6F = CbOpcode<Bus, 0x6F>;
template <typename Bus>
using OpCB70 = CbOpcode<Bus, 0x70>;
template <typename Bus>
using OpCB71 = CbOpcode<Bus, 0x71>;
template <typename Bus>
using OpCB72 = CbOpcode<Bus, 0x72>;
template <typename Bus>
using OpCB73 = CbOpcode<Bus, 0x73>;
template <typename Bus>
using OpCB74 = CbOpcode<Bus, 0x74>;
template <typename Bus>
using OpCB75 = CbOpcode<Bus, 0x75>;
template <typename Bus>
using OpCB76 = CbOpcode<Bus, 0x76>;
template <typename Bus>
using OpCB77 = CbOpcode<Bus, 0x77>;
template <typename Bus>
using OpCB78 = CbOpcode<Bus, 0x78>;
template <typename Bus>
using OpCB79 = CbOpcode<Bus, 0x79>;
template <typename Bus>
using OpCB7A = CbOpcode<Bus, 0x7A>;
template <typename Bus>
using OpCB7B = CbOpcode<Bus, 0x7B>;
// For 0x7C, (0x7C >> 3) & 7 = 15 & 7 = 7 and 0x7C & 7 = 4, so this is BIT 7 of the fifth operand,
// H in the header's order. In CbBit the value is shifted right by one.
template <typename Bus>
using OpCB7C = CbOpcode<Bus, 0x7C>;
template <typename Bus>
using OpCB7D = CbOpcode<Bus, 0x7D>;
template <typename Bus>
using OpCB7E = CbOpcode<Bus, 0x7E>;
// 0x7F ends the BIT range, with Bit 7 on operand 7.
template <typename Bus>
using OpCB7F = CbOpcode<Bus, 0x7F>;
// 0x80 starts CbBitWrite. Set is N >= 0xC0, false here, so 0x80 to 0xBF are the RES forms,
// beginning with bit 0 of operand 0.
template <typename Bus>
using OpCB80 = CbOpcode<Bus, 0x80>;
template <typename Bus>
using OpCB81 = CbOpcode<Bus, 0x81>;
template <typename Bus>
using OpCB82 = CbOpcode<Bus, 0x82>;
template <typename Bus>
using OpCB83 = CbOpcode<Bus, 0x83>;
template <typename Bus>
using OpCB84 = CbOpcode<Bus, 0x84>;
template <typename Bus>
using OpCB85 = CbOpcode<Bus, 0x85>;
// For 0x86, Bit is (0x86 >> 3) & 7 = 16 & 7 = 0, the operand is 6 ((HL)), and Set is false. So bit
// 0 of the byte at HL is cleared and written back in any case.
template <typename Bus>
using OpCB86 = CbOpcode<Bus, 0x86>;
template <typename Bus>
using OpCB87 = CbOpcode<Bus, 0x87>;
template <typename Bus>
using OpCB88 = CbOpcode<Bus, 0x88>;
template <typename Bus>
using OpCB89 = CbOpcode<Bus, 0x89>;
template <typename Bus>
using OpCB8A = CbOpcode<Bus, 0x8A>;
template <typename Bus>
using OpCB8B = CbOpcode<Bus, 0x8B>;
template <typename Bus>
using OpCB8C = CbOpcode<Bus, 0x8C>;
template <typename Bus>
using OpCB8D = CbOpcode<Bus, 0x8D>;
template <typename Bus>
using OpCB8E = CbOpcode<Bus, 0x8E>;
template <typename Bus>
using OpCB8F = CbOpcode<Bus, 0x8F>;
template <typename Bus>
using OpCB90 = CbOpcode<Bus, 0x90>;
template <typename Bus>
using OpCB91 = CbOpcode<Bus, 0x91>;
template <typename Bus>
using OpCB92 = CbOpcode<Bus, 0x92>;
template <typename Bus>
using OpCB93 = CbOpcode<Bus, 0x93>;
template <typename Bus>
using OpCB94 = CbOpcode<Bus, 0x94>;
template <typename Bus>
using OpCB95 = CbOpcode<Bus, 0x95>;
template <typename Bus>
using OpCB96 = CbOpcode<Bus, 0x96>;
template <typename Bus>
using OpCB97 = CbOpcode<Bus, 0x97>;
template <typename Bus>
using OpCB98 = CbOpcode<Bus, 0x98>;
template <typename Bus>
using OpCB99 = CbOpcode<Bus, 0x99>;
template <typename Bus>
using OpCB9A = CbOpcode<Bus, 0x9A>;
template <typename Bus>
using OpCB9B = CbOpcode<Bus, 0x9B>;
template <typename Bus>
using OpCB9C = CbOpcode<Bus, 0x9C>;
template <typename Bus>
using OpCB9D = CbOpcode<Bus, 0x9D>;
template <typename Bus>
using OpCB9E = CbOpcode<Bus, 0x9E>;
template <typename Bus>
using OpCB9F = CbOpcode<Bus, 0x9F>;
template <typename Bus>
using OpCBA0 = CbOpcode<Bus, 0xA0>;
template <typename Bus>
using OpCBA1 = CbOpcode<Bus, 0xA1>;
template <typename Bus>
using OpCBA2 = CbOpcode<Bus, 0xA2>;
template <typename Bus>
using OpCBA3 = CbOpcode<Bus, 0xA3>;
template <typename Bus>
using OpCBA4 = CbOpcode<Bus, 0xA4>;
template <typename Bus>
using OpCBA5 = CbOpcode<Bus, 0xA5>;
template <typename Bus>
using OpCBA6 = CbOpcode<Bus, 0xA6>;
template <typename Bus>
using OpCBA7 = CbOpcode<Bus, 0xA7>;
template <typename Bus>
using OpCBA8 = CbOpcode<Bus, 0xA8>;
template <typename Bus>
using OpCBA9 = CbOpcode<Bus, 0xA9>;
template <typename Bus>
using OpCBAA = CbOpcode<Bus, 0xAA>;
template <typename Bus>
using OpCBAB = CbOpcode<Bus, 0xAB>;
template <typename Bus>
using OpCBAC = CbOpcode<Bus, 0xAC>;
template <typename Bus>
using OpCBAD = CbOpcode<Bus, 0xAD>;
template <typename Bus>
using OpCBAE = CbOpcode<Bus, 0xAE>;
template <typename Bus>
using OpCBAF = CbOpcode<Bus, 0xAF>;
template <typename Bus>
using OpCBB0 = CbOpcode<Bus, 0xB0>;
template <typename Bus>
using OpCBB1 = CbOpcode<Bus, 0xB1>;
template <typename Bus>
using OpCBB2 = CbOpcode<Bus, 0xB2>;
template <typename Bus>
using OpCBB3 = CbOpcode<Bus, 0xB3>;
template <typename Bus>
using OpCBB4 = CbOpcode<Bus, 0xB4>;
template <typename Bus>
using OpCBB5 = CbOpcode<Bus, 0xB5>;
template <typename Bus>
using OpCBB6 = CbOpcode<Bus, 0xB6>;
template <typename Bus>
using OpCBB7 = CbOpcode<Bus, 0xB7>;
template <typename Bus>
using OpCBB8 = CbOpcode<Bus, 0xB8>;
template <typename Bus>
using OpCBB9 = CbOpcode<Bus, 0xB9>;
template <typename Bus>
using OpCBBA = CbOpcode<Bus, 0xBA>;
template <typename Bus>
using OpCBBB = CbOpcode<Bus, 0xBB>;
template <typename Bus>
using OpCBBC = CbOpcode<Bus, 0xBC>;
template <typename Bus>
using OpCBBD = CbOpcode<Bus, 0xBD>;
template <typename Bus>
using OpCBBE = CbOpcode<Bus, 0xBE>;
// 0xBF is the last RES, with Bit 7 on operand 7. 0xBF is below 0xC0, so Set is still false.
template <typename Bus>
using OpCBBF = CbOpcode<Bus, 0xBF>;
// 0xC0 is the first SET. It has the same Bit and operand fields as 0x80; only Set becomes true.
template <typename Bus>
using OpCBC0 = CbOpcode<Bus, 0xC0>;
template <typename Bus>
using OpCBC1 = CbOpcode<Bus, 0xC1>;
template <typename Bus>
using OpCBC2 = CbOpcode<Bus, 0xC2>;
template <typename Bus>
using OpCBC3 = CbOpcode<Bus, 0xC3>;
template <typename Bus>
using OpCBC4 = CbOpcode<Bus, 0xC4>;
template <typename Bus>
using OpCBC5 = CbOpcode<Bus, 0xC5>;
template <typename Bus>
using OpCBC6 = CbOpcode<Bus, 0xC6>;
// For 0xC7, (0xC7 >> 3) & 7 = 24 & 7 = 0 and 0xC7 & 7 = 7, so bit 0 of A is set.
template <typename Bus>
using OpCBC7 = CbOpcode<Bus, 0xC7>;
template <typename Bus>
using OpCBC8 = CbOpcode<Bus, 0xC8>;
template <typename Bus>
using OpCBC9 = CbOpcode<Bus, 0xC9>;
template <typename Bus>
using OpCBCA = CbOpcode<Bus, 0xCA>;
// 0xCB as the second byte is an ordinary SET: Bit (0xCB >> 3) & 7 = 1, operand 3, E in the
// header's order. A second prefix gets no special meaning here.
template <typename Bus>
using OpCBCB = CbOpcode<Bus, 0xCB>;
template <typename Bus>
using OpCBCC = CbOpcode<Bus, 0xCC>;
template <typename Bus>
using OpCBCD = CbOpcode<Bus, 0xCD>;
template <typename Bus>
using OpCBCE = CbOpcode<Bus, 0xCE>;
template <typename Bus>
using OpCBCF = CbOpcode<Bus, 0xCF>;
template <typename Bus>
using OpCBD0 = CbOpcode<Bus, 0xD0>;
template <typename Bus>
using OpCBD1 = CbOpcode<Bus, 0xD1>;
template <typename Bus>
using OpCBD2 = CbOpcode<Bus, 0xD2>;
template <typename Bus>
using OpCBD3 = CbOpcode<Bus, 0xD3>;
template <typename Bus>
using OpCBD4 = CbOpcode<Bus, 0xD4>;
template <typename Bus>
using OpCBD5 = CbOpcode<Bus, 0xD5>;
template <typename Bus>
using OpCBD6 = CbOpcode<Bus, 0xD6>;
template <typename Bus>
using OpCBD7 = CbOpcode<Bus, 0xD7>;
template <typename Bus>
using OpCBD8 = CbOpcode<Bus, 0xD8>;
template <typename Bus>
using OpCBD9 = CbOpcode<Bus, 0xD9>;
template <typename Bus>
using OpCBDA = CbOpcode<Bus, 0xDA>;
template <typename Bus>
using OpCBDB = CbOpcode<Bus, 0xDB>;
template <typename Bus>
using OpCBDC = CbOpcode<Bus, 0xDC>;
template <typename Bus>
using OpCBDD = CbOpcode<Bus, 0xDD>;
template <typename Bus>
using OpCBDE = CbOpcode<Bus, 0xDE>;
template <typename Bus>
using OpCBDF = CbOpcode<Bus, 0xDF>;
template <typename Bus>
using OpCBE0 = CbOpcode<Bus, 0xE0>;
template <typename Bus>
using OpCBE1 = CbOpcode<Bus, 0xE1>;
template <typename Bus>
using OpCBE2 = CbOpcode<Bus, 0xE2>;
template <typename Bus>
using OpCBE3 = CbOpcode<Bus, 0xE3>;
template <typename Bus>
using OpCBE4 = CbOpcode<Bus, 0xE4>;
template <typename Bus>
using OpCBE5 = CbOpcode<Bus, 0xE5>;
template <typename Bus>
using OpCBE6 = CbOpcode<Bus, 0xE6>;
template <typename Bus>
using OpCBE7 = CbOpcode<Bus, 0xE7>;
template <typename Bus>
using OpCBE8 = CbOpcode<Bus, 0xE8>;
template <typename Bus>
using OpCBE9 = CbOpcode<Bus, 0xE9>;
template <typename Bus>
using OpCBEA = CbOpcode<Bus, 0xEA>;
template <typename Bus>
using OpCBEB = CbOpcode<Bus, 0xEB>;
template <typename Bus>
using OpCBEC = CbOpcode<Bus, 0xEC>;
template <typename Bus>
using OpCBED = CbOpcode<Bus, 0xED>;
template <typename Bus>
using OpCBEE = CbOpcode<Bus, 0xEE>;
template <typename Bus>
using OpCBEF = CbOpcode<Bus, 0xEF>;
template <typename Bus>
using OpCBF0 = CbOpcode<Bus, 0xF0>;
template <typename Bus>
using OpCBF1 = CbOpcode<Bus, 0xF1>;
template <typename Bus>
using OpCBF2 = CbOpcode<Bus, 0xF2>;
template <typename Bus>
using OpCBF3 = CbOpcode<Bus, 0xF3>;
template <typename Bus>
using OpCBF4 = CbOpcode<Bus, 0xF4>;
template <typename Bus>
using OpCBF5 = CbOpcode<Bus, 0xF5>;
// For 0xF6, Bit is (0xF6 >> 3) & 7 = 30 & 7 = 6 and the operand is 6, so this is SET 6 on (HL). In
// RES, SET and the rotates, (HL) is both read and written back.
template <typename Bus>
using OpCBF6 = CbOpcode<Bus, 0xF6>;
template <typename Bus>
using OpCBF7 = CbOpcode<Bus, 0xF7>;
template <typename Bus>
using OpCBF8 = CbOpcode<Bus, 0xF8>;
template <typename Bus>
using OpCBF9 = CbOpcode<Bus, 0xF9>;
template <typename Bus>
using OpCBFA = CbOpcode<Bus, 0xFA>;
template <typename Bus>
using OpCBFB = CbOpcode<Bus, 0xFB>;
template <typename Bus>
using OpCBFC = CbOpcode<Bus, 0xFC>;
template <typename Bus>
using OpCBFD = CbOpcode<Bus, 0xFD>;
template <typename Bus>
using OpCBFE = CbOpcode<Bus, 0xFE>;
// 0xFF is the last entry: SET on bit 7 of operand 7. With 0x00, it bounds the 256 values
// NewCbOpcode accepts.
template <typename Bus>
using OpCBFF = CbOpcode<Bus, 0xFF>;
