// The bus. The full decode is a short fixed chain of range tests in a set
// order; the order matters, because the echo area, the colour machine's banks
// and the external RAM overlap in what they would otherwise claim. The page
// tables hold the outcome of that decode for the pages where it is plain
// memory, and RemapMemory keeps them equal to it.
#include "memory/address_space.h"

#include <cstdio>
#include <cstdlib>

#include "core/clocked_units.h"
#include "core/machine_state.h"
#include "core/state_stream.h"
#include "memory/cheats.h"
#include "memory/io_registers.h"
#include "memory/real_time_clock.h"
#include "memory/vram_transfer.h"
#include "video/palettes.h"
#include "video/renderer.h"

namespace {

// The colour machine's switchable work-RAM bank for 0xD000-0xDFFF (0 means 1).
inline uint8_t* WramBankByte(uint16_t address) {
    unsigned bank = Machine.MemoryImage[REG_SVBK] & 7;
    if (bank == 0) bank = 1;
    return &Machine.WramBanks[bank][address - 0xD000];
}

inline uint8_t* CartRamByte(uint16_t address) {
    return &Machine.CartRam[size_t(Machine.RamBank) * CART_RAM_BANK_SIZE + (address - 0xA000)];
}

void MapRomBankPages();
void MapRomPages(unsigned firstPage, unsigned endPage, size_t imageOffset);

// The Zolvo model's controllers: external RAM is always enabled, a ROM bank
// number wraps at the ROM's bank count, and MBC1's mode 1 makes the 0x4000
// register the RAM bank (docs/machine-model.md).
bool BankControllerWriteZolvo(uint16_t address, uint8_t value) {
    switch (Machine.CartType) {
    case 2:  // MBC1
        if (address < 0x2000) return false;  // RAM is always enabled
        if (address < 0x4000) {
            Mbc1SetBankLow(value & 0x1F);
        } else if (address < 0x6000) {
            if (Machine.Mbc1Mode == 1)
                Machine.RamBank = value & 3;
            else
                Mbc1SetBankHigh(value);
        } else {
            Machine.Mbc1Mode = value & 1;
        }
        return true;
    case 3:  // MBC2: only the ROM bank register, picked by address bit 8
        if (address >= 0x2000 && address < 0x4000 && (address & 0x0100)) {
            SetRomBank(value & 0x0F);
            return true;
        }
        return false;
    case 4:  // MBC3; the clock registers and latch only on cartridges with a clock
        if (address >= 0x2000 && address < 0x4000) {
            SetRomBank(value == 0 ? 1 : value);
            return true;
        }
        if (address >= 0x4000 && address < 0x6000) {
            Machine.RamBank = value & 3;
            if (Machine.Rtc.Present) SelectRtcRegister(value);
            return true;
        }
        if (address >= 0x6000 && Machine.Rtc.Present) {
            WriteRtcLatch(value);
            return true;
        }
        return false;
    case 5:  // MBC5
        if (address >= 0x2000 && address < 0x3000) {
            Mbc5SetBankLow(value);
            return true;
        }
        if (address >= 0x3000 && address < 0x4000) {
            Mbc5SetBankHigh(value);
            return true;
        }
        if (address >= 0x4000 && address < 0x6000) {
            Machine.RamBank = value & 0x0F;
            return true;
        }
        return false;
    default:  // no controller
        return false;
    }
}

// --- The console model's controllers, as Pan Docs documents MBC1, MBC2,
// MBC3 and MBC5. A bank number's bits above what the cartridge's size needs
// are not connected: the number is masked, not taken modulo.

// The bits a bank number below `count` needs: 63 for 64 banks, 127 for 72.
uint32_t BankMask(uint32_t count) {
    uint32_t mask = 0;
    while (mask + 1 < count) mask = (mask << 1) | 1;
    return mask;
}

// Masking reaches past the end only for the three ROM sizes that are not a
// power of two (72, 80 and 96 banks); such a number then wraps, our choice,
// so that a read never leaves the image.
uint32_t ConnectedBank(uint32_t bank, uint32_t count) {
    if (count == 0) return 0;
    bank &= BankMask(count);
    return bank < count ? bank : bank % count;
}

// The switchable area 0x4000-0x7FFF shows `bank` (0 is allowed: MBC5 and a
// masked MBC1 number can show bank 0 there).
void ShowRomBank(uint32_t bank) {
    Machine.RomBankOffset = int32_t(ConnectedBank(bank, Machine.RomBankCount) * 0x4000) - 0x4000;
    MapRomBankPages();
}

void SelectRamBank(uint32_t bank) { Machine.RamBank = int32_t(ConnectedBank(bank, uint32_t(Machine.RamBankCount))); }

// 0x0000-0x1FFF: 0x0A in the low nibble enables external RAM (and MBC3's
// clock registers); any other value disables it.
void WriteRamEnable(uint8_t value) { Machine.CartRamEnabled = (value & 0x0F) == 0x0A ? 1 : 0; }

// A cartridge without a controller has no enable: its RAM, if any, is always on.
bool ExternalRamOn() { return Machine.CartRamEnabled || Machine.CartType == 1; }

// MBC1. RomBankRegister keeps the 5-bit register in bits 0-4 and the 2-bit
// one in bits 5-6. The 5-bit register's 0 counts as 1 before the 2-bit one
// joins it, so 0x20, 0x40 and 0x60 show 0x21, 0x41 and 0x61. In mode 1 the
// 2-bit register also picks the bank at 0x0000-0x3FFF (its number << 5) and
// the RAM bank; in mode 0 those are bank 0.
void ApplyMbc1Banks() {
    uint32_t low = uint32_t(Machine.RomBankRegister) & 0x1F;
    uint32_t high = (uint32_t(Machine.RomBankRegister) >> 5) & 3;
    ShowRomBank((high << 5) | (low == 0 ? 1 : low));
    bool mode1 = Machine.Mbc1Mode == 1;
    int32_t bank0Offset = int32_t(ConnectedBank(mode1 ? high << 5 : 0, Machine.RomBankCount) * 0x4000);
    if (bank0Offset != Machine.RomBank0Offset) {
        Machine.RomBank0Offset = bank0Offset;
        MapRomPages(0x00, 0x40, size_t(bank0Offset));
    }
    SelectRamBank(mode1 ? high : 0);
}

void Mbc1WriteConsole(uint16_t address, uint8_t value) {
    if (address < 0x2000) {
        WriteRamEnable(value);
        return;
    }
    if (address < 0x4000)
        Machine.RomBankRegister = (Machine.RomBankRegister & 0x60) | (value & 0x1F);
    else if (address < 0x6000)
        Machine.RomBankRegister = (Machine.RomBankRegister & 0x1F) | ((value & 3) << 5);
    else
        Machine.Mbc1Mode = value & 1;
    ApplyMbc1Banks();
}

// MBC2: in 0x0000-0x3FFF, address bit 8 picks the register: clear, the RAM
// enable; set, the 4-bit ROM bank (0 counts as 1). 0x4000-0x7FFF holds none.
void Mbc2WriteConsole(uint16_t address, uint8_t value) {
    if (address >= 0x4000) return;
    if (!(address & 0x0100)) {
        WriteRamEnable(value);
        return;
    }
    Machine.RomBankRegister = value & 0x0F;
    ShowRomBank(Machine.RomBankRegister == 0 ? 1 : uint32_t(Machine.RomBankRegister));
}

// MBC3: a 7-bit ROM bank (0 counts as 1), RAM banks 0-3 or a clock register,
// and the clock's latch, on cartridges with a clock.
void Mbc3WriteConsole(uint16_t address, uint8_t value) {
    if (address < 0x2000) {
        WriteRamEnable(value);
    } else if (address < 0x4000) {
        Machine.RomBankRegister = value & 0x7F;
        ShowRomBank(Machine.RomBankRegister == 0 ? 1 : uint32_t(Machine.RomBankRegister));
    } else if (address < 0x6000) {
        SelectRamBank(value & 3);
        if (Machine.Rtc.Present) SelectRtcRegister(value);
    } else if (Machine.Rtc.Present) {
        WriteRtcLatch(value);
    }
}

// MBC5: a 9-bit ROM bank, its low 8 bits at 0x2000-0x2FFF and bit 8 at
// 0x3000-0x3FFF, bank 0 included; RAM banks 0-15.
void Mbc5WriteConsole(uint16_t address, uint8_t value) {
    if (address < 0x2000) {
        WriteRamEnable(value);
    } else if (address < 0x3000) {
        Machine.RomBankRegister = (Machine.RomBankRegister & 0x100) | value;
        ShowRomBank(uint32_t(Machine.RomBankRegister));
    } else if (address < 0x4000) {
        Machine.RomBankRegister = (Machine.RomBankRegister & 0xFF) | ((value & 1) << 8);
        ShowRomBank(uint32_t(Machine.RomBankRegister));
    } else if (address < 0x6000) {
        SelectRamBank(value & 0x0F);
    }
}

// Every write to the ROM area goes to the controller; without one it is lost.
// Kept out of line, so that the Zolvo model's bus stays as it was.
[[gnu::noinline, gnu::cold]] bool BankControllerWriteConsole(uint16_t address, uint8_t value) {
    switch (Machine.CartType) {
    case 2: Mbc1WriteConsole(address, value); break;
    case 3: Mbc2WriteConsole(address, value); break;
    case 4: Mbc3WriteConsole(address, value); break;
    case 5: Mbc5WriteConsole(address, value); break;
    default: break;
    }
    return true;
}

// Offers a write to the ROM area to the cartridge's bank controller. Returns
// true if the controller took it. A bank write is rare, so the model is
// looked at here.
bool BankControllerWrite(uint16_t address, uint8_t value) {
    if (Machine.Model == MODEL_CONSOLE) return BankControllerWriteConsole(address, value);
    return BankControllerWriteZolvo(address, value);
}

// External RAM in the console model, where its pages are null (disabled,
// MBC2's, a clock register, or none): disabled or absent RAM reads 0xFF and
// takes no writes. MBC2's 512 half-bytes repeat through 0xA000-0xBFFF, and
// their upper half reads 1s.
// Kept out of line, so that the Zolvo model's decode stays as it was.
[[gnu::noinline, gnu::cold]] uint8_t ReadExternalRamConsole(uint16_t address);
[[gnu::noinline, gnu::cold]] void WriteExternalRamConsole(uint16_t address, uint8_t value);

// The machine kind that decides the banked pages: the colour machine, or a
// colour cartridge, whose machine becomes the colour one at its next reset.
bool ColourBanksPossible() {
    if (Machine.ColorMode == 1) return true;
    uint8_t colourFlag = Machine.RomImage[0x143];
    return colourFlag == 0x80 || colourFlag == 0xC0;
}

// The host bytes of external RAM's 0xA000 for plain reads, or null when the
// area is not plain RAM (say, a cartridge clock's register is selected in its
// place): then reads and writes there take the full decode.
const uint8_t* CartRamReadBase() {
    if (Machine.Rtc.Selected != 0) return nullptr;
    if (Machine.RamBankCount == 0) return &Machine.MemoryImage[0xA000];
    return CartRamByte(0xA000);
}

template <typename Byte>
void MapPages(Byte** table, unsigned firstPage, unsigned endPage, Byte* base) {
    for (unsigned page = firstPage; page < endPage; ++page) table[page] = base + (page - firstPage) * 256;
}

// ROM pages from `imageOffset` of the ROM image on; a page that a Game Genie
// code changes shows its patched copy instead (memory/cheats.h).
void MapRomPages(unsigned firstPage, unsigned endPage, size_t imageOffset) {
    MapPages(Machine.ReadPages, firstPage, endPage, static_cast<const uint8_t*>(Machine.RomImage + imageOffset));
    if (CheatRomPages == nullptr) [[likely]]
        return;
    for (unsigned page = firstPage; page < endPage; ++page)
        if (const uint8_t* copy = CheatRomPages[imageOffset / 256 + (page - firstPage)]) Machine.ReadPages[page] = copy;
}

// The switchable ROM bank at 0x4000-0x7FFF, which a ROM bank switch changes.
void MapRomBankPages() {
    if (Machine.RomImage == nullptr) return;
    int32_t bankOffset = Machine.CartType == 1 ? 0 : Machine.RomBankOffset;
    MapRomPages(0x40, 0x80, size_t(0x4000 + bankOffset));
}

// 0xA000-0xBFFF, which the other bank controller writes change (the RAM bank,
// a clock register selected in place of the RAM).
void MapExternalRamPages() {
    for (unsigned page = 0xA0; page < 0xC0; ++page) {
        Machine.ReadPages[page] = nullptr;
        Machine.WritePages[page] = nullptr;
    }
    if (Machine.RomImage == nullptr) return;
    if (Machine.Model == MODEL_CONSOLE) {
        // Only enabled plain RAM is read straight; everything else (and every
        // write, which marks the RAM dirty) takes the full decode.
        if (ExternalRamOn() && Machine.CartType != 3 && Machine.Rtc.Selected == 0 && Machine.RamBankCount != 0)
            MapPages(Machine.ReadPages, 0xA0, 0xC0, static_cast<const uint8_t*>(CartRamByte(0xA000)));
        return;
    }
    if (const uint8_t* cartRam = CartRamReadBase()) {
        MapPages(Machine.ReadPages, 0xA0, 0xC0, cartRam);
        // Writes to external RAM mark it dirty; without it the area is the image's own.
        if (Machine.RamBankCount == 0) MapPages(Machine.WritePages, 0xA0, 0xC0, &Machine.MemoryImage[0xA000]);
    }
}

}  // namespace

