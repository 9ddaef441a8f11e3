// Cartridge loading: the header tables, the title and caption, and RomImage.
#include "memory/cartridge.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>

#include "core/machine_state.h"
#include "core/platform.h"
#include "memory/address_space.h"
#include "memory/real_time_clock.h"

namespace {

constexpr size_t HEADER_READ_SIZE = 384;
constexpr size_t LARGEST_ROM = 256 * ROM_BANK_SIZE;

struct CodeEntry {
    uint8_t Code;
    uint32_t Value;
};

constexpr CodeEntry CART_TYPES[] = {
    {0x00, 1}, {0x01, 2}, {0x02, 2}, {0x03, 2}, {0x05, 3}, {0x06, 3}, {0x08, 1},
    {0x09, 1}, {0x0F, 4}, {0x10, 4}, {0x11, 4}, {0x12, 4}, {0x13, 4}, {0x19, 5},
    {0x1A, 5}, {0x1B, 5}, {0x1C, 5}, {0x1D, 5}, {0x1E, 5},
};

constexpr CodeEntry ROM_SIZES[] = {
    {0x00, 2},  {0x01, 4},   {0x02, 8},   {0x03, 16}, {0x04, 32}, {0x05, 64},
    {0x06, 128}, {0x07, 256}, {0x52, 72}, {0x53, 80}, {0x54, 96},
};

constexpr CodeEntry RAM_SIZES[] = {
    {0x00, 0}, {0x01, 1}, {0x02, 1}, {0x03, 4}, {0x04, 16},
};

// Looks `code` up; a code outside the table leaves `value` as it was.
template <size_t N>
void LookUp(const CodeEntry (&table)[N], uint8_t code, auto& value) {
    for (const CodeEntry& entry : table)
        if (entry.Code == code) {
            value = static_cast<std::remove_reference_t<decltype(value)>>(entry.Value);
            return;
        }
}

bool Refuse(std::string* why, const char* name, const std::string& reason) {
    if (why) *why = std::string("Cannot load \"") + name + "\": " + reason + ".";
    return false;
}

// Reads at most `limit` bytes from the start of the file.
bool ReadFileStart(const char* path, size_t limit, std::vector<uint8_t>& out, std::string* error) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    out.resize(limit);
    size_t got = std::fread(out.data(), 1, limit, file);
    bool failed = std::ferror(file) != 0;
    int readErrno = errno;
    std::fclose(file);
    if (failed) {
        if (error) *error = std::string("it cannot be read (") + std::strerror(readErrno) + ")";
        return false;
    }
    out.resize(got);
    return true;
}

}  // namespace

bool CheckCartridgeImage(const uint8_t* data, size_t size, const char* name, std::string* why) {
    if (size < CARTRIDGE_HEADER_SIZE)
        return Refuse(why, name,
                      "the file is " + std::to_string(size) + " bytes long, shorter than a cartridge header (" +
                          std::to_string(CARTRIDGE_HEADER_SIZE) + " bytes)");
    uint32_t banks = Machine.RomBankCount;
    LookUp(ROM_SIZES, data[0x148], banks);
    if (banks == 0) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", data[0x148]);
        return Refuse(why, name, std::string("its ROM size code ") + code + " is unknown");
    }
    return true;
}

bool CheckCartridgeFile(const char* path, std::string* why) {
    struct stat info;
    if (path[0] == '\0') return Refuse(why, path, "no file was given");
    if (stat(path, &info) != 0) return Refuse(why, path, std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return Refuse(why, path, "it is a folder, not a cartridge file");
    std::vector<uint8_t> header;
    std::string error;
    if (!ReadFileStart(path, CARTRIDGE_HEADER_SIZE, header, &error)) return Refuse(why, path, error);
    return CheckCartridgeImage(header.data(), header.size(), path, why);
}

void (*CartridgeLoaded)() = nullptr;

void LoadCartridgeImage(const uint8_t* data, size_t size) {
    // The header; bytes past the end of a short file read as 0xFF.
    uint8_t header[HEADER_READ_SIZE];
    std::memset(header, 0xFF, sizeof header);
    std::memcpy(header, data, std::min(size, sizeof header));

    // Decide everything first, so that a failed allocation changes nothing.
    char title[17] = {};
    for (int i = 0; i < 16; ++i) {
        uint8_t byte = header[0x134 + i];
        if (byte == 0x80 || byte == 0xC0) byte = 0;
        title[i] = char(byte);
        if (byte == 0) break;
    }
    int32_t cartType = Machine.CartType;
    uint32_t romBanks = Machine.RomBankCount;
    int32_t ramBanks = Machine.RamBankCount;
    LookUp(CART_TYPES, header[0x147], cartType);
    LookUp(ROM_SIZES, header[0x148], romBanks);
    LookUp(RAM_SIZES, header[0x149], ramBanks);
    if (romBanks == 0) return;  // refused by the check; nothing to load

    size_t romSize = size_t(romBanks) * ROM_BANK_SIZE;
    uint8_t* rom = new (std::nothrow) uint8_t[romSize];
    if (!rom) {
        if (Platform.ReportLoadFailure) Platform.ReportLoadFailure("Cannot load the cartridge: out of memory.");
        return;
    }
    // A file shorter than its header declares loads what it has; the rest reads 0xFF.
    size_t present = std::min(size, romSize);
    std::memcpy(rom, data, present);
    std::memset(rom + present, 0xFF, romSize - present);

    std::memcpy(Machine.CartTitle, title, sizeof title);
    Machine.CartType = cartType;
    Machine.RomBankCount = romBanks;
    Machine.RamBankCount = ramBanks;
    Machine.CartTypeCode = header[0x147];
    Machine.RamSizeCode = header[0x149];
    StartRealTimeClock(header[0x147]);
    delete[] Machine.RomImage;
    Machine.RomImage = rom;
    RemapMemory();

    char directory[PATH_CAPACITY];
    if (Platform.GetCurrentDirectory && Platform.GetCurrentDirectory(directory, sizeof directory))
        StoreSharedPath(Machine.RomDirectory, directory);
    // The caption and letting the machine run belong to the layer that drives it.
    if (CartridgeLoaded) CartridgeLoaded();
}

void LoadCartridge(const char* path) {
    std::vector<uint8_t> image;
    std::string error;
    if (!ReadFileStart(path, LARGEST_ROM, image, &error) || image.size() < CARTRIDGE_HEADER_SIZE) {
        // The file changed since it was checked: leave the machine as it is.
        if (Platform.ReportLoadFailure) {
            std::string message;
            CheckCartridgeFile(path, &message);
            if (message.empty()) message = std::string("Cannot load \"") + path + "\".";
            Platform.ReportLoadFailure(message.c_str());
        }
        return;
    }
    LoadCartridgeImage(image.data(), image.size());
}

void FreeRomImage() {
    delete[] Machine.RomImage;
    Machine.RomImage = nullptr;
    RemapMemory();
}
