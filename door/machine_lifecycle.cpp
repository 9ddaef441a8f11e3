// The machine's start and end, and taking a cartridge out.
#include <cstring>

#include "core/machine_state.h"
#include "core/reset.h"
#include "cpu/opcode.h"
#include "door/battery_save.h"
#include "door/door_state.h"
#include "door/machine_door.h"
#include "door/model_request.h"
#include "door/recording_session.h"
#include "memory/cartridge.h"
#include "video/pixel_format.h"

void StartMachine() {
    // The opcode objects live for the whole program; a host that starts again
    // (the tests) keeps them.
    if (Machine.OpcodeTable[0] == nullptr) BuildOpcodeTable();
    BuildTileDecodeTable();
    ResetMachine();
    Machine.Paused.store(1);
}

void SetMachineModel(uint8_t model) {
    ForgetChosenModel();
    Machine.Model = model < MODEL_COUNT ? model : uint8_t(MODEL_ZOLVO);
}

uint8_t CurrentMachineModel() { return Machine.Model; }

uint32_t PictureRestarts() { return Machine.PictureRestarts.load(std::memory_order_relaxed); }

void UnloadCartridge() {
    FinishRecording();
    StartKeysAfresh();
    FinishBatterySave();
    SetRunningCartridge("");
    FreeRomImage();
    Machine.CartType = 0;
    Machine.RomBankCount = 0;
    Machine.RamBankCount = 0;
    PublishedRomBanks.store(0, std::memory_order_relaxed);
}

void EndMachine() {
    UnloadCartridge();
    FreeOpcodeTable();
    std::memset(Machine.OpcodeTable, 0, sizeof Machine.OpcodeTable);
    std::memset(Machine.ConsoleOpcodeTable, 0, sizeof Machine.ConsoleOpcodeTable);
}
