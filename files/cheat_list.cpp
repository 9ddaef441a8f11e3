/*
 * Reads, parses, formats and writes a cartridge's cheat list. A read is bounded, then each line is
 * split into a state word, a code and the rest as description; only codes DecodeCheatCode accepts
 * are kept, stored re-encoded. A write formats the entries one per line and replaces the file
 * whole.
 */
#include "files/cheat_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "files/cartridge_stem.h"
#include "files/file_read.h"
#include "files/file_replace.h"

namespace {

constexpr size_t LARGEST_LIST_FILE = 1024 * 1024;

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    // The last search cannot fail once the first found a character, so this runs from the first to
    // the last non-blank inclusive.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Splits off the first word of `rest`.
std::string FirstWord(std::string& rest) {
    rest = Trimmed(rest);
    size_t space = rest.find_first_of(" \t");
    std::string word = rest.substr(0, space);
    // With no blank after the word nothing remains; otherwise the remainder is trimmed, so a
    // description keeps its inner spacing but no outer blanks.
    rest = space == std::string::npos ? "" : Trimmed(rest.substr(space));
    return word;
}

}  // namespace

std::string CheatListPath(const std::string& romPath) { return CartridgeStem(romPath) + CHEAT_LIST_EXTENSION; }

std::string FormatCheatList(const std::vector<CheatEntry>& entries) {
    std::string text;
    for (const CheatEntry& entry : entries) {
        text += entry.Enabled ? "on " : "off ";
        text += entry.Code;
        if (!entry.Description.empty()) text += " " + entry.Description;
        text += "\n";
    }
    return text;
}

std::vector<CheatEntry> ParseCheatList(const std::string& text, std::string& notes) {
    std::vector<CheatEntry> entries;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string rest = line;
        std::string state = FirstWord(rest);
        // A blank line gives an empty first word, and a word starting with '#' marks a comment, so
        // "#on X" is skipped as well.
        if (state.empty() || state[0] == '#') continue;
        std::string code = FirstWord(rest);
        CheatCode decoded;
        std::string why;
        if (state != "on" && state != "off") {
            why = "it does not start with \"on\" or \"off\"";
        } else if (DecodeCheatCode(code, decoded, why)) {
            // A description has no line breaks; the line's end is its end.
            entries.push_back({EncodeCheatCode(decoded), state == "on", rest});
            continue;
        }
        // Only failed lines reach here; `number` counts every line read, skipped ones included, so
        // it matches the file's own line numbers.
        notes += "line " + std::to_string(number) + " is skipped: " + why + "\n";
    }
    return entries;
}

bool ReadCheatList(const std::string& path, std::vector<CheatEntry>& entries, std::string& notes, std::string& why) {
    entries.clear();
    std::vector<uint8_t> bytes;
    std::string error;
    FileReadResult read = ReadFileBounded(path.c_str(), LARGEST_LIST_FILE, bytes, &error);
    if (read == FILE_MISSING) return true;
    if (read == FILE_READ_FAILED) error = "a read failed";
    // More than the bound means ReadFileBounded returned its limit + 1 bytes, so the file is too
    // large, not read in part.
    if (read == FILE_READ && bytes.size() > LARGEST_LIST_FILE) error = "it is larger than 1 MB";
    // FILE_UNOPENED sets no message above and keeps the system's reason from the read.
    if (read != FILE_READ || bytes.size() > LARGEST_LIST_FILE) {
        why = "Cannot read the cheat list \"" + path + "\": " + error + ".";
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    std::string lineNotes;
    entries = ParseCheatList(text, lineNotes);
    if (!lineNotes.empty()) notes += "In the cheat list \"" + path + "\", " + lineNotes;
    return true;
}

bool WriteCheatList(const std::string& path, const std::vector<CheatEntry>& entries, std::string& why) {
    std::string text = FormatCheatList(entries);
    std::string error;
    if (ReplaceFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), &error)) return true;
    why = "Cannot write the cheat list \"" + path + "\": " + error + ".";
    return false;
}

std::vector<CheatCode> EnabledCheatCodes(const std::vector<CheatEntry>& entries) {
    std::vector<CheatCode> codes;
    for (const CheatEntry& entry : entries) {
        CheatCode code;
        std::string why;
        if (entry.Enabled && DecodeCheatCode(entry.Code, code, why)) codes.push_back(code);
    }
    return codes;
}
