// The main window's keyboard table: the joypad keys as bound (key_bindings.h),
// P, Tab, Escape, Ctrl+5, F12 and the state slot keys F1-F4.
#pragma once

class QKeyEvent;

// A key press or release that reached the main window. Every key-down counts,
// auto-repeats included; auto-repeated key-ups (the platform's, while the key
// is held) do not. Ctrl+5 and F12 act once per press. F1-F4 load state slot
// 1-4; with Shift they save it. Returns false only for Alt and Alt+key, which
// are left to the menu bar's mnemonics; every other key is taken, whether or
// not it does something, so that nothing else in the window acts on keys.
bool HandleWindowKey(const QKeyEvent* key);
