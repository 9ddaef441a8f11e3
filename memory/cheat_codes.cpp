// The code formats. Game Genie: digits A B C D E F [G H I]; the value is AB,
// the address is F C D E with F inverted (so F must be 8-F for ROM), and the
// compare value is GI rotated right by two and XORed with 0xBA; the device
// calls a code bad unless H ^ G is 0 or 8-F. GameShark: TT VV LL HH, the value
// VV written at 0xHHLL.
#include "memory/cheat_codes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::toupper(static_cast<unsigned char>(c)));
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

uint8_t RotateRight2(uint8_t x) { return uint8_t((x >> 2) | (x << 6)); }
uint8_t RotateLeft2(uint8_t x) { return uint8_t((x << 2) | (x >> 6)); }

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The hex digits of the code, dashes dropped where a Game Genie code has them
// (after the 3rd and the 6th digit). False for any other character or dash.
bool CodeDigits(const std::string& text, std::string& digits, bool& dashed) {
    digits.clear();
    dashed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '-') {
            if (digits.size() != 3 && digits.size() != 6) return false;
            if (i + 1 >= text.size() || text[i + 1] == '-') return false;
            dashed = true;
            continue;
        }
        if (HexDigit(text[i]) < 0) return false;
        digits += char(HexDigit(text[i]));
    }
    return true;
}

bool DecodeGameGenie(const std::string& d, CheatCode& code, std::string& why) {
    if ((d[5] & 0x8) == 0) {
        why = "a Game Genie code changes ROM only (0x0000-0x7FFF), and this one names 0x8000 or above";
        return false;
    }
    code.Kind = CHEAT_GAME_GENIE;
    code.Value = uint8_t(d[0] << 4 | d[1]);
    code.Address = uint16_t((d[5] ^ 0xF) << 12 | d[2] << 8 | d[3] << 4 | d[4]);
    code.HasCompare = d.size() == 9;
    code.Compare = 0;
    if (code.HasCompare) {
        int check = d[6] ^ d[7];
        if (check >= 1 && check <= 7) {
            why = "its 8th digit does not fit its 7th (the device calls it a bad code)";
            return false;
        }
        code.Compare = RotateRight2(uint8_t(d[6] << 4 | d[8])) ^ 0xBA;
    }
    return true;
}

bool DecodeGameShark(const std::string& d, CheatCode& code, std::string& why) {
    code.Kind = CHEAT_GAMESHARK;
    code.Type = uint8_t(d[0] << 4 | d[1]);
    code.Value = uint8_t(d[2] << 4 | d[3]);
    code.Address = uint16_t(d[6] << 12 | d[7] << 8 | d[4] << 4 | d[5]);
    code.HasCompare = false;
    code.Compare = 0;
    if (code.Address < 0xA000 || code.Address > 0xDFFF) {
        char text[8];
        std::snprintf(text, sizeof text, "0x%04X", code.Address);
        why = std::string("a GameShark code writes RAM (0xA000-0xDFFF), and this one names ") + text;
        return false;
    }
    return true;
}

}  // namespace

bool DecodeCheatCode(const std::string& text, CheatCode& code, std::string& why) {
    std::string trimmed = Trimmed(text), digits;
    bool dashed = false;
    const char* form = "a code is ABC-DEF or ABC-DEF-GHI (Game Genie) or 8 hex digits (GameShark)";
    if (trimmed.empty()) {
        why = std::string("the code is empty: ") + form;
        return false;
    }
    if (!CodeDigits(trimmed, digits, dashed)) {
        why = "\"" + trimmed + "\" is not a code: " + form;
        return false;
    }
    if (digits.size() == 6 || digits.size() == 9) {
        // With dashes, both (or the one of a 6-digit code) are needed.
        size_t dashes = std::count_if(trimmed.begin(), trimmed.end(), [](char c) { return c == '-'; });
        if (dashed && dashes != digits.size() / 3 - 1) {
            why = "\"" + trimmed + "\" is not a code: " + form;
            return false;
        }
        return DecodeGameGenie(digits, code, why);
    }
    if (digits.size() == 8 && !dashed) return DecodeGameShark(digits, code, why);
    why = "\"" + trimmed + "\" has " + std::to_string(digits.size()) + " digits: " + form;
    return false;
}

std::string EncodeCheatCode(const CheatCode& code) {
    char text[16];
    if (code.Kind == CHEAT_GAMESHARK) {
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X", code.Type, code.Value, code.Address & 0xFF,
                      code.Address >> 8);
        return text;
    }
    unsigned top = ((code.Address >> 12) ^ 0xF) & 0xF;
    std::snprintf(text, sizeof text, "%02X%X-%02X%X", code.Value, (code.Address >> 8) & 0xF, code.Address & 0xFF, top);
    std::string result = text;
    if (code.HasCompare) {
        uint8_t gi = RotateLeft2(uint8_t(code.Compare ^ 0xBA));
        unsigned g = gi >> 4, i = gi & 0xF;
        std::snprintf(text, sizeof text, "-%X%X%X", g, g ^ 8, i);
        result += text;
    }
    return result;
}