// Pages left null: writes to the bank controller (0x0000-0x7FFF), writes to
// VRAM (the renderer may have columns to draw first), writes to external RAM
// (they mark it dirty), the I/O page 0xFF00-0xFFFF, and on the colour machine
// VRAM, 0xD000-0xDFFF and its echo, whose banks VBK and SVBK pick at each
// access.
void RemapMemory() {
    const uint8_t** reads = Machine.ReadPages;
    uint8_t** writes = Machine.WritePages;
    for (unsigned page = 0; page < 256; ++page) {
        reads[page] = nullptr;
        writes[page] = nullptr;
    }
    if (Machine.RomImage == nullptr) return;  // every access takes the no-cartridge path
    uint8_t* memory = Machine.MemoryImage;
    bool colour = ColourBanksPossible();

    MapRomPages(0x00, 0x40, size_t(Machine.RomBank0Offset));  // 0 but in the console model's MBC1 mode 1
    MapRomBankPages();
    // The console model's processor is shut out of VRAM and OAM in some LCD
    // modes, so its accesses there always take the full decode.
    bool plainVideo = Machine.Model != MODEL_CONSOLE;
    if (!colour && plainVideo) MapPages(reads, 0x80, 0xA0, static_cast<const uint8_t*>(memory + 0x8000));
    MapExternalRamPages();
    // Work RAM, then its echo at 0xE000-0xFDFF.
    unsigned workEnd = colour ? 0xD0 : 0xE0;
    MapPages(reads, 0xC0, workEnd, static_cast<const uint8_t*>(memory + 0xC000));
    MapPages(writes, 0xC0, workEnd, memory + 0xC000);
    unsigned echoEnd = colour ? 0xF0 : 0xFE;
    MapPages(reads, 0xE0, echoEnd, static_cast<const uint8_t*>(memory + 0xC000));
    MapPages(writes, 0xE0, echoEnd, memory + 0xC000);
    // OAM and the unused bytes after it.
    if (!plainVideo) return;
    reads[0xFE] = memory + 0xFE00;
    writes[0xFE] = memory + 0xFE00;
}

