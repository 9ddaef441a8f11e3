#include "memory/cheats.h"

#include <algorithm>
#include <memory>

#include "core/machine_state.h"
#include "memory/address_space.h"

const uint8_t* const* CheatRomPages = nullptr;
bool GameSharkActive = false;

namespace {

constexpr size_t PAGE = 256;

std::vector<CheatCode> Active;
std::vector<std::unique_ptr<uint8_t[]>> PageCopies;
std::vector<const uint8_t*> PageTable;

// The copy of the ROM image's page holding `offset`, made on first use.
uint8_t* PageCopy(size_t offset) {
    size_t page = offset / PAGE;
    if (PageTable[page] == nullptr) {
        auto copy = std::make_unique<uint8_t[]>(PAGE);
        std::copy_n(Machine.RomImage + page * PAGE, PAGE, copy.get());
        PageTable[page] = copy.get();
        PageCopies.push_back(std::move(copy));
    }
    return const_cast<uint8_t*>(PageTable[page]);
}

// Where in the ROM image a code's address can be read from: the fixed bank
// for 0x0000-0x3FFF; for 0x4000-0x7FFF every bank the switchable area can
// show (never bank 0; without a bank controller only bank 1).
void ApplyGameGenie(const CheatCode& code, size_t romSize) {
    std::vector<size_t> offsets;
    if (code.Address < 0x4000) {
        offsets.push_back(code.Address);
    } else {
        for (size_t bank = 1; bank * ROM_BANK_SIZE < romSize; ++bank)
            offsets.push_back(bank * ROM_BANK_SIZE + (code.Address - 0x4000));
    }
    // The ROM never changes, so the compare value is decided once, with the
    // ROM's own byte (not one another code changed).
    for (size_t offset : offsets)
        if (!code.HasCompare || Machine.RomImage[offset] == code.Compare) PageCopy(offset)[offset % PAGE] = code.Value;
}

void BuildPatchedPages() {
    PageCopies.clear();
    PageTable.clear();
    CheatRomPages = nullptr;
    if (Machine.RomImage == nullptr) return;
    size_t romSize = size_t(Machine.RomBankCount) * ROM_BANK_SIZE;
    bool any = false;
    for (const CheatCode& code : Active)
        if (code.Kind == CHEAT_GAME_GENIE) any = true;
    if (!any) return;
    PageTable.assign(romSize / PAGE, nullptr);
    for (const CheatCode& code : Active)
        if (code.Kind == CHEAT_GAME_GENIE) ApplyGameGenie(code, romSize);
    CheatRomPages = PageTable.data();
}

void WriteGameShark(const CheatCode& code) {
    uint8_t bank = code.Type & 0x0F;
    if ((code.Type & 0xF0) == 0x80 && code.Address < 0xC000) {
        // A cartridge-RAM bank of its own; nothing where the cartridge has none.
        if (int32_t(bank) >= Machine.RamBankCount) return;
        Machine.CartRam[bank * CART_RAM_BANK_SIZE + (code.Address - 0xA000)] = code.Value;
        Machine.CartRamDirty = 1;
        return;
    }
    if ((code.Type & 0xF0) == 0x90 && code.Address >= 0xD000 && Machine.ColorMode == 1) {
        Machine.WramBanks[bank == 0 ? 1 : bank & 7][code.Address - 0xD000] = code.Value;
        return;
    }
    WriteByte(code.Address, code.Value);  // through whatever is mapped there now
}

}  // namespace

void SetActiveCheats(const std::vector<CheatCode>& codes) {
    Active = codes;
    GameSharkActive = false;
    for (const CheatCode& code : Active)
        if (code.Kind == CHEAT_GAMESHARK) GameSharkActive = true;
    BuildPatchedPages();
    RemapMemory();
}

const std::vector<CheatCode>& ActiveCheats() { return Active; }

void DropCheats() {
    Active.clear();
    GameSharkActive = false;
    PageCopies.clear();
    PageTable.clear();
    CheatRomPages = nullptr;
}

void WriteGameSharkCodes() {
    if (Machine.RomImage == nullptr) return;
    for (const CheatCode& code : Active)
        if (code.Kind == CHEAT_GAMESHARK) WriteGameShark(code);
}
