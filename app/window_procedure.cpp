// Event handling of the main window.
#include "app/window_procedure.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/app_window.h"
#include "app/file_drop.h"
#include "app/frame_pacer.h"
#include "app/fullscreen.h"
#include "app/joypad_input.h"
#include "app/key_bindings.h"
#include "app/main_menu.h"
#include "app/presenter.h"
#include "app/screenshot.h"
#include "core/machine_door.h"

namespace {

// Sets the button bound to `key` (0 pressed, 1 released) as the keyboard
// holds it; false if no button is bound to it.
bool SetJoypadButton(int key, uint8_t state) {
    int button = JoypadButtonForKey(key);
    if (button < 0) return false;
    SetJoypadSource(button, SOURCE_KEYBOARD, state == 0);
    return true;
}

// Keys of the window itself: not those of the menus, which navigate with them,
// nor those of dialogs and message boxes, which are windows of their own.
bool IsWindowKeyTarget(QObject* target) {
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget || !AppWindow || widget->window() != AppWindow) return false;
    return !qobject_cast<QMenuBar*>(widget) && !qobject_cast<QMenu*>(widget);
}

// Alt and Alt+key are the system's (menu mnemonics), as system keys never
// reach the key table.
bool IsSystemKey(const QKeyEvent* key) {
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

bool HandleKeyEvent(QObject* target, QKeyEvent* key) {
    if (!IsWindowKeyTarget(target) || IsSystemKey(key)) return false;
    if (key->type() == QEvent::KeyPress && HandleOncePerPressKey(key)) return true;
    if (key->type() == QEvent::KeyPress)
        HandleKeyDown(key->key(), key->modifiers() & Qt::ShiftModifier);
    else
        HandleKeyUp(key->key(), key->isAutoRepeat());
    return true;  // every other key is swallowed too: nothing else acts on keys
}

}  // namespace

void HandleKeyDown(int key, bool shift) {
    if (SetJoypadButton(key, 0)) return;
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
    default:
        break;
    }
}

void HandleKeyUp(int key, bool autoRepeat) {
    // While a key is held the platform inserts release/press pairs; the button
    // stays pressed until the real release.
    if (autoRepeat) return;
    if (SetJoypadButton(key, 1)) return;
    if (key == Qt::Key_Tab) SetUnthrottled(false);
}

bool MainWndProc(QObject* target, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return HandleKeyEvent(target, static_cast<QKeyEvent*>(event));
    case QEvent::Paint:
        if (target != PictureWidget || !PictureWidget) return false;
        PaintPicture(PictureWidget);
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return HandleDropEvent(target, event);
    case QEvent::MouseMove:
        ShowCursorForAWhile();
        return false;
    case QEvent::Close:
        // Every way of closing (Escape, Exit, the close box, the window
        // manager) arrives here; the message loop then ends and EndProgram runs.
        if (target == AppWindow) PostQuit();
        return false;
    default:
        return false;
    }
}