namespace {

// The frame loop counts the clocked units' cycles late (core/clocked_units.h).
// The bus keeps the one rule for when they must be brought up to date: before
// a write to an I/O register below high RAM, or to a selected clock register,
// since such a write may change a counter or what a unit counts. Reads of the
// same addresses need nothing: counting never changes a byte a program can
// read, only a unit's act does, and acts come only in whole passes. The
// sanitizer build checks that rule on every such read.
inline bool TouchesClockedUnits(uint16_t address) {
    return (address >= 0xFF00 && address < 0xFF80) ||
           (address >= 0xA000 && address <= 0xBFFF && Machine.Rtc.Selected != 0);
}

inline uint8_t DecodeRead(uint16_t address) {
    const uint8_t* rom = Machine.RomImage;
    if (rom == nullptr) return 0;
    if (address >= 0xFF80) return Machine.MemoryImage[address];  // high RAM and IE: plain, first
    if (address < 0x8000) {
        if (address < 0x4000) return rom[address + Machine.RomBank0Offset];
        if (Machine.CartType == 1) return rom[address];
        return rom[address + Machine.RomBankOffset];
    }
    if (address >= 0xE000 && address <= 0xFDFF) address -= 0x2000;
    if (Machine.ColorMode == 1) {
        if ((Machine.MemoryImage[REG_VBK] & 1) && address <= 0x9FFF) return Machine.VramBank1[address];
        if (address >= 0xD000 && address <= 0xDFFF) return *WramBankByte(address);
        if (address == REG_BCPD || address == REG_OCPD) return ReadPaletteDataRegister(address);
    }
    // A selected clock register (only ever on cartridges with a clock) hides
    // the RAM; the console model's external RAM has its own decode.
    if (address >= 0xA000 && address <= 0xBFFF && (Machine.Rtc.Selected != 0 || Machine.Model == MODEL_CONSOLE))
        return Machine.Model == MODEL_CONSOLE ? ReadExternalRamConsole(address) : ReadRtcRegister();
    if (Machine.RamBankCount != 0 && address >= 0xA000 && address <= 0xBFFF) return *CartRamByte(address);
    return Machine.MemoryImage[address];
}

#ifdef ZOLVO_CHECK_SETTLED_READS
// The units are brought up to date (which leaves the frame loop's budget
// ending at the same event), and the byte read must not have changed.
uint8_t CheckedRead(uint16_t address) {
    uint8_t value = DecodeRead(address);
    if (!TouchesClockedUnits(address)) return value;
    SettleUnits();
    if (DecodeRead(address) != value) {
        std::fprintf(stderr, "read of 0x%04X changed when the clocked units were brought up to date\n", address);
        std::abort();
    }
    return value;
}
#endif

}  // namespace

