// The instructions behind the prefix byte 0xCB: rotates, shifts and SWAP,
// BIT, RES and SET on B, C, D, E, H, L, (HL) or A. The second byte decodes by
// fixed fields: bits 7-6 the family, bits 5-3 the operation or bit number,
// bits 2-0 the operand. A register form takes 8 cycles, an (HL) form 16.
#pragma once

#include <type_traits>

#include "cpu/opcode.h"
#include "cpu/operand_access.h"
#include "cpu/rotate_shift.h"

template <int Code>
constexpr uint8_t CbCycles() {
    return Code == OPERAND_HL_INDIRECT ? 16 : 8;
}

// RLC ... SRL: the flag byte is replaced by Z (result 0) and the carry out,
// stored before (HL) is written.
template <int Op, int Code>
class CbRotateShift final : public Opcode {
public:
    uint8_t Execute() override {
        ModifyOperand<Code>([](uint8_t v) {
            ShiftOutcome out = RotateShift<Op>(v, CarryIn());
            Machine.Flags = uint8_t((out.Result == 0 ? FLAG_Z : 0) | (out.Carry ? FLAG_C : 0));
            return out.Result;
        });
        return CbCycles<Code>();
    }
};

// BIT b: only reads the operand; keeps the carry, sets H, Z when the bit is
// 0, and clears every other bit of the flag byte. The tested bit is moved to
// Z's position, where flipping it against H | Z leaves Z set exactly when the
// bit is 0.
template <int Bit, int Code>
class CbBit final : public Opcode {
    static_assert(FLAG_Z == 0x40, "the shift below moves the bit to Z's position");

public:
    uint8_t Execute() override {
        unsigned atZ = ReadOperand<Code>();
        if constexpr (Bit < 6) atZ <<= 6 - Bit;
        else if constexpr (Bit > 6) atZ >>= Bit - 6;
        Machine.Flags = uint8_t((Machine.Flags & FLAG_C) | ((FLAG_H | FLAG_Z) ^ (atZ & FLAG_Z)));
        return CbCycles<Code>();
    }
};

// RES b (Set false) and SET b (Set true): no flags. (HL) is always written
// back, also when the bit already had the wanted value.
template <int Bit, int Code, bool Set>
class CbBitWrite final : public Opcode {
public:
    uint8_t Execute() override {
        ModifyOperand<Code>([](uint8_t v) {
            return Set ? uint8_t(v | (1u << Bit)) : uint8_t(v & ~(1u << Bit));
        });
        return CbCycles<Code>();
    }
};

// The class of the instruction CB n, decoded from n's fields.
template <int N>
using CbOpcode = std::conditional_t<
    (N < 0x40), CbRotateShift<(N >> 3) & 7, N & 7>,
    std::conditional_t<(N < 0x80), CbBit<(N >> 3) & 7, N & 7>,
                       CbBitWrite<(N >> 3) & 7, N & 7, (N >= 0xC0)>>>;

// Creates the object for CB n (n = 0 ... 255); null if memory ran out.
Opcode* NewCbOpcode(int n);

