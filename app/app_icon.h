// The program's icon, drawn in code: a small handheld console.
#pragma once

#include <QIcon>
#include <QImage>

// The 32 x 32 picture of the icon.
QImage DrawIconImage();
QIcon MakeAppIcon();
