// A cartridge's list of cheats, kept beside it as a plain text file
// (game.gb -> game.cht), one code a line:
//
//   on ABC-DEF-GHI more lives
//   off 010238CD
//
// "on" or "off", the code, then the description, if any, to the line's end.
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <string>
#include <vector>

#include "memory/cheat_codes.h"

struct CheatEntry {
    std::string Code;  // as decoded and written again (EncodeCheatCode)
    bool Enabled = true;
    std::string Description;
    bool operator==(const CheatEntry&) const = default;
};

// The cheat list file of a cartridge file: its stem and ".cht".
constexpr const char* CHEAT_LIST_EXTENSION = ".cht";
std::string CheatListPath(const std::string& romPath);

std::string FormatCheatList(const std::vector<CheatEntry>& entries);

// The entries of a list file's text. A line that is not an entry is skipped
// with a note (naming its line number) added to `notes`.
std::vector<CheatEntry> ParseCheatList(const std::string& text, std::string& notes);

// Reads a list file (at most 1 MB); a missing file is an empty list. On
// failure returns false with the reason in `why`.
bool ReadCheatList(const std::string& path, std::vector<CheatEntry>& entries, std::string& notes, std::string& why);

// Replaces the list file whole (files/file_replace.h): a crash leaves the
// old list or the new one.
bool WriteCheatList(const std::string& path, const std::vector<CheatEntry>& entries, std::string& why);

// The decoded codes of the entries switched on; entries that do not decode
// are left out.
std::vector<CheatCode> EnabledCheatCodes(const std::vector<CheatEntry>& entries);
