// Cartridge loading: the header tables, the title and caption, and RomImage.
#include "memory/cartridge.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>

#include "core/machine_state.h"
#include "memory/address_space.h"
#include "memory/cheats.h"
#include "memory/real_time_clock.h"

namespace {

// 384 bytes (0x180) cover the whole header, which ends at 0x150, so every header byte read below
// lies inside this buffer.
constexpr size_t HEADER_READ_SIZE = 384;

struct CodeEntry {
    uint8_t Code;
    uint32_t Value;
};

// A type code missing here (0x04, for example) is not matched, so the decoded kind keeps the
// previous cartridge's controller.
constexpr CodeEntry CART_TYPES[] = {
    {0x00, 1}, {0x01, 2}, {0x02, 2}, {0x03, 2}, {0x05, 3}, {0x06, 3}, {0x08, 1},
    {0x09, 1}, {0x0F, 4}, {0x10, 4}, {0x11, 4}, {0x12, 4}, {0x13, 4}, {0x19, 5},
    {0x1A, 5}, {0x1B, 5}, {0x1C, 5}, {0x1D, 5}, {0x1E, 5},
};

// Values count 16 KB banks: code 0x05 gives 64 banks, 1 MB; code 0x08 gives 512, the
// LARGEST_CARTRIDGE bound.
constexpr CodeEntry ROM_SIZES[] = {
    {0x00, 2},  {0x01, 4},   {0x02, 8},   {0x03, 16}, {0x04, 32}, {0x05, 64},
    {0x06, 128}, {0x07, 256}, {0x08, 512}, {0x52, 72}, {0x53, 80}, {0x54, 96},
};

// Codes 0x01 and 0x02 both give one bank; BatteryRamSize later tells 0x01 apart to save only 2048
// bytes.
constexpr CodeEntry RAM_SIZES[] = {
    {0x00, 0}, {0x01, 1}, {0x02, 1}, {0x03, 4}, {0x04, 16},
};

// Looks `code` up; a code outside the table leaves `value` as it was.
template <size_t N>
void LookUp(const CodeEntry (&table)[N], uint8_t code, auto& value) {
    for (const CodeEntry& entry : table)
        if (entry.Code == code) {
            // Entry values are uint32_t while CartType and RamBanks are int32_t, so the value is
            // cast to the target's own type.
            value = static_cast<std::remove_reference_t<decltype(value)>>(entry.Value);
            return;
        }
}

// A header as a short file gives it: bytes past the end read as 0xFF.
void ReadHeaderBytes(const uint8_t* data, size_t size, uint8_t (&header)[HEADER_READ_SIZE]) {
    // A 0x100-byte file leaves header[0x147] at 0xFF, which no table knows, so that field keeps
    // its previous value.
    std::memset(header, 0xFF, sizeof header);
    if (size != 0) std::memcpy(header, data, std::min(size, sizeof header));  // an empty file may come as null
}

}  // namespace

CartridgeHeader DecodeCartridgeHeader(const uint8_t* data, size_t size, const CartridgeKind& previous) {
    uint8_t header[HEADER_READ_SIZE];
    ReadHeaderBytes(data, size, header);
    CartridgeHeader decoded;
    // The title takes at most 16 bytes from 0x134; a 0x80 or 0xC0 byte ends it like a zero, and
    // the zeroed Title[17] stays terminated.
    for (int i = 0; i < 16; ++i) {
        uint8_t byte = header[0x134 + i];
        if (byte == 0x80 || byte == 0xC0) byte = 0;
        decoded.Title[i] = char(byte);
        if (byte == 0) break;
    }
    decoded.TypeCode = header[0x147];
    decoded.RamSizeCode = header[0x149];
    // Starting from `previous` is what lets unknown codes inherit the running cartridge's values.
    decoded.Kind = previous;
    LookUp(CART_TYPES, header[0x147], decoded.Kind.CartType);
    LookUp(ROM_SIZES, header[0x148], decoded.Kind.RomBanks);
    LookUp(RAM_SIZES, header[0x149], decoded.Kind.RamBanks);
    // A short file is refused even when its codes decoded; RomBanks is 0 only when the code is
    // unknown and no cartridge ran before.
    if (size < CARTRIDGE_HEADER_SIZE) {
        decoded.Reason = "the file is " + std::to_string(size) + " bytes long, shorter than a cartridge header (" +
                         std::to_string(CARTRIDGE_HEADER_SIZE) + " bytes)";
    } else if (decoded.Kind.RomBanks == 0) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", header[0x148]);
        decoded.Reason = std::string("its ROM size code ") + code + " is unknown";
    } else {
        decoded.Accepted = true;
    }
    return decoded;
}

std::string RefusalMessage(const char* name, const std::string& reason) {
    return std::string("Cannot load \"") + name + "\": " + reason + ".";
}

CartridgeKind RunningCartridgeKind() { return {Machine.CartType, Machine.RomBankCount, Machine.RamBankCount}; }

bool CheckCartridgeImage(const uint8_t* data, size_t size, const char* name, std::string* why) {
    CartridgeHeader header = DecodeCartridgeHeader(data, size, RunningCartridgeKind());
    if (!header.Accepted && why) *why = RefusalMessage(name, header.Reason);
    return header.Accepted;
}

bool InstallCartridge(const CartridgeHeader& header, const uint8_t* data, size_t size) {
    // The ROM's size follows the header, not the file: a 32 KB file declaring code 0x05 gets 1 MB,
    // 32 KB copied and the rest 0xFF.
    size_t romSize = size_t(header.Kind.RomBanks) * ROM_BANK_SIZE;
    uint8_t* rom = new (std::nothrow) uint8_t[romSize];
    if (!rom) return false;
    // A file shorter than its header declares loads what it has; the rest reads 0xFF.
    size_t present = std::min(size, romSize);
    std::memcpy(rom, data, present);
    std::memset(rom + present, 0xFF, romSize - present);

    std::memcpy(Machine.CartTitle, header.Title, sizeof header.Title);
    Machine.CartType = header.Kind.CartType;
    Machine.RomBankCount = header.Kind.RomBanks;
    Machine.RamBankCount = header.Kind.RamBanks;
    Machine.CartTypeCode = header.TypeCode;
    Machine.RamSizeCode = header.RamSizeCode;
    // The old image is freed only after the new one was allocated, and RemapMemory runs last, once
    // the kind and RomImage are set.
    StartRealTimeClock(header.TypeCode);
    DropCheats();  // they were the old cartridge's
    delete[] Machine.RomImage;
    Machine.RomImage = rom;
    RemapMemory();
    return true;
}

bool LoadCartridgeImage(const uint8_t* data, size_t size) {
    CartridgeHeader header = DecodeCartridgeHeader(data, size, RunningCartridgeKind());
    // Only an unknown ROM size stops this load; a file shorter than the header still installs.
    if (header.Kind.RomBanks == 0) return false;  // nothing to load
    return InstallCartridge(header, data, size);
}

void FreeRomImage() {
    // Cheats go first because their page copies were taken from the image freed next.
    DropCheats();
    delete[] Machine.RomImage;
    Machine.RomImage = nullptr;
    RemapMemory();
}
