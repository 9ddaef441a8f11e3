// Battery-backed cartridge RAM kept in a file beside the cartridge, so that a
// game's saved progress survives loading another cartridge and ending the
// program. For a cartridge with a clock, the file holds the clock after the
// RAM (memory/real_time_clock.h), stamped with the host time of the write.
//
// The running cartridge's save goes through three calls on one thread at a
// time: StartBatterySave once the cartridge is loaded and reset,
// MaybeWriteBatterySave at each frame's end while it runs (the front door), and
// FinishBatterySave before another cartridge is loaded or at program end
// (after the emulation thread has ended). Problems go to
// Platform.ReportSaveProblem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Off for hosts that must not touch the disk (e.g. `zolvo-headless --no-save`):
// StartBatterySave then leaves every cartridge without a save.
extern bool BatterySavesEnabled;

// Test hook: when set, a write stops right after the temporary file is written
// and synced, as if the program died before renaming it over the save.
extern bool BatterySaveStopBeforeRename;

// The clock of the once-a-second check, in milliseconds of host time; a
// steady clock unless a test puts its own here.
extern int64_t (*BatterySaveClock)();

// The host's wall clock in UNIX seconds: stamps a saved cartridge clock and
// measures the time it was closed. A test may put its own here.
extern int64_t (*BatterySaveHostTime)();

// True for the cartridge type codes (header byte 0x147) that carry a battery.
bool CartridgeHasBattery(uint8_t typeCode);

// Bytes of battery RAM of the loaded cartridge (0: nothing to keep).
size_t BatteryRamSize();

// Where the loaded cartridge's battery RAM lives, in address order.
uint8_t* BatteryRamBytes();

// The save file of a cartridge file: its stem (files/cartridge_stem.h) and
// ".sav", e.g. game.gb or game.zip -> game.sav.
std::string BatterySavePath(const std::string& romPath);

// Takes on the cartridge just loaded from the file whose stem is `stem`
// (files/cartridge_stem.h; empty: no file): if it has battery RAM or a
// clock, reads its save file into them. Call after the load's last reset.
void StartBatterySave(const std::string& stem);

// Writes the save if the program changed the RAM (or set the clock) and about
// a second has passed since the last check. Called once per presented frame;
// cheap when nothing changed.
void MaybeWriteBatterySave();

// Writes the save if the RAM changed since it was last written or read (with
// a clock: always), then lets go of the cartridge. Call before the next load
// and at program end.
void FinishBatterySave();
