// Drives the cartridge file check and the header decoding alone, and checks
// that what they leave describes one consistent cartridge.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "door/machine_door.h"
#include "core/platform.h"
#include "door/battery_save.h"

namespace {

// A failed expectation is a finding: stop with a message the fuzzer shows.
void Expect(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

bool KnownBankCount(uint32_t banks) {
    for (uint32_t known : {2u, 4u, 8u, 16u, 32u, 64u, 128u, 256u, 512u, 72u, 80u, 96u})
        if (banks == known) return true;
    return false;
}

// In memory when possible: rewriting a file on a disk file system every input
// waits for the disk (a truncated file is flushed when it is closed).
std::string InputFile() {
    static std::string path = [] {
        char name[64];
        std::snprintf(name, sizeof name, "%s/zolvo-fuzz-header-XXXXXX",
                      access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        int fd = mkstemp(name);
        Expect(fd >= 0, "a temporary file can be made");
        close(fd);
        static std::string made = name;
        std::atexit([] { unlink(made.c_str()); });
        return made;
    }();
    return path;
}

// The file check must agree with the check of the same bytes in memory.
void CheckThroughAFile(const uint8_t* data, size_t size, bool imageAccepted) {
    const std::string& path = InputFile();
    FILE* file = std::fopen(path.c_str(), "wb");
    Expect(file != nullptr, "the temporary file opens");
    if (size) std::fwrite(data, 1, size, file);
    std::fclose(file);
    std::string why;
    bool fileAccepted = CheckCartridgeFile(path.c_str(), &why);
    Expect(fileAccepted == imageAccepted, "file and image checks agree");
    Expect(fileAccepted == why.empty(), "a refusal says why, an acceptance does not");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The machine as the program starts it, once.
    static bool started = (SetFramePixelFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640), StartMachine(), true);
    (void)started;
    // No cartridge before each input, so that the header alone decides.
    UnloadCartridge();

    std::string why;
    bool accepted = CheckCartridgeBytes(data, size, "input", &why);
    CheckThroughAFile(data, size, accepted);
    if (!accepted) return 0;

    Expect(LoadCartridgeBytes(data, size), "an accepted image loads");
    CartridgeView cartridge = LoadedCartridge();
    Expect(cartridge.Rom != nullptr, "an accepted image has a ROM");
    Expect(KnownBankCount(cartridge.RomBanks), "the ROM bank count is one of the table's");
    Expect(cartridge.Kind >= 0 && cartridge.Kind <= 5, "the cartridge kind is known");
    Expect(cartridge.RamBanks == 0 || cartridge.RamBanks == 1 || cartridge.RamBanks == 4 || cartridge.RamBanks == 16,
           "the RAM bank count is one of the table's");
    Expect(std::strlen(cartridge.Title) <= 16, "the title has at most 16 characters");
    Expect(std::strncmp(cartridge.Caption, "Mirt - ", 7) == 0, "the caption starts with \"Mirt - \"");
    Expect(BatteryRamSize() <= cartridge.RamCapacity, "battery RAM fits in the cartridge RAM");
    size_t romBytes = CARTRIDGE_ROM_BANK * cartridge.RomBanks;
    size_t tail = size < romBytes ? size : romBytes;
    Expect(std::memcmp(cartridge.Rom, data, tail) == 0, "the ROM starts with the file's bytes");

    std::string name(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
    name = name.substr(0, name.find('\0'));
    std::string save = BatterySavePath(name);
    Expect(save.size() >= 4 && save.compare(save.size() - 4, 4, ".sav") == 0, "a save path ends in .sav");
    return 0;
}
