// Cartridge loading: header tables, title and caption, and refused files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "door/machine_door.h"
#include "core/machine_state.h"
#include "memory/address_space.h"
#include "memory/cartridge.h"
#include "support/test_support.h"

namespace {

// Takes the image by value and returns the edited copy. The 16 title bytes at 0x134 are zeroed
// first, so any byte past the given ones is 0 and ends the title. Callers pass 16 bytes or fewer,
// as every case below does.
std::vector<uint8_t> WithTitleBytes(std::vector<uint8_t> image, const std::vector<uint8_t>& bytes) {
    std::memset(&image[0x134], 0, 16);
    std::memcpy(&image[0x134], bytes.data(), bytes.size());
    return image;
}

// Name labels the trace output, Bytes replace the start of the title field, and Title is the
// string CartTitle must hold after the load.
struct TitleCase {
    const char* Name;
    std::vector<uint8_t> Bytes;  // header bytes 0x134 onwards
    const char* Title;
};

// The title runs up to the first 0x00, 0x80 or 0xC0, and is at most 16 bytes. For example,
// {'G','A','M',0x80,'E','X'} gives "GAM", while 0x7F, 0x01 and 0xFF pass through as ordinary
// characters.
TEST(CartridgeHeader, TitleEndsAtZeroOr0x80Or0xC0) {
    const TitleCase cases[] = {
        {"sixteen characters", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'},
         "ABCDEFGHIJKLMNOP"},
        {"colour flag 0x80 ends a 15-character title",
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 0x80}, "ABCDEFGHIJKLMNO"},
        {"colour flag 0xC0 ends a 15-character title",
         {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 0xC0}, "ABCDEFGHIJKLMNO"},
        {"0x80 inside the title", {'G', 'A', 'M', 0x80, 'E', 'X'}, "GAM"},
        {"0xC0 inside the title", {'Z', 0xC0, 'Q'}, "Z"},
        {"zero ends the title", {'H', 'I', 0x00, 'X'}, "HI"},
        {"starts with zero", {0x00, 'X', 'Y'}, ""},
        {"other bytes are copied unfiltered", {'a', 0x7F, 0x01, 0xFF}, "a\x7F\x01\xFF"},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh machine starts with no recorded captions, so each load must add exactly one.
        FreshMachine();
        // The arguments are bank count, type code, ROM size code and RAM size code, as the tests
        // below vary each in turn.
        auto image = WithTitleBytes(MakeRomImage(2, 0x00, 0x00, 0x00), c.Bytes);
        ASSERT_TRUE(LoadCartridgeBytes(image.data(), image.size()));
        EXPECT_STREQ(Machine.CartTitle, c.Title);
        ASSERT_EQ(Recorded.Captions.size(), 1u);
        // The prefix is added even to an empty title, as in the case whose first byte is zero.
        EXPECT_EQ(Recorded.Captions[0], std::string("Mirt - ") + c.Title);
    }
}

// Several codes share one CartType: 0x01 to 0x03 all give 2, 0x0F to 0x13 give 4, and 0x19 to 0x1E
// give 5.
TEST(CartridgeHeader, TypeCodes) {
    const std::pair<uint8_t, int32_t> cases[] = {
        {0x00, 1}, {0x01, 2}, {0x02, 2}, {0x03, 2}, {0x05, 3}, {0x06, 3}, {0x08, 1},
        {0x09, 1}, {0x0F, 4}, {0x10, 4}, {0x11, 4}, {0x12, 4}, {0x13, 4}, {0x19, 5},
        {0x1A, 5}, {0x1B, 5}, {0x1C, 5}, {0x1D, 5}, {0x1E, 5},
    };
    for (auto [code, kind] : cases) {
        FreshMachine();
        auto image = MakeRomImage(2, code, 0x00, 0x00);
        LoadCartridgeImage(image.data(), image.size());
        EXPECT_EQ(Machine.CartType, kind) << "type code " << int(code);
    }
}

