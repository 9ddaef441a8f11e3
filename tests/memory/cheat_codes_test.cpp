// Cheat codes decoded and encoded: the published examples with their fields,
// codes encoded from fields and read back, and the codes refused. The cheat
// list file's lines and its round trip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/cheat_codes.h"
#include "files/cheat_list.h"
#include "support/test_support.h"

namespace {

// Fields not set here keep CheatCode's defaults. EXPECT_EQ compares whole codes, so a decoded code
// must leave the same fields at those defaults to match.
CheatCode Genie(uint16_t address, uint8_t value) {
    CheatCode c;
    c.Kind = CHEAT_GAME_GENIE;
    c.Address = address;
    c.Value = value;
    return c;
}

CheatCode Genie(uint16_t address, uint8_t value, uint8_t compare) {
    CheatCode c = Genie(address, value);
    c.HasCompare = true;
    c.Compare = compare;
    return c;
}

// In the eight-digit form the digits are type, value, then the address low byte first. For
// example, "010238CD" is type 0x01, value 0x02, address 0xCD38.
CheatCode Shark(uint8_t type, uint8_t value, uint16_t address) {
    CheatCode c;
    c.Kind = CHEAT_GAMESHARK;
    c.Type = type;
    c.Value = value;
    c.Address = address;
    return c;
}

// In the six-digit form the first two digits are the value. The address is digit 6 XOR 0xF as its
// top nibble, then digit 3, then digits 4-5. So "0A1-B9F" gives 0x01B9 (F gives 0), and "FF7-FF8"
// gives 0x77FF (8 gives 7). Lower case, surrounding blanks and a missing dash are accepted, and
// encoding always gives the upper-case dashed form.
TEST(CheatCodes, DecodeToTheirFieldsAndEncodeBack) {
    struct Case {
        const char* Text;
        CheatCode Code;
        const char* Encoded;  // the usual form
    };
    const Case cases[] = {
        {"0A1-B9F", Genie(0x01B9, 0x0A), "0A1-B9F"},
        {"068-5FF-E66", Genie(0x085F, 0x06, 0x03), "068-5FF-E66"},
        {"05D-49C-E62", Genie(0x3D49, 0x05, 0x02), "05D-49C-E62"},
        {"990-00B-6E2", Genie(0x4000, 0x99, 0x22), "990-00B-6E2"},
        {"990-00B-662", Genie(0x4000, 0x99, 0x22), "990-00B-6E2"},  // H ^ G = 0 is allowed
        {"0a1-b9f", Genie(0x01B9, 0x0A), "0A1-B9F"},
        {"  0A1-B9F \t", Genie(0x01B9, 0x0A), "0A1-B9F"},
        {"0A1B9F", Genie(0x01B9, 0x0A), "0A1-B9F"},
        {"FF7-FF8", Genie(0x77FF, 0xFF), "FF7-FF8"},
        {"010238CD", Shark(0x01, 0x02, 0xCD38), "010238CD"},
        {"015477D1", Shark(0x01, 0x54, 0xD177), "015477D1"},
        {"010730D2", Shark(0x01, 0x07, 0xD230), "010730D2"},
        {"026323A1", Shark(0x02, 0x63, 0xA123), "026323A1"},
        {"91FF00D0", Shark(0x91, 0xFF, 0xD000), "91FF00D0"},
    };
    for (const Case& c : cases) {
        CheatCode code;
        std::string why;
        ASSERT_TRUE(DecodeCheatCode(c.Text, code, why)) << c.Text << ": " << why;
        EXPECT_EQ(code, c.Code) << c.Text;
        EXPECT_EQ(EncodeCheatCode(code), c.Encoded) << c.Text;
    }
}

// Every compare value survives the rotation and the XOR, in both directions;
// every ROM address and every value does too.
TEST(CheatCodes, EncodingAndDecodingAreInverse) {
    // Sweeps all 256 compare values, each paired with value 255 - compare, at one fixed ROM
    // address.
    for (int compare = 0; compare < 256; ++compare) {
        CheatCode code = Genie(0x4ABC, uint8_t(255 - compare), uint8_t(compare)), back;
        std::string why;
        ASSERT_TRUE(DecodeCheatCode(EncodeCheatCode(code), back, why)) << EncodeCheatCode(code) << ": " << why;
        EXPECT_EQ(back, code) << compare;
    }
    // A step of 0x111 visits 121 addresses, from 0 to 0x7FF8. The eight-digit address 0xA000 +
    // address / 2 then spans 0xA000 to 0xDFFC.
    for (uint32_t address = 0; address < 0x8000; address += 0x111) {
        CheatCode code = Genie(uint16_t(address), uint8_t(address)), back;
        std::string why;
        ASSERT_TRUE(DecodeCheatCode(EncodeCheatCode(code), back, why)) << why;
        EXPECT_EQ(back, code);
        CheatCode shark = Shark(0x01, uint8_t(address), uint16_t(0xA000 + address / 2)), sharkBack;
        ASSERT_TRUE(DecodeCheatCode(EncodeCheatCode(shark), sharkBack, why)) << why;
        EXPECT_EQ(sharkBack, shark);
    }
}

// Each refusal must also give a non-empty reason. Digit 6 of 7 would make the top nibble 8, one
// past the ROM addresses swept above. The eight-digit addresses refused here are 0x8000, 0x9000,
// 0x9FFF and 0xE000, all outside 0xA000 to 0xDFFC.
TEST(CheatCodes, RefuseMalformedCodesWithAReason) {
    const char* refused[] = {
        "",            "   ",         "990-007",      // F = 7: address 0x8000
        "990-00B-610",                               // H ^ G = 7
        "990-00B-622",                               // H ^ G = 4
        "0A1-B9",      "0A1-B9F-",    "0A1--B9F",    "0A-1B9F",     "-0A1B9F",    "0A1-B9F0",
        "0A1-B9F-E6",  "0A1-B9F-E666", "0G1-B9F",    "0A1 B9F",     "01023-8CD",  "0102",
        "010238CD00",  "01020080",                   // GameShark at 0x8000: not RAM
        "010200E0",                                  // 0xE000: not RAM
        "01020090",    "0102FF9F",                   // 0x9000, 0x9FFF
    };
    for (const char* text : refused) {
        CheatCode code;
        std::string why;
        EXPECT_FALSE(DecodeCheatCode(text, code, why)) << text;
        EXPECT_FALSE(why.empty()) << text;
    }
}

TEST(CheatList, LinesRoundTripAndBadLinesAreSkipped) {
    std::vector<CheatEntry> entries = {
        {"0A1-B9F", true, "more lives"},
        {"068-5FF-E66", false, ""},
        {"010238CD", true, "  spaced   words  "},
    };
    // Each line is the on or off word, then the code, then a space and the description, but only
    // when the description is non-empty, as the off line shows.
    std::string text = FormatCheatList(entries);
    EXPECT_EQ(text, "on 0A1-B9F more lives\noff 068-5FF-E66\non 010238CD   spaced   words  \n");
    std::string notes;
    std::vector<CheatEntry> back = ParseCheatList(text, notes);
    // Inner runs of spaces in the description are kept.
    entries[2].Description = "spaced   words";  // the ends of a line are not kept
    EXPECT_EQ(back, entries);
    EXPECT_EQ(notes, "");

    notes.clear();
    back = ParseCheatList("# a comment\n\non 0a1-b9f\nmaybe 0A1-B9F\non 990-007 x\noff\r\non 015477D1 x\r\n", notes);
    std::vector<CheatEntry> expected = {{"0A1-B9F", true, ""}, {"015477D1", true, "x"}};
    EXPECT_EQ(back, expected);
    EXPECT_NE(notes.find("line 4"), std::string::npos) << notes;
    EXPECT_NE(notes.find("line 5"), std::string::npos) << notes;
    EXPECT_NE(notes.find("line 6"), std::string::npos) << notes;

    // Only the two entries that are on are decoded, in list order.
    std::vector<CheatCode> enabled = EnabledCheatCodes(entries);
    ASSERT_EQ(enabled.size(), 2u);
    EXPECT_EQ(enabled[0], Genie(0x01B9, 0x0A));
    EXPECT_EQ(enabled[1], Shark(0x01, 0x02, 0xCD38));
}

TEST(CheatList, FileIsReplacedWholeAndAMissingFileIsEmpty) {
    std::string dir = TempDir();
    // Both the .gz and the .gb endings give way to .cht.
    std::string path = CheatListPath(dir + "/game.gb.gz");
    EXPECT_EQ(path, dir + "/game.cht");
    std::vector<CheatEntry> entries, back;
    std::string notes, why;
    // A list file that does not exist yet reads as success with no entries.
    EXPECT_TRUE(ReadCheatList(path, back, notes, why)) << why;
    EXPECT_TRUE(back.empty());
    entries = {{"0A1-B9F", true, "one"}, {"010238CD", false, "two"}};
    ASSERT_TRUE(WriteCheatList(path, entries, why)) << why;
    ASSERT_TRUE(ReadCheatList(path, back, notes, why)) << why;
    EXPECT_EQ(back, entries);
    EXPECT_FALSE(WriteCheatList(dir + "/no/such/folder/game.cht", entries, why));
    EXPECT_NE(why.find("game.cht"), std::string::npos) << why;
}

}  // namespace
