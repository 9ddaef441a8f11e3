// Scripted joypad input for zolvo-headless: "--keys SCRIPT", where SCRIPT
// lists events by frame, e.g. "30:+right 90:-right 100:+a 102:-a" (names: up
// down left right a b start select; + presses, - releases; events are
// separated by spaces or commas). An event of frame N is applied when the
// runner has counted N frames, before the passes of the next frame run, by
// pressing and releasing buttons through the door as the desktop's keyboard does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct KeyEvent {
    uint64_t Frame;
    uint8_t Key;    // JOYPAD_DOWN ... JOYPAD_B (door/joypad_keys.h)
    uint8_t Level;  // the value written: 0 pressed, 1 released
};

// Parses SCRIPT into events ordered by frame (events of one frame keep the
// order they were given in). Returns false with `error` set for a bad script.
bool ParseKeyScript(const std::string& script, std::vector<KeyEvent>& events, std::string& error);

// Takes over the events: those due at frame 0 are applied at once, the rest
// as the runner counts frames.
void StartKeyScript(std::vector<KeyEvent> events);