uint8_t ReadByteSlow(uint16_t address) {
#ifdef ZOLVO_CHECK_SETTLED_READS
    return CheckedRead(address);
#else
    return DecodeRead(address);
#endif
}

void WriteByteSlow(uint16_t address, uint8_t value) {
    if (Machine.RomImage == nullptr) return;
    if (address < 0x8000 && BankControllerWrite(address, value)) {
        MapExternalRamPages();  // a RAM bank or a clock register may now show at 0xA000
        return;
    }
    if (address >= 0xFF80) {  // high RAM and IE: plain, first
        Machine.MemoryImage[address] = value;
        return;
    }
    // What the frame loop defers is done before a write can change it: the
    // background columns due before VRAM or a register changes, and the
    // clocked units' counting before a write to an I/O or clock register
    // changes a counter or what counts.
    if (address >= 0xFF00 || (address >= 0x8000 && address <= 0x9FFF)) DrawDueColumns();
    if (TouchesClockedUnits(address)) SettleUnitsForChange();
    if (address >= 0xE000 && address <= 0xFDFF) address -= 0x2000;
    if (Machine.ColorMode == 1) {
        if (address >= 0xD000 && address <= 0xDFFF) {
            *WramBankByte(address) = value;
            return;
        }
        if (address == REG_HDMA5) WriteHdma5(value);
        if ((Machine.MemoryImage[REG_VBK] & 1) && address >= 0x8000 && address <= 0x9FFF) {
            Machine.VramBank1[address] = value;
            return;
        }
        if (address == REG_BCPD) WritePaletteData(PALETTE_SET_BG, value);
        if (address == REG_OCPD) WritePaletteData(PALETTE_SET_OBJ, value);
    }
    // Registers 0xFF00-0xFF49 carry their side effects; all above are plain stores.
    if (address >= 0xFF00 && address <= 0xFF49) WriteIoRegister(address, value);
    if (address >= 0xA000 && address <= 0xBFFF && (Machine.Rtc.Selected != 0 || Machine.Model == MODEL_CONSOLE)) {
        if (Machine.Model == MODEL_CONSOLE)
            WriteExternalRamConsole(address, value);
        else
            WriteRtcRegister(value);
        return;
    }
    if (Machine.RamBankCount != 0 && address >= 0xA000 && address <= 0xBFFF) {
        *CartRamByte(address) = value;
        Machine.CartRamDirty = 1;
        return;
    }
    Machine.MemoryImage[address] = value;
}

