#include "app/window_keys.h"

#include <QKeyEvent>

#include "app/app_window.h"
#include "app/frame_pacer.h"
#include "app/fullscreen.h"
#include "app/joypad_input.h"
#include "app/key_bindings.h"
#include "app/main_menu.h"
#include "app/screenshot.h"
#include "door/machine_door.h"

namespace {

// Presses or lets go of the button bound to `key`, as the keyboard holds it;
// false if no button is bound to it.
bool SetJoypadButton(int key, bool pressed) {
    int button = JoypadButtonForKey(key);
    if (button < 0) return false;
    SetJoypadSource(button, SOURCE_KEYBOARD, pressed);
    return true;
}

// Alt and Alt+key belong to the menu bar (its mnemonics).
bool IsMenuKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Alt || (key->type() == QEvent::KeyPress && (key->modifiers() & Qt::AltModifier));
}

// Ctrl+5 (fullscreen) and F12 (screenshot) act once per press, not per
// repeat of a held key.
bool HandleOncePerPressKey(const QKeyEvent* key) {
    if (key->key() == Qt::Key_5 && (key->modifiers() & Qt::ControlModifier)) {
        if (!key->isAutoRepeat()) ToggleFullscreen();
        return true;
    }
    if (key->key() == Qt::Key_F12) {
        if (!key->isAutoRepeat()) SaveScreenshot();
        return true;
    }
    return false;
}

void HandleKeyDown(int key, bool shift) {
    if (SetJoypadButton(key, true)) return;
    if (key >= Qt::Key_F1 && key < Qt::Key_F1 + STATE_SLOTS) {
        int slot = key - Qt::Key_F1 + 1;
        if (shift)
            RequestStateSave(slot);
        else
            RequestStateLoad(slot);
        return;
    }
    switch (key) {
    case Qt::Key_Escape:
        PostWindowDestroy();
        break;
    case Qt::Key_P:
        TogglePaused();
        break;
    case Qt::Key_Tab:
        SetUnthrottled(true);
        break;
    case Qt::Key_N:
        if (IsPaused()) RequestFrameAdvance();
        break;
    case Qt::Key_Backspace:
        SetRewindHeld(true);
        break;
    default:
        break;
    }
}

void HandleKeyUp(int key, bool autoRepeat) {
    // While a key is held the platform inserts release/press pairs; the button
    // stays pressed until the real release.
    if (autoRepeat) return;
    if (SetJoypadButton(key, false)) return;
    if (key == Qt::Key_Tab) SetUnthrottled(false);
    if (key == Qt::Key_Backspace) SetRewindHeld(false);
}

}  // namespace

bool HandleWindowKey(const QKeyEvent* key) {
    if (IsMenuKey(key)) return false;
    if (key->type() == QEvent::KeyPress) {
        if (!HandleOncePerPressKey(key)) HandleKeyDown(key->key(), key->modifiers() & Qt::ShiftModifier);
    } else {
        HandleKeyUp(key->key(), key->isAutoRepeat());
    }
    return true;
}
