// Loading a cartridge ROM image and decoding its header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t CARTRIDGE_HEADER_SIZE = 0x150;  // a file must hold the whole header
constexpr size_t LARGEST_CARTRIDGE = 512 * 16384;  // the largest ROM a header can declare (8 MB, code 0x08)

// What the header's codes choose: the bank controller (1 none, 2 MBC1, 3
// MBC2, 4 MBC3, 5 MBC5) and the ROM and RAM bank counts. A code the tables do
// not know keeps the value of the cartridge loaded before.
struct CartridgeKind {
    int32_t CartType = 0;
    uint32_t RomBanks = 0;
    int32_t RamBanks = 0;
};

// The verdict on an image and the facts a load takes from its header.
struct CartridgeHeader {
    bool Accepted = false;
    std::string Reason;  // why it is refused, to follow "Cannot load <name>: "
    char Title[17] = {};
    uint8_t TypeCode = 0;     // byte 0x147
    uint8_t RamSizeCode = 0;  // byte 0x149
    CartridgeKind Kind;
};

// Decodes the header of `size` bytes at `data`; `previous` is the kind of
// the cartridge loaded before (all 0 for none). Pure: reads nothing else.
CartridgeHeader DecodeCartridgeHeader(const uint8_t* data, size_t size, const CartridgeKind& previous);

// "Cannot load "<name>": <reason>."
std::string RefusalMessage(const char* name, const std::string& reason);

// The kind of the running cartridge (emulation thread).
CartridgeKind RunningCartridgeKind();

// Makes an accepted image the running cartridge: title, kind, RomImage, the
// clock. Returns false, changing nothing, when the ROM cannot be allocated.
bool InstallCartridge(const CartridgeHeader& header, const uint8_t* data, size_t size);

// Decodes and installs an image in memory the way a load does, without the
// resets around it; false, changing nothing, for a refused image.
bool LoadCartridgeImage(const uint8_t* data, size_t size);

// The check of an image in memory against the running cartridge (`name` is
// used in the message).
bool CheckCartridgeImage(const uint8_t* data, size_t size, const char* name, std::string* why);

// Frees RomImage (program end).
void FreeRomImage();