namespace {

uint8_t ReadExternalRamConsole(uint16_t address) {
    if (!ExternalRamOn()) return 0xFF;
    if (Machine.CartType == 3) return uint8_t(0xF0 | Machine.CartRam[(address - 0xA000) & 0x1FF]);
    if (Machine.Rtc.Selected != 0) return ReadRtcRegister();
    if (Machine.RamBankCount == 0) return 0xFF;
    return *CartRamByte(address);
}

void WriteExternalRamConsole(uint16_t address, uint8_t value) {
    if (!ExternalRamOn()) return;
    if (Machine.CartType == 3) {
        Machine.CartRam[(address - 0xA000) & 0x1FF] = value & 0x0F;
        Machine.CartRamDirty = 1;
        return;
    }
    if (Machine.Rtc.Selected != 0) {
        WriteRtcRegister(value);
        return;
    }
    if (Machine.RamBankCount == 0) return;
    *CartRamByte(address) = value;
    Machine.CartRamDirty = 1;
}

}  // namespace

void SetRomBank(uint32_t bank) {
    if (bank == 0) bank = 1;
    // A refused header never leaves a loaded cartridge without a bank count;
    // the guard only keeps a broken state from dividing by zero.
    if (Machine.RomBankCount != 0) bank %= Machine.RomBankCount;
    if (bank == 0) bank = 1;
    Machine.RomBankOffset = int32_t(bank * 0x4000 - 0x4000);
    MapRomBankPages();
}

