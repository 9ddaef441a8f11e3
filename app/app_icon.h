// The program's icon, drawn in code: a small handheld console.
#pragma once

#include <QIcon>
#include <QImage>

// The picture of the icon, `size` x `size` (drawn on a 32 x 32 grid, scaled);
// the installed PNG icons are made with it too (dist/).
QImage DrawIconImage(int size = 32);
QIcon MakeAppIcon();
