// What the desktop program provides to the machine through Platform, and the
// message box the program shows its messages in.
#pragma once

#include <QString>

#include <cstddef>

class QWidget;

// Fills Platform: SetCaption, GetCurrentDirectory, PresentFrame,
// ReportLoadFailure, ReportSaveProblem and LcdOffFrame.
void InstallHostServices();

// Shows a modal message box with an OK button. Replaceable so that tests can
// see the message without a dialog waiting for a click.
extern void (*ShowMessageBox)(QWidget* owner, const QString& caption, const QString& text);

// Remembers the folder of a chosen cartridge file: the folder the next file
// dialog opens in, handed to the load through GetCurrentDirectory.
void RememberChosenFolder(const QString& filePath);

// The services themselves (the emulation thread calls them through Platform).
bool CopyChosenFolder(char* out, size_t capacity);