// Codes 0x00 to 0x07 give 2 << code banks, so 0x03 gives 16. Codes 0x52, 0x53 and 0x54 give 72, 80
// and 96.
TEST(CartridgeHeader, RomSizeCodesSetBankCountAndImageSize) {
    const std::pair<uint8_t, uint32_t> cases[] = {
        {0x00, 2},  {0x01, 4},   {0x02, 8},   {0x03, 16}, {0x04, 32}, {0x05, 64},
        {0x06, 128}, {0x07, 256}, {0x52, 72}, {0x53, 80}, {0x54, 96},
    };
    for (auto [code, banks] : cases) {
        SCOPED_TRACE(int(code));
        FreshMachine();
        // A file longer than declared: only the declared size is loaded.
        auto image = MakeRomImage(banks + 1, 0x19, code, 0x00);
        // The file holds one bank more than declared. The start of each bank after bank 0 holds
        // that bank's number, which lets the reads below tell banks apart.
        LoadCartridgeImage(image.data(), image.size());
        EXPECT_EQ(Machine.RomBankCount, banks);
        // The last declared bank is there, and selecting one bank further wraps to 1.
        SetRomBank(banks - 1);
        // Bank N is reached at 0x4000 through RomBankOffset (N - 1) * 0x4000. With 4 banks, bank 3
        // gives offset 0x8000, and 0x4000 + 0x8000 is image offset 0xC000, the start of bank 3.
        EXPECT_EQ(ReadByte(0x4000), uint8_t(banks - 1));
        EXPECT_EQ(Machine.RomBankOffset, int32_t((banks - 2) * 0x4000));
        SetRomBank(banks);
        EXPECT_EQ(ReadByte(0x4000), 1);
    }
}

// Codes 0x01 and 0x02 both give one RAM bank, 0x03 gives 4 and 0x04 gives 16.
TEST(CartridgeHeader, RamSizeCodes) {
    const std::pair<uint8_t, int32_t> cases[] = {{0x00, 0}, {0x01, 1}, {0x02, 1}, {0x03, 4}, {0x04, 16}};
    for (auto [code, banks] : cases) {
        FreshMachine();
        auto image = MakeRomImage(2, 0x1B, 0x00, code);
        LoadCartridgeImage(image.data(), image.size());
        EXPECT_EQ(Machine.RamBankCount, banks) << "RAM size code " << int(code);
    }
}

// No table above maps ROM size 0x99 or RAM size 0x07. The second load still succeeds, and only the
// title and caption change.
TEST(CartridgeHeader, UnknownCodesKeepThePreviousCartridgesValues) {
    FreshMachine();
    auto first = MakeRomImage(4, 0x13, 0x01, 0x03);  // MBC3, 4 banks, 4 RAM banks
    LoadCartridgeImage(first.data(), first.size());
    auto second = MakeRomImage(4, 0x04, 0x99, 0x07, "SECOND");
    // Header byte 0x147 holds the type code. 0x20 replaces the 0x04 passed in, and neither value
    // is in the TypeCodes table.
    second[0x147] = 0x20;
    ASSERT_TRUE(LoadCartridgeBytes(second.data(), second.size()));
    EXPECT_EQ(Machine.CartType, 4);
    EXPECT_EQ(Machine.RomBankCount, 4u);
    EXPECT_EQ(Machine.RamBankCount, 4);
    EXPECT_STREQ(Machine.CartTitle, "SECOND");
    EXPECT_EQ(Recorded.Captions.back(), "Mirt - SECOND");
}

// The file is checked, then loaded. A successful load clears Paused and records the path. Both
// calls accept a null pointer in place of the reason string.
TEST(CartridgeLoad, ClearsPausedPublishesTheFileAndReplacesTheImage) {
    FreshMachine();
    Machine.Paused = 1;
    auto first = MakeRomImage(2, 0x00, 0x00, 0x00, "FIRST");
    std::string path = WriteTempFile("first.gb", first);
    ASSERT_TRUE(CheckCartridgeFile(path.c_str(), nullptr));
    ASSERT_TRUE(LoadCartridgeFile(path.c_str(), nullptr));
    EXPECT_EQ(Machine.Paused, 0);
    EXPECT_EQ(RunningCartridgeFile(), path);

    auto second = MakeRomImage(4, 0x19, 0x01, 0x00, "SECOND");
    // Bank 3 exists only in the 4-bank second image, so reading 0x77 there shows the 2-bank first
    // image was replaced.
    second[0x4000 * 3] = 0x77;
    ASSERT_TRUE(LoadCartridgeBytes(second.data(), second.size()));
    SetRomBank(3);
    EXPECT_EQ(ReadByte(0x4000), 0x77);
    EXPECT_EQ(Recorded.Captions, (std::vector<std::string>{"Mirt - FIRST", "Mirt - SECOND"}));
    EXPECT_EQ(RunningCartridgeFile(), "");  // an image from memory has no file
}

