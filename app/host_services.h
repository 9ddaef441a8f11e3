// What the desktop program provides to the machine through Platform.
#pragma once

#include <QString>

#include <cstddef>

// Fills Platform: SetCaption, GetCurrentDirectory, PresentFrame, FrameEnded,
// ReportLoadFailure, ReportSaveProblem, ReportStateProblem, ReportPatchRefused,
// ShowLoadedFrame.
void InstallHostServices();

// Remembers the folder of a chosen cartridge file: the folder the next file
// dialog opens in, handed to the load through GetCurrentDirectory.
void RememberChosenFolder(const QString& filePath);

// The services themselves (the emulation thread calls them through Platform).
bool CopyChosenFolder(char* out, size_t capacity);
