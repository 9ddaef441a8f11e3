// Game Genie codes in the page tables: a changed ROM page is mapped from its
// patched copy in every bank where the code applies, while the other pages
// (and everything with no code active) map the ROM itself; cheats survive a
// state save and load and bank switches, a new cartridge drops them, and the
// window thread's request takes effect at the next pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/machine_door.h"
#include "core/machine_state.h"
#include "memory/address_space.h"
#include "memory/cheat_codes.h"
#include "support/test_support.h"

namespace {

// MBC5, 8 banks: every bank's bytes hold its number; 0x0200 holds 0x05.
std::vector<uint8_t> Cartridge(const char* title = "CHEATS") {
    std::vector<uint8_t> rom = MakeRomImage(8, 0x19, 0x02, 0x00, title);
    rom[0x0200] = 0x05;
    return rom;
}

CheatEntry Entry(uint16_t address, uint8_t value, int compare = -1) {
    CheatCode code;
    code.Address = address;
    code.Value = value;
    if (compare >= 0) {
        code.HasCompare = true;
        code.Compare = uint8_t(compare);
    }
    return {EncodeCheatCode(code), true, ""};
}

void Serve() {
    // The request is served before the next pass runs.
    ServeHostRequests();
}

uint8_t ReadInBank(uint32_t bank, uint16_t address) {
    SetRomBank(bank);
    return ReadByte(address);
}

TEST(CheatPages, CodesShowInTheirBanksAndNowhereElse) {
    FreshMachine();
    StartMachine();
    std::vector<uint8_t> rom = Cartridge();
    ASSERT_TRUE(LoadCartridgeBytes(rom.data(), rom.size()));
    // No code: every ROM page is the ROM's own.
    for (unsigned page = 0; page < 0x40; ++page) EXPECT_EQ(Machine.ReadPages[page], Machine.RomImage + page * 256);

    RequestCheats({Entry(0x0200, 0x42), Entry(0x4123, 0x99), Entry(0x5000, 0x77, 3), {"010238CD", false, "off"}});
    Serve();
    EXPECT_EQ(ReadByte(0x0200), 0x42);
    EXPECT_EQ(ReadByte(0x0201), rom[0x0201]);
    for (uint32_t bank = 1; bank < 8; ++bank) {
        EXPECT_EQ(ReadInBank(bank, 0x4123), 0x99) << bank;
        EXPECT_EQ(ReadInBank(bank, 0x4124), bank) << bank;
        EXPECT_EQ(ReadInBank(bank, 0x5000), bank == 3 ? 0x77 : bank) << bank;  // only where the byte is 3
    }
    // Pages no code touches stay the ROM's.
    SetRomBank(2);
    EXPECT_EQ(Machine.ReadPages[0x60], Machine.RomImage + 2 * 0x4000 + 0x2000);
    // The ROM image itself is never changed.
    EXPECT_EQ(Machine.RomImage[0x0200], 0x05);
    EXPECT_EQ(Machine.RomImage[3 * 0x4000 + 0x1000], 3);

    // A state save and load keeps them.
    std::vector<uint8_t> state = SaveStateBytes();
    std::string why;
    ASSERT_TRUE(LoadStateBytes(state.data(), state.size(), &why)) << why;
    EXPECT_EQ(ReadByte(0x0200), 0x42);
    EXPECT_EQ(ReadInBank(5, 0x4123), 0x99);

    // Switched off: the ROM again.
    RequestCheats({});
    Serve();
    EXPECT_EQ(ReadByte(0x0200), 0x05);
    EXPECT_EQ(ReadInBank(5, 0x4123), 5);

    // A new cartridge starts without the old one's cheats.
    RequestCheats({Entry(0x0200, 0x42)});
    Serve();
    std::vector<uint8_t> other = Cartridge("OTHER");
    ASSERT_TRUE(LoadCartridgeBytes(other.data(), other.size()));
    EXPECT_EQ(ReadByte(0x0200), 0x05);
}

// The dialog's list arrives whole however long it is: 600 codes are several
// times the text of a file path. Each changes its own byte of the banked area.
TEST(CheatPages, ALongListArrivesWhole) {
    FreshMachine();
    StartMachine();
    std::vector<uint8_t> rom = Cartridge();
    ASSERT_TRUE(LoadCartridgeBytes(rom.data(), rom.size()));
    constexpr int COUNT = 600;
    std::vector<CheatEntry> entries;
    for (int i = 0; i < COUNT; ++i) entries.push_back(Entry(uint16_t(0x4000 + i * 16), uint8_t(0xA0 + i % 16)));
    RequestCheats(entries);
    Serve();
    for (int i : {0, 1, COUNT / 2, COUNT - 2, COUNT - 1})
        EXPECT_EQ(ReadInBank(2, uint16_t(0x4000 + i * 16)), 0xA0 + i % 16) << i;
    EXPECT_EQ(ReadInBank(2, 0x4001), 2);  // between the codes, the bank's own bytes
}

}  // namespace
