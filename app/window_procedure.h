// The main window's event handling, message by message: keys, painting of
// the picture, dropped files and the close that ends the program.
#pragma once

#include <QObject>

class QEvent;

// Handles one event sent to `target`; returns true when it was consumed.
// Sees the events of every object of the application (see WindowEventFilter).
bool MainWndProc(QObject* target, QEvent* event);

// The keyboard table, by Qt key code (the joypad keys as bound, see
// key_bindings.h). Every key-down counts, auto-repeats included; auto-repeated
// key-ups (the platform's, while the key is held) do not. Ctrl+5 and F12 are
// handled before these, once per press. F1-F4 load state slot 1-4; with Shift
// they save it.
void HandleKeyDown(int key, bool shift = false);
void HandleKeyUp(int key, bool autoRepeat);

// Qt delivers events to objects, not to one procedure: this filter, installed
// on the application, hands every event to MainWndProc first, so keys reach it
// whichever widget of the window has the focus.
class WindowEventFilter : public QObject {
protected:
    bool eventFilter(QObject* target, QEvent* event) override { return MainWndProc(target, event); }
};
