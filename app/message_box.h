// The message box every part of the desktop program shows its messages in.
// On its own, below everything that reports, so that reporting ties no unit to
// the platform services or the window.
#pragma once

#include <QString>

class QWidget;

// Shows a modal message box with an OK button. Replaceable so that tests can
// see the message without a dialog waiting for a click.
extern void (*ShowMessageBox)(QWidget* owner, const QString& caption, const QString& text);