void Mbc1SetBankLow(uint8_t value) {
    Machine.RomBankRegister = (Machine.RomBankRegister & 0x60) | value;
    SetRomBank(uint32_t(Machine.RomBankRegister));
}

void Mbc1SetBankHigh(uint8_t value) {
    Machine.RomBankRegister = (Machine.RomBankRegister & 0x1F) | ((value & 3) << 5);
    SetRomBank(uint32_t(Machine.RomBankRegister));
}

void Mbc5SetBankLow(uint8_t value) {
    Machine.RomBankRegister = (Machine.RomBankRegister & 0x100) | value;
    SetRomBank(uint32_t(Machine.RomBankRegister));
}

void Mbc5SetBankHigh(uint8_t value) {
    if (value & 1)
        Machine.RomBankRegister |= 0x100;
    else
        Machine.RomBankRegister &= 0xFF;
    SetRomBank(uint32_t(Machine.RomBankRegister));
}

void PushPC() { PushWord(Machine.Registers.PC); }

void WalkConsoleBankState(StateStream& s) {
    if (Machine.Model != MODEL_CONSOLE) return;
    Walk(s, Machine.RomBank0Offset);
    Walk(s, Machine.CartRamEnabled);
}

void WalkMemoryState(StateStream& s) {
    Walk(s, Machine.MemoryImage);
    Walk(s, Machine.ColorMode);
    Walk(s, Machine.RomBankOffset);
    Walk(s, Machine.RomBankRegister);
    Walk(s, Machine.Mbc1Mode);
    Walk(s, Machine.RamBank);
    WalkBytes(s, &Machine.VramBank1[0x8000], 0x2000);  // the only part in use
    WalkBytes(s, Machine.WramBanks, sizeof Machine.WramBanks);
    Walk(s, Machine.CartRam);
}
