// What the desktop program provides to the machine through Platform.
#pragma once

#include <QString>

#include <cstddef>

// Fills Platform: SetCaption, PresentFrame, FrameEnded,
// ReportLoadFailure, ReportSaveProblem, ReportStateProblem, ReportPatchRefused,
// ShowLoadedFrame.
void InstallHostServices();

// Remembers the folder of a chosen cartridge file: the folder the next file
// dialog opens in (SetDialogFolder).
void RememberChosenFolder(const QString& filePath);