using OpCB00 = CbOpcode<0x00>;
using OpCB01 = CbOpcode<0x01>;
using OpCB02 = CbOpcode<0x02>;
using OpCB03 = CbOpcode<0x03>;
using OpCB04 = CbOpcode<0x04>;
using OpCB05 = CbOpcode<0x05>;
using OpCB06 = CbOpcode<0x06>;
using OpCB07 = CbOpcode<0x07>;
using OpCB08 = CbOpcode<0x08>;
using OpCB09 = CbOpcode<0x09>;
using OpCB0A = CbOpcode<0x0A>;
using OpCB0B = CbOpcode<0x0B>;
using OpCB0C = CbOpcode<0x0C>;
using OpCB0D = CbOpcode<0x0D>;
using OpCB0E = CbOpcode<0x0E>;
using OpCB0F = CbOpcode<0x0F>;
using OpCB10 = CbOpcode<0x10>;
using OpCB11 = CbOpcode<0x11>;
using OpCB12 = CbOpcode<0x12>;
using OpCB13 = CbOpcode<0x13>;
using OpCB14 = CbOpcode<0x14>;
using OpCB15 = CbOpcode<0x15>;
using OpCB16 = CbOpcode<0x16>;
using OpCB17 = CbOpcode<0x17>;
using OpCB18 = CbOpcode<0x18>;
using OpCB19 = CbOpcode<0x19>;
using OpCB1A = CbOpcode<0x1A>;
using OpCB1B = CbOpcode<0x1B>;
using OpCB1C = CbOpcode<0x1C>;
using OpCB1D = CbOpcode<0x1D>;
using OpCB1E = CbOpcode<0x1E>;
using OpCB1F = CbOpcode<0x1F>;
using OpCB20 = CbOpcode<0x20>;
using OpCB21 = CbOpcode<0x21>;
using OpCB22 = CbOpcode<0x22>;
using OpCB23 = CbOpcode<0x23>;
using OpCB24 = CbOpcode<0x24>;
using OpCB25 = CbOpcode<0x25>;
using OpCB26 = CbOpcode<0x26>;
using OpCB27 = CbOpcode<0x27>;
using OpCB28 = CbOpcode<0x28>;
using OpCB29 = CbOpcode<0x29>;
using OpCB2A = CbOpcode<0x2A>;
using OpCB2B = CbOpcode<0x2B>;
using OpCB2C = CbOpcode<0x2C>;
using OpCB2D = CbOpcode<0x2D>;
using OpCB2E = CbOpcode<0x2E>;
using OpCB2F = CbOpcode<0x2F>;
using OpCB30 = CbOpcode<0x30>;
using OpCB31 = CbOpcode<0x31>;
using OpCB32 = CbOpcode<0x32>;
using OpCB33 = CbOpcode<0x33>;
using OpCB34 = CbOpcode<0x34>;
using OpCB35 = CbOpcode<0x35>;
using OpCB36 = CbOpcode<0x36>;
using OpCB37 = CbOpcode<0x37>;
using OpCB38 = CbOpcode<0x38>;
using OpCB39 = CbOpcode<0x39>;
using OpCB3A = CbOpcode<0x3A>;
using OpCB3B = CbOpcode<0x3B>;
using OpCB3C = CbOpcode<0x3C>;
using OpCB3D = CbOpcode<0x3D>;
using OpCB3E = CbOpcode<0x3E>;
using OpCB3F = CbOpcode<0x3F>;
using OpCB40 = CbOpcode<0x40>;
using OpCB41 = CbOpcode<0x41>;
using OpCB42 = CbOpcode<0x42>;
using OpCB43 = CbOpcode<0x43>;
using OpCB44 = CbOpcode<0x44>;
using OpCB45 = CbOpcode<0x45>;
using OpCB46 = CbOpcode<0x46>;
using OpCB47 = CbOpcode<0x47>;
using OpCB48 = CbOpcode<0x48>;
using OpCB49 = CbOpcode<0x49>;
using OpCB4A = CbOpcode<0x4A>;
using OpCB4B = CbOpcode<0x4B>;
using OpCB4C = CbOpcode<0x4C>;
using OpCB4D = CbOpcode<0x4D>;
using OpCB4E = CbOpcode<0x4E>;
using OpCB4F = CbOpcode<0x4F>;
using OpCB50 = CbOpcode<0x50>;
using OpCB51 = CbOpcode<0x51>;
using OpCB52 = CbOpcode<0x52>;
using OpCB53 = CbOpcode<0x53>;
using OpCB54 = CbOpcode<0x54>;
using OpCB55 = CbOpcode<0x55>;
using OpCB56 = CbOpcode<0x56>;
using OpCB57 = CbOpcode<0x57>;
using OpCB58 = CbOpcode<0x58>;
using OpCB59 = CbOpcode<0x59>;
using OpCB5A = CbOpcode<0x5A>;
using OpCB5B = CbOpcode<0x5B>;
using OpCB5C = CbOpcode<0x5C>;
using OpCB5D = CbOpcode<0x5D>;
using OpCB5E = CbOpcode<0x5E>;
using OpCB5F = CbOpcode<0x5F>;
using OpCB60 = CbOpcode<0x60>;
using OpCB61 = CbOpcode<0x61>;
using OpCB62 = CbOpcode<0x62>;
using OpCB63 = CbOpcode<0x63>;
using OpCB64 = CbOpcode<0x64>;
using OpCB65 = CbOpcode<0x65>;
using OpCB66 = CbOpcode<0x66>;
using OpCB67 = CbOpcode<0x67>;
using OpCB68 = CbOpcode<0x68>;
using OpCB69 = CbOpcode<0x69>;
using OpCB6A = CbOpcode<0x6A>;
using OpCB6B = CbOpcode<0x6B>;
using OpCB6C = CbOpcode<0x6C>;
using OpCB6D = CbOpcode<0x6D>;
using OpCB6E = CbOpcode<0x6E>;
using OpCB6F = CbOpcode<0x6F>;
using OpCB70 = CbOpcode<0x70>;
using OpCB71 = CbOpcode<0x71>;
using OpCB72 = CbOpcode<0x72>;
using OpCB73 = CbOpcode<0x73>;
using OpCB74 = CbOpcode<0x74>;
using OpCB75 = CbOpcode<0x75>;
using OpCB76 = CbOpcode<0x76>;
using OpCB77 = CbOpcode<0x77>;
using OpCB78 = CbOpcode<0x78>;
using OpCB79 = CbOpcode<0x79>;
using OpCB7A = CbOpcode<0x7A>;
using OpCB7B = CbOpcode<0x7B>;
using OpCB7C = CbOpcode<0x7C>;
using OpCB7D = CbOpcode<0x7D>;
using OpCB7E = CbOpcode<0x7E>;
using OpCB7F = CbOpcode<0x7F>;
using OpCB80 = CbOpcode<0x80>;
using OpCB81 = CbOpcode<0x81>;
using OpCB82 = CbOpcode<0x82>;
using OpCB83 = CbOpcode<0x83>;
using OpCB84 = CbOpcode<0x84>;
using OpCB85 = CbOpcode<0x85>;
using OpCB86 = CbOpcode<0x86>;
using OpCB87 = CbOpcode<0x87>;
using OpCB88 = CbOpcode<0x88>;
using OpCB89 = CbOpcode<0x89>;
using OpCB8A = CbOpcode<0x8A>;
using OpCB8B = CbOpcode<0x8B>;
using OpCB8C = CbOpcode<0x8C>;
using OpCB8D = CbOpcode<0x8D>;
using OpCB8E = CbOpcode<0x8E>;
using OpCB8F = CbOpcode<0x8F>;
using OpCB90 = CbOpcode<0x90>;
using OpCB91 = CbOpcode<0x91>;
using OpCB92 = CbOpcode<0x92>;
using OpCB93 = CbOpcode<0x93>;
using OpCB94 = CbOpcode<0x94>;
using OpCB95 = CbOpcode<0x95>;
using OpCB96 = CbOpcode<0x96>;
using OpCB97 = CbOpcode<0x97>;
using OpCB98 = CbOpcode<0x98>;
using OpCB99 = CbOpcode<0x99>;
using OpCB9A = CbOpcode<0x9A>;
using OpCB9B = CbOpcode<0x9B>;
using OpCB9C = CbOpcode<0x9C>;
using OpCB9D = CbOpcode<0x9D>;
using OpCB9E = CbOpcode<0x9E>;
using OpCB9F = CbOpcode<0x9F>;
using OpCBA0 = CbOpcode<0xA0>;
using OpCBA1 = CbOpcode<0xA1>;
using OpCBA2 = CbOpcode<0xA2>;
using OpCBA3 = CbOpcode<0xA3>;
using OpCBA4 = CbOpcode<0xA4>;
using OpCBA5 = CbOpcode<0xA5>;
using OpCBA6 = CbOpcode<0xA6>;
using OpCBA7 = CbOpcode<0xA7>;
using OpCBA8 = CbOpcode<0xA8>;
using OpCBA9 = CbOpcode<0xA9>;
using OpCBAA = CbOpcode<0xAA>;
using OpCBAB = CbOpcode<0xAB>;
using OpCBAC = CbOpcode<0xAC>;
using OpCBAD = CbOpcode<0xAD>;
using OpCBAE = CbOpcode<0xAE>;
using OpCBAF = CbOpcode<0xAF>;
using OpCBB0 = CbOpcode<0xB0>;
using OpCBB1 = CbOpcode<0xB1>;
using OpCBB2 = CbOpcode<0xB2>;
using OpCBB3 = CbOpcode<0xB3>;
using OpCBB4 = CbOpcode<0xB4>;
using OpCBB5 = CbOpcode<0xB5>;
using OpCBB6 = CbOpcode<0xB6>;
using OpCBB7 = CbOpcode<0xB7>;
using OpCBB8 = CbOpcode<0xB8>;
using OpCBB9 = CbOpcode<0xB9>;
using OpCBBA = CbOpcode<0xBA>;
using OpCBBB = CbOpcode<0xBB>;
using OpCBBC = CbOpcode<0xBC>;
using OpCBBD = CbOpcode<0xBD>;
using OpCBBE = CbOpcode<0xBE>;
using OpCBBF = CbOpcode<0xBF>;
using OpCBC0 = CbOpcode<0xC0>;
using OpCBC1 = CbOpcode<0xC1>;
using OpCBC2 = CbOpcode<0xC2>;
using OpCBC3 = CbOpcode<0xC3>;
using OpCBC4 = CbOpcode<0xC4>;
using OpCBC5 = CbOpcode<0xC5>;
using OpCBC6 = CbOpcode<0xC6>;
using OpCBC7 = CbOpcode<0xC7>;
using OpCBC8 = CbOpcode<0xC8>;
using OpCBC9 = CbOpcode<0xC9>;
using OpCBCA = CbOpcode<0xCA>;
using OpCBCB = CbOpcode<0xCB>;
using OpCBCC = CbOpcode<0xCC>;
using OpCBCD = CbOpcode<0xCD>;
using OpCBCE = CbOpcode<0xCE>;
using OpCBCF = CbOpcode<0xCF>;
using OpCBD0 = CbOpcode<0xD0>;
using OpCBD1 = CbOpcode<0xD1>;
using OpCBD2 = CbOpcode<0xD2>;
using OpCBD3 = CbOpcode<0xD3>;
using OpCBD4 = CbOpcode<0xD4>;
using OpCBD5 = CbOpcode<0xD5>;
using OpCBD6 = CbOpcode<0xD6>;
using OpCBD7 = CbOpcode<0xD7>;
using OpCBD8 = CbOpcode<0xD8>;
using OpCBD9 = CbOpcode<0xD9>;
using OpCBDA = CbOpcode<0xDA>;
using OpCBDB = CbOpcode<0xDB>;
using OpCBDC = CbOpcode<0xDC>;
using OpCBDD = CbOpcode<0xDD>;
using OpCBDE = CbOpcode<0xDE>;
using OpCBDF = CbOpcode<0xDF>;
using OpCBE0 = CbOpcode<0xE0>;
using OpCBE1 = CbOpcode<0xE1>;
using OpCBE2 = CbOpcode<0xE2>;
using OpCBE3 = CbOpcode<0xE3>;
using OpCBE4 = CbOpcode<0xE4>;
using OpCBE5 = CbOpcode<0xE5>;
using OpCBE6 = CbOpcode<0xE6>;
using OpCBE7 = CbOpcode<0xE7>;
using OpCBE8 = CbOpcode<0xE8>;
using OpCBE9 = CbOpcode<0xE9>;
using OpCBEA = CbOpcode<0xEA>;
using OpCBEB = CbOpcode<0xEB>;
using OpCBEC = CbOpcode<0xEC>;
using OpCBED = CbOpcode<0xED>;
using OpCBEE = CbOpcode<0xEE>;
using OpCBEF = CbOpcode<0xEF>;
using OpCBF0 = CbOpcode<0xF0>;
using OpCBF1 = CbOpcode<0xF1>;
using OpCBF2 = CbOpcode<0xF2>;
using OpCBF3 = CbOpcode<0xF3>;
using OpCBF4 = CbOpcode<0xF4>;
using OpCBF5 = CbOpcode<0xF5>;
using OpCBF6 = CbOpcode<0xF6>;
using OpCBF7 = CbOpcode<0xF7>;
using OpCBF8 = CbOpcode<0xF8>;
using OpCBF9 = CbOpcode<0xF9>;
using OpCBFA = CbOpcode<0xFA>;
using OpCBFB = CbOpcode<0xFB>;
using OpCBFC = CbOpcode<0xFC>;
using OpCBFD = CbOpcode<0xFD>;
using OpCBFE = CbOpcode<0xFE>;
using OpCBFF = CbOpcode<0xFF>;
