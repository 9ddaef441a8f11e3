// Cheat codes as players type them: Game Genie codes (ABC-DEF, ABC-DEF-GHI),
// which change a ROM byte as it is read, and GameShark codes (TTVVLLHH),
// which write a RAM byte once a frame. Pure: decoding and encoding only.
#pragma once

#include <cstdint>
#include <string>

enum CheatKind : uint8_t {
    CHEAT_GAME_GENIE,
    CHEAT_GAMESHARK,
};

struct CheatCode {
    CheatKind Kind = CHEAT_GAME_GENIE;
    uint16_t Address = 0;     // Game Genie: 0x0000-0x7FFF; GameShark: 0xA000-0xDFFF
    uint8_t Value = 0;        // the byte read (Game Genie) or written (GameShark)
    bool HasCompare = false;  // Game Genie, 9 digits: only while the ROM byte is Compare
    uint8_t Compare = 0;
    uint8_t Type = 0x01;      // GameShark's first byte: 00/01 the current bank, 8x/9x a bank
    bool operator==(const CheatCode&) const = default;
};

// Decodes a code (spaces around it and letter case do not matter). On refusal
// returns false with what is wrong in `why`.
bool DecodeCheatCode(const std::string& text, CheatCode& code, std::string& why);

// The code's text in its usual form: "ABC-DEF", "ABC-DEF-GHI" (with the
// unknown digit H written as G ^ 8) or "TTVVLLHH", upper case.
std::string EncodeCheatCode(const CheatCode& code);
