/*
 * Turns a text script of timed joypad events into button presses and releases during the run.
 * ParseKeyScript splits the script on spaces and commas, parses each word as FRAME:+KEY or
 * FRAME:-KEY, and stably sorts the results by frame. StartKeyScript stores the events and applies
 * those already due. A frame action then applies the rest as Run.Frames grows, with NextPending
 * marking the first event not yet applied.
 */
#include "headless/keys_script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "door/machine_door.h"
#include "headless/headless_platform.h"

namespace {

struct KeyName {
    const char* Name;
    uint8_t Key;
};

const KeyName KEY_NAMES[] = {
    {"down", JOYPAD_DOWN},   {"up", JOYPAD_UP},         {"left", JOYPAD_LEFT}, {"right", JOYPAD_RIGHT},
    {"start", JOYPAD_START}, {"select", JOYPAD_SELECT}, {"a", JOYPAD_A},       {"b", JOYPAD_B},
};

bool IsSeparator(char c) { return c == ',' || std::isspace(static_cast<unsigned char>(c)); }

bool FindKey(std::string name, uint8_t& key) {
    // Key names are matched case-insensitively: "Right" and "RIGHT" both find JOYPAD_RIGHT.
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const KeyName& k : KEY_NAMES)
        if (name == k.Name) {
            key = k.Key;
            return true;
        }
    return false;
}

// One event "FRAME:+NAME" or "FRAME:-NAME".
bool ParseEvent(const std::string& word, KeyEvent& event, std::string& error) {
    auto bad = [&](const char* why) {
        error = "bad key event \"" + word + "\": " + why;
        return false;
    };
    size_t colon = word.find(':');
    // A colon at position 0 means the frame number is empty.
    if (colon == std::string::npos || colon == 0) return bad("expected FRAME:+KEY or FRAME:-KEY");
    std::string frame = word.substr(0, colon);
    // Only digits are allowed, since strtoull on its own would also accept a sign or leading
    // spaces.
    if (frame.find_first_not_of("0123456789") != std::string::npos) return bad("the frame is not a whole number");
    errno = 0;
    event.Frame = std::strtoull(frame.c_str(), nullptr, 10);
    // A value past 64 bits, such as 99999999999999999999, sets ERANGE.
    if (errno != 0) return bad("the frame is too large");
    if (colon + 1 >= word.size() || (word[colon + 1] != '+' && word[colon + 1] != '-'))
        return bad("expected + (press) or - (release) after the frame");
    // Example: "30:+Right" gives Frame 30, Level 0 (pressed) and Key JOYPAD_RIGHT.
    event.Level = word[colon + 1] == '+' ? 0 : 1;
    // For "30:+", the name is empty, and no key matches it.
    if (!FindKey(word.substr(colon + 2), event.Key))
        return bad("the key is not one of up down left right a b start select");
    return true;
}

std::vector<KeyEvent> Pending;  // ordered by frame
size_t NextPending = 0;

void ApplyDue(uint64_t frame) {
    // Events are sorted, so the loop stops at the first one that is not yet due. Every event at or
    // before the frame is applied, including several from the same frame.
    while (NextPending < Pending.size() && Pending[NextPending].Frame <= frame) {
        const KeyEvent& e = Pending[NextPending++];
        SetJoypadKey(e.Key, e.Level == 0);
    }
}

void ApplyAtFrame(bool) { ApplyDue(Run.Frames); }

}  // namespace

bool ParseKeyScript(const std::string& script, std::vector<KeyEvent>& events, std::string& error) {
    // An empty script, or one made only of separators, gives no events and still succeeds.
    events.clear();
    size_t i = 0;
    while (i < script.size()) {
        if (IsSeparator(script[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < script.size() && !IsSeparator(script[end])) ++end;
        KeyEvent event{};
        if (!ParseEvent(script.substr(i, end - i), event, error)) return false;
        events.push_back(event);
        i = end;
    }
    // Sorting is stable, so "10:+a 10:-a" still presses before it releases.
    std::stable_sort(events.begin(), events.end(),
                     [](const KeyEvent& a, const KeyEvent& b) { return a.Frame < b.Frame; });
    return true;
}

void StartKeyScript(std::vector<KeyEvent> events) {
    Pending = std::move(events);
    NextPending = 0;
    // Events of frame 0 take effect before any pass runs.
    ApplyDue(Run.Frames);
    // The frame action is added only when some event is still waiting.
    if (NextPending < Pending.size()) AddFrameAction(ApplyAtFrame);
}
