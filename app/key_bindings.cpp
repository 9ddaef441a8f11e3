#include "app/key_bindings.h"

#include <QKeySequence>

#include <cstdio>

#include "app/settings.h"

const int DEFAULT_JOYPAD_KEYS[8] = {
    Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right,  // Down, Up, Left, Right
    Qt::Key_A,    Qt::Key_S,  Qt::Key_X,    Qt::Key_Z,      // Start, Select, A, B
};

namespace {

const char* const BUTTON_NAMES[8] = {"down", "up", "left", "right", "start", "select", "a", "b"};

int BoundKeys[8] = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right,
                    Qt::Key_A,    Qt::Key_S,  Qt::Key_X,    Qt::Key_Z};

// A single key without modifiers, or 0. Modifiers would be ignored by the
// joypad anyway, and Alt+key belongs to the menus.
int ParseKeyName(const QString& name) {
    QKeySequence sequence = QKeySequence::fromString(name.trimmed(), QKeySequence::PortableText);
    if (sequence.count() != 1) return 0;
    QKeyCombination combination = sequence[0];
    if (combination.keyboardModifiers() != Qt::NoModifier) return 0;
    int key = int(combination.key());
    return key == Qt::Key_unknown ? 0 : key;
}

QString KeyName(int key) { return QKeySequence(key).toString(QKeySequence::PortableText); }

void Note(int button, const QString& name, const char* why) {
    std::fprintf(stderr, "Zolvo: keys/%s=%s is ignored: %s; it stays %s\n", BUTTON_NAMES[button],
                 qPrintable(name), why, qPrintable(KeyName(DEFAULT_JOYPAD_KEYS[button])));
}

// Whether another button's key is `key`.
bool TakenByOther(const int keys[8], int button, int key) {
    for (int other = 0; other < 8; ++other)
        if (other != button && keys[other] == key) return true;
    return false;
}

}  // namespace

bool IsProgramKey(int key) {
    switch (key) {
    case Qt::Key_P:
    case Qt::Key_N:
    case Qt::Key_Backspace:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_5:
    case Qt::Key_F1:
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F12:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return true;
    default:
        return false;
    }
}

void ApplyKeyBindings() {
    int keys[8];
    bool chosen[8];  // the file's own choice, not the default
    for (int button = 0; button < 8; ++button) {
        keys[button] = DEFAULT_JOYPAD_KEYS[button];
        chosen[button] = false;
        const QString& name = Settings.Keys[button];
        if (name.isEmpty()) continue;
        int key = ParseKeyName(name);
        if (key == 0)
            Note(button, name, "not a single key without modifiers");
        else if (IsProgramKey(key))
            Note(button, name, "the program uses that key");
        else {
            keys[button] = key;
            chosen[button] = key != DEFAULT_JOYPAD_KEYS[button];
        }
    }
    // A chosen key that another button also has is dropped; the default that
    // comes back may clash with another chosen key in turn, so go on until
    // nothing changes. Defaults never clash among themselves.
    for (bool changed = true; changed;) {
        changed = false;
        for (int button = 0; button < 8; ++button) {
            if (!chosen[button] || !TakenByOther(keys, button, keys[button])) continue;
            Note(button, Settings.Keys[button], "another button has that key");
            keys[button] = DEFAULT_JOYPAD_KEYS[button];
            chosen[button] = false;
            changed = true;
        }
    }
    for (int button = 0; button < 8; ++button) {
        BoundKeys[button] = keys[button];
        Settings.Keys[button] = KeyName(keys[button]);
    }
}

int JoypadButtonForKey(int key) {
    for (int button = 0; button < 8; ++button)
        if (BoundKeys[button] == key) return button;
    return -1;
}
