// F12: the picture as shown, saved at 1x (160 x 144) as a PNG beside the
// cartridge: mirt.gb gives mirt-0001.png, then mirt-0002.png and so on; an
// existing file is never overwritten. Without a cartridge the picture goes to
// the file dialog's folder as zolvo-0001.png and so on.
#pragma once

#include <QImage>
#include <QString>

// Writes `picture` as the first free `<folder>/<stem>-NNNN.png` (from 0001);
// returns the file's path, or an empty string if none could be written.
QString SaveNumberedPicture(const QImage& picture, const QString& folder, const QString& stem);

// Saves the newest presented frame (window thread). A failure is reported in
// a message box; with no frame shown yet, nothing happens.
void SaveScreenshot();