// ROM size code 0x01 declares 4 banks, or 0x10000 bytes, but the file ends at 0x400A. The bank
// count still follows the header, and every byte past the file's end reads 0xFF.
TEST(CartridgeLoad, ShortFileLoadsWhatItHasAndTheRestReadsFF) {
    FreshMachine();
    auto image = MakeRomImage(4, 0x19, 0x01, 0x00);  // declares 64 KB
    image.resize(0x4000 + 10);                       // holds a little more than one bank
    std::string path = WriteTempFile("short.gb", image);
    ASSERT_TRUE(CheckCartridgeFile(path.c_str(), nullptr));
    ASSERT_TRUE(LoadCartridgeFile(path.c_str(), nullptr));
    ASSERT_EQ(Machine.RomBankCount, 4u);
    EXPECT_EQ(ReadByte(0x4000), 1);  // bank 1, byte 0 came from the file
    EXPECT_EQ(ReadByte(0x4009), 1);
    // 0x4009 is the last byte the file holds, and 0x400A the first one past its end.
    EXPECT_EQ(ReadByte(0x400A), 0xFF);
    SetRomBank(3);
    EXPECT_EQ(ReadByte(0x7FFF), 0xFF);
}

TEST(CartridgeLoad, LongPathsAreKeptWhole) {
    FreshMachine();
    // A path well past 256 characters must reach the load unchanged.
    std::string dir = TempDir();
    // Each component adds 61 characters with its slash, 366 in all.
    for (int i = 0; i < 6; ++i) dir += "/" + std::string(60, char('a' + i));
    std::filesystem::create_directories(dir);
    std::string path = dir + "/game.gb";
    auto image = MakeRomImage(2, 0x00, 0x00, 0x00, "LONGPATH");
    std::filesystem::copy_file(WriteTempFile("x.gb", image), path);
    std::string why;
    // The request only queues the load. ServeHostRequests performs it, and the title and running
    // file then show that it happened.
    ASSERT_TRUE(RequestCartridgeLoad(path.c_str(), &why)) << why;
    ServeHostRequests();
    EXPECT_STREQ(Machine.CartTitle, "LONGPATH");
    EXPECT_EQ(RunningCartridgeFile(), path);

    // A path that does not fit is refused, never cut short into another name.
    std::string tooLong(PATH_CAPACITY, 'x');
    // A path of exactly PATH_CAPACITY characters is already refused. LoadPending stays 0, and the
    // running file stays the earlier long path.
    EXPECT_FALSE(RequestCartridgeLoad(tooLong.c_str(), &why));
    EXPECT_NE(why.find("the path is too long"), std::string::npos) << why;
    EXPECT_EQ(Machine.LoadPending.load(), 0);
    EXPECT_EQ(RunningCartridgeFile(), path);
}

struct RefusedCase {
    const char* Name;
    std::string Path;
    const char* Reason;  // part of the message
};

// A refused check must leave no ROM image and no caption, and its message must name both the path
// and the reason.
TEST(CartridgeCheck, RefusedFilesAreReportedAndChangeNothing) {
    FreshMachine();
    std::string dir = TempDir();
    // 0x14F bytes is 335, which the message reports in decimal.
    std::string tooShort = WriteTempFile("short.gb", std::vector<uint8_t>(0x14F, 0));
    std::string empty = WriteTempFile("empty.gb", {});
    auto unknownSize = MakeRomImage(2, 0x00, 0x00, 0x00);
    unknownSize[0x148] = 0x09;
    // Byte 0x148 is the ROM size code. 0x09 is in no row of the ROM size table, and nothing loaded
    // earlier has left a bank count to keep.
    std::string unknown = WriteTempFile("unknown.gb", unknownSize);
    const RefusedCase cases[] = {
        {"missing", dir + "/missing.gb", "No such file or directory"},
        {"folder", dir, "folder"},
        {"too short", tooShort, "335 bytes long, shorter than a cartridge header"},
        {"empty", empty, "0 bytes long, shorter than a cartridge header"},
        {"unreadable", "/proc/self/mem", "cannot be read"},
        {"unknown ROM size with nothing loaded before", unknown, "ROM size code 0x09 is unknown"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string why;
        EXPECT_FALSE(CheckCartridgeFile(c.Path.c_str(), &why));
        EXPECT_NE(why.find(c.Path), std::string::npos) << why;
        EXPECT_NE(why.find(c.Reason), std::string::npos) << why;
        EXPECT_EQ(Machine.RomImage, nullptr);
        EXPECT_TRUE(Recorded.Captions.empty());
    }

    // Once a cartridge is loaded, an unknown ROM size code keeps its bank count.
    auto known = MakeRomImage(2, 0x00, 0x00, 0x00);
    ASSERT_TRUE(LoadCartridgeBytes(known.data(), known.size()));
    // The same file refused in the loop now passes, because the earlier load left a bank count for
    // the unknown code to keep.
    EXPECT_TRUE(CheckCartridgeFile(unknown.c_str(), nullptr));
}

}  // namespace
