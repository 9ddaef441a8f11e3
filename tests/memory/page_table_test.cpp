// The bus's page tables follow every change of what an area shows: bank
// switches, the colour machine's bank registers written through the bus, and
// a state load that brings other banks back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/machine_state.h"
#include "core/reset.h"
#include "door/save_state.h"
#include "memory/address_space.h"
#include "memory/cartridge.h"
#include "support/test_support.h"
#include "video/pixel_format.h"

namespace {

// An MBC5 cartridge with 8 ROM banks (each byte holds its bank number) and
// 4 RAM banks, loaded and reset.
void LoadMbc5(uint8_t colourFlag) {
    FreshMachine();
    SetDisplayFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 640);
    auto image = MakeRomImage(8, 0x1B, 0x02, 0x03, "PAGES", colourFlag);
    LoadCartridgeImage(image.data(), image.size());
    ResetMachine();
}

TEST(PageTables, FollowBankSwitchesThroughTheBus) {
    LoadMbc5(0x00);
    WriteByte(0x2000, 5);
    EXPECT_EQ(ReadByte(0x4000), 5);
    EXPECT_EQ(ReadByte(0x7FFF), 5);
    WriteByte(0x4000, 2);  // RAM bank 2
    WriteByte(0xA000, 0x77);
    EXPECT_EQ(Machine.CartRam[2 * CART_RAM_BANK_SIZE], 0x77);
    WriteByte(0x4000, 0);
    EXPECT_EQ(ReadByte(0xA000), 0x00);
    WriteByte(0x4000, 2);
    EXPECT_EQ(ReadByte(0xA000), 0x77);
}

TEST(PageTables, FollowTheColourBankRegisters) {
    LoadMbc5(0x80);
    ASSERT_EQ(Machine.ColorMode, 1);
    WriteByte(REG_SVBK, 3);
    WriteByte(0xD010, 0x33);
    WriteByte(REG_SVBK, 4);
    WriteByte(0xD010, 0x44);
    EXPECT_EQ(ReadByte(0xD010), 0x44);
    EXPECT_EQ(ReadByte(0xF010), 0x44);  // the echo follows the bank too
    WriteByte(REG_SVBK, 3);
    EXPECT_EQ(ReadByte(0xD010), 0x33);
    WriteByte(REG_VBK, 1);
    WriteByte(0x8000, 0x11);
    WriteByte(REG_VBK, 0);
    EXPECT_EQ(ReadByte(0x8000), 0x00);
    WriteByte(REG_VBK, 1);
    EXPECT_EQ(ReadByte(0x8000), 0x11);
}

TEST(PageTables, FollowAStateLoad) {
    LoadMbc5(0x00);
    WriteByte(0x2000, 6);
    WriteByte(0x4000, 1);
    WriteByte(0xA000, 0x5A);
    std::vector<uint8_t> state = SaveStateBytes();
    WriteByte(0x2000, 3);
    WriteByte(0x4000, 0);
    ASSERT_EQ(ReadByte(0x4000), 3);
    std::string why;
    ASSERT_TRUE(LoadStateBytes(state.data(), state.size(), &why)) << why;
    EXPECT_EQ(ReadByte(0x4000), 6);
    EXPECT_EQ(ReadByte(0xA000), 0x5A);
}

}  // namespace
