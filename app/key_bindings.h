// Which keyboard key presses which joypad button. The defaults are Arrow
// keys, X (A), Z (B), A (Start) and S (Select); the settings file may name
// others ("keys/a=Space"), as Qt writes key names. A name that is no single
// plain key, that is a program key, or that two buttons would share is ignored
// with a note on stderr, and that button keeps its default.
#pragma once

#include <QString>

// Qt key code of each button's default key, by JoypadKeys index.
extern const int DEFAULT_JOYPAD_KEYS[8];

// Whether `key` (a Qt key code) belongs to the program: P, Escape, Tab, 5
// (Ctrl+5), F1 to F4 (state slots) and F12, and the modifier keys.
bool IsProgramKey(int key);

// Sets the bindings from Settings.Keys and writes back into it the names in
// effect, so the file shows them next time.
void ApplyKeyBindings();

// The button `key` is bound to, or -1.
int JoypadButtonForKey(int key);
