// Battery saves: reading the save file into cartridge RAM, noticing changes,
// and replacing the file without ever leaving it half written.
#include "memory/battery_save.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/machine_state.h"
#include "core/platform.h"
#include "memory/file_replace.h"

namespace {

int64_t SteadyClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr int64_t CHECK_INTERVAL_MS = 1000;
constexpr size_t MBC2_RAM_SIZE = 512;
constexpr size_t SMALL_RAM_SIZE = 2048;  // RAM size code 0x01

// The save of the running cartridge.
struct BatterySaveState {
    bool Active = false;              // the cartridge has battery RAM and a save path
    bool CheckEveryFrame = false;     // no dirty flag tells of changes: compare at each check
    bool RetryPending = false;        // the last write failed: try again at the next check
    bool FailureReported = false;     // a failed write was reported and none succeeded since
    std::string Path;
    std::vector<uint8_t> Saved;       // the RAM as the file holds it (or held it when read)
    int64_t NextCheckMs = 0;
};

BatterySaveState Save;

void Report(const std::string& message) {
    if (Platform.ReportSaveProblem) Platform.ReportSaveProblem(message.c_str());
}

// Writes the RAM if it differs from what the file holds. A failure is
// reported once per run of failures (`always` reports it regardless: the last
// chance before the RAM is gone), and the write is retried at the next check.
void WriteIfChanged(bool always) {
    const uint8_t* ram = BatteryRamBytes();
    if (std::memcmp(ram, Save.Saved.data(), Save.Saved.size()) == 0) {
        Save.RetryPending = false;
        return;
    }
    std::string error;
    if (ReplaceFile(Save.Path, ram, Save.Saved.size(), &error, BatterySaveStopBeforeRename)) {
        std::memcpy(Save.Saved.data(), ram, Save.Saved.size());
        Save.RetryPending = false;
        Save.FailureReported = false;
        return;
    }
    Save.RetryPending = true;
    if (always || !Save.FailureReported)
        Report("Cannot write the save file \"" + Save.Path + "\": " + error +
               ". The previous save file is unchanged.");
    Save.FailureReported = true;
}

// Reads the save file into the RAM. A file of another size loads what fits.
// A file that is missing is a first start; other problems are reported. The
// file is only replaced once the game changes its RAM.
void ReadSaveFile(uint8_t* ram, size_t size) {
    FILE* file = std::fopen(Save.Path.c_str(), "rb");
    if (!file) {
        if (errno != ENOENT)
            Report("Cannot read the save file \"" + Save.Path + "\": " + std::strerror(errno) +
                   ". The game starts without it; the file stays as it is until the game saves.");
        return;
    }
    std::vector<uint8_t> bytes(size + 1);  // one more, to tell a longer file
    size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    bool failed = std::ferror(file) != 0;
    int readErrno = errno;
    bool longer = got > size;
    std::fclose(file);
    if (failed) {
        Report("Cannot read the save file \"" + Save.Path + "\": " + std::strerror(readErrno) +
               ". The game starts without it; the file stays as it is until the game saves.");
        return;
    }
    size_t used = longer ? size : got;
    std::memcpy(ram, bytes.data(), used);
    if (got != size) {
        struct stat info {};
        long long fileSize = ::stat(Save.Path.c_str(), &info) == 0 ? (long long)info.st_size : (long long)got;
        Report("The save file \"" + Save.Path + "\" is " + std::to_string(fileSize) +
               " bytes long, but the cartridge keeps " + std::to_string(size) + " bytes; the first " +
               std::to_string(used) + " were loaded. The file stays as it is until the game saves.");
    }
}

}  // namespace

bool BatterySavesEnabled = true;
bool BatterySaveStopBeforeRename = false;
int64_t (*BatterySaveClock)() = SteadyClockMs;

bool CartridgeHasBattery(uint8_t typeCode) {
    switch (typeCode) {
    case 0x03: case 0x06: case 0x09: case 0x0F: case 0x10: case 0x13: case 0x1B: case 0x1E:
        return true;
    default:
        return false;
    }
}

size_t BatteryRamSize() {
    if (Machine.RomImage == nullptr || !CartridgeHasBattery(Machine.CartTypeCode)) return 0;
    // MBC2 keeps its 512 bytes at 0xA000-0xA1FF whatever the header's RAM size says.
    if (Machine.CartTypeCode == 0x06) return MBC2_RAM_SIZE;
    if (Machine.RamBankCount <= 0) return 0;
    if (Machine.RamSizeCode == 0x01 && Machine.RamBankCount == 1) return SMALL_RAM_SIZE;
    return size_t(Machine.RamBankCount) * CART_RAM_BANK_SIZE;
}

uint8_t* BatteryRamBytes() {
    // Without external RAM banks the bus serves 0xA000-0xBFFF from MemoryImage;
    // with them, MBC2 never switches RAM banks, so its bytes are bank 0.
    if (Machine.RamBankCount == 0) return &Machine.MemoryImage[0xA000];
    return Machine.CartRam;
}

std::string BatterySavePath(const std::string& romPath) {
    size_t nameStart = romPath.find_last_of('/');
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = romPath.find_last_of('.');
    // A dot that opens the name (".hidden") or sits in a folder name is no extension.
    if (dot == std::string::npos || dot <= nameStart) return romPath + ".sav";
    return romPath.substr(0, dot) + ".sav";
}

void StartBatterySave(const char* romPath) {
    Save = BatterySaveState{};
    size_t size = BatteryRamSize();
    if (!BatterySavesEnabled || size == 0 || romPath == nullptr || romPath[0] == '\0') return;
    Save.Path = BatterySavePath(romPath);
    uint8_t* ram = BatteryRamBytes();
    ReadSaveFile(ram, size);
    Save.Saved.assign(ram, ram + size);
    Save.CheckEveryFrame = Machine.RamBankCount == 0;  // MBC2 in MemoryImage: no dirty flag
    Save.Active = true;
    Machine.CartRamDirty = 0;
    Save.NextCheckMs = BatterySaveClock() + CHECK_INTERVAL_MS;
}

void MaybeWriteBatterySave() {
    if (!Save.Active) return;
    if (!Machine.CartRamDirty && !Save.CheckEveryFrame && !Save.RetryPending) return;
    int64_t now = BatterySaveClock();
    if (now < Save.NextCheckMs) return;
    Save.NextCheckMs = now + CHECK_INTERVAL_MS;
    Machine.CartRamDirty = 0;
    WriteIfChanged(false);
}

void FinishBatterySave() {
    if (Save.Active) {
        Machine.CartRamDirty = 0;
        WriteIfChanged(true);
    }
    Save = BatterySaveState{};
}
