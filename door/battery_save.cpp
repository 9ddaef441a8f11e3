// Battery saves: reading the save file into cartridge RAM, noticing changes,
// and replacing the file without ever leaving it half written.
#include "door/battery_save.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/machine_state.h"
#include "core/platform.h"
#include "files/cartridge_stem.h"
#include "files/file_read.h"
#include "files/file_replace.h"
#include "memory/real_time_clock.h"

namespace {

int64_t SteadyClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t UnixSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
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
    bool HasClock = false;            // the file holds the cartridge clock after the RAM
    // With a clock, every write replaces the file, since the clock moved on;
    // but a file that could not be read is kept until the game changes something.
    bool ClockDue = false;
    std::string Path;
    std::vector<uint8_t> Saved;       // the RAM as the file holds it (or held it when read)
    int64_t NextCheckMs = 0;
};

BatterySaveState Save;

void Report(const std::string& message) {
    if (Platform.ReportSaveProblem) Platform.ReportSaveProblem(message.c_str());
}

// Writes the RAM if it differs from what the file holds. A cartridge with a
// clock is written whenever this is called (ClockDue), its clock stamped with
// the host time of the write, since the clock runs on while the program is
// closed. A failure is reported once per run of failures (`always` reports it
// regardless: the last chance before the RAM is gone), and the write is
// retried at the next check.
void WriteIfChanged(bool always) {
    const uint8_t* ram = BatteryRamBytes();
    size_t size = Save.Saved.size();
    bool ramChanged = size != 0 && std::memcmp(ram, Save.Saved.data(), size) != 0;
    if (!ramChanged && !Save.ClockDue) {
        Save.RetryPending = false;
        return;
    }
    std::vector<uint8_t> file(ram, ram + size);
    if (Save.HasClock) AppendRtcSaveBlock(file, BatterySaveHostTime());
    std::string error;
    if (ReplaceFile(Save.Path, file.data(), file.size(), &error, BatterySaveStopBeforeRename)) {
        if (size != 0) std::memcpy(Save.Saved.data(), ram, size);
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

// Reads the save file into the RAM, and the clock block after it for a
// cartridge with a clock (none: the clock starts at 0). A file of another size
// loads what fits of the RAM. A file that is missing is a first start; other
// problems are reported, and then the file is only replaced once the game
// changes its RAM (or sets its clock). Returns false if a problem was reported.
bool ReadSaveFile(uint8_t* ram, size_t size) {
    size_t largest = size + (Save.HasClock ? RTC_SAVE_BLOCK_SIZE : 0);
    std::vector<uint8_t> bytes;  // one byte more than the largest, to tell a longer file
    std::string error;
    FileReadResult read = ReadFileBounded(Save.Path.c_str(), largest, bytes, &error);
    if (read == FILE_MISSING) return true;  // a first start
    if (read != FILE_READ) {
        Report("Cannot read the save file \"" + Save.Path + "\": " + error +
               ". The game starts without it; the file stays as it is until the game saves.");
        return false;
    }
    size_t got = bytes.size();
    bool longer = got > size;
    size_t used = longer ? size : got;
    if (used != 0) std::memcpy(ram, bytes.data(), used);
    size_t block = got - used;
    if (Save.HasClock && (block == RTC_SAVE_BLOCK_SIZE || block == RTC_SHORT_SAVE_BLOCK_SIZE) && used == size) {
        LoadRtcSaveBlock(bytes.data() + size, block, BatterySaveHostTime());
        return true;
    }
    if (got != size) {
        struct stat info {};
        long long fileSize = ::stat(Save.Path.c_str(), &info) == 0 ? (long long)info.st_size : (long long)got;
        std::string kept = std::to_string(size) + " bytes";
        if (Save.HasClock) kept += " and a clock of " + std::to_string(RTC_SAVE_BLOCK_SIZE) + " bytes";
        Report("The save file \"" + Save.Path + "\" is " + std::to_string(fileSize) + " bytes long, but the cartridge keeps " +
               kept + "; the first " + std::to_string(used) + " were loaded" +
               (Save.HasClock ? " and the clock starts at 0" : "") +
               ". The file stays as it is until the game saves.");
        return false;
    }
    return true;
}

}  // namespace

bool BatterySavesEnabled = true;
bool BatterySaveStopBeforeRename = false;
int64_t (*BatterySaveClock)() = SteadyClockMs;
int64_t (*BatterySaveHostTime)() = UnixSeconds;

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
    // The console model keeps MBC2's built-in half-bytes at the start of the
    // cartridge RAM (memory/address_space.cpp).
    if (Machine.Model == MODEL_CONSOLE && Machine.CartType == 3) return Machine.CartRam;
    // Without external RAM banks the bus serves 0xA000-0xBFFF from MemoryImage;
    // with them, MBC2 never switches RAM banks, so its bytes are bank 0.
    if (Machine.RamBankCount == 0) return &Machine.MemoryImage[0xA000];
    return Machine.CartRam;
}

constexpr const char* SAVE_EXTENSION = ".sav";

std::string BatterySavePath(const std::string& romPath) { return CartridgeStem(romPath) + SAVE_EXTENSION; }

void StartBatterySave(const std::string& stem) {
    Save = BatterySaveState{};
    size_t size = BatteryRamSize();
    bool clock = Machine.RomImage != nullptr && Machine.Rtc.Present;
    if (!BatterySavesEnabled || (size == 0 && !clock) || stem.empty()) return;
    Save.Path = stem + SAVE_EXTENSION;
    Save.HasClock = clock;
    uint8_t* ram = BatteryRamBytes();
    Save.ClockDue = ReadSaveFile(ram, size) && clock;
    Save.Saved.assign(ram, ram + size);
    // MBC2 in MemoryImage has no dirty flag (a clock alone needs no comparing).
    Save.CheckEveryFrame = Machine.RamBankCount == 0 && size != 0;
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
    if (Machine.CartRamDirty) Save.ClockDue = Save.HasClock;
    Machine.CartRamDirty = 0;
    WriteIfChanged(false);
}

void FinishBatterySave() {
    if (Save.Active) {
        if (Machine.CartRamDirty) Save.ClockDue = Save.HasClock;
        Machine.CartRamDirty = 0;
        WriteIfChanged(true);
    }
    Save = BatterySaveState{};
}
