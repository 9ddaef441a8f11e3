// Fullscreen on the window's screen: no menu bar, the picture at the largest
// whole multiple of 160 x 144 that fits (or, with integer scaling off, the
// largest 10:9 size), centred on black, with sharp pixels;
// the mouse cursor hidden until the mouse moves. Leaving puts the window back
// where it was, at the size it had. Window thread only.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

bool IsFullscreen();
void ToggleFullscreen();  // the menu item and Ctrl+5
void EnterFullscreen();
void LeaveFullscreen();

// Integer scaling (Resolution > Integer Scaling), on at start: whether
// fullscreen keeps to whole multiples of the picture.
void SetIntegerScaling(bool on);
bool IntegerScaling();

// The picture's place in an area of `area` in fullscreen, centred. With
// integer scaling 160k x 144k for the largest k that fits (at least 1);
// without, the largest size of aspect 10:9 that fits (whole pixels, rounded
// down), drawn nearest-neighbour so that every screen pixel shows one whole
// source pixel.
QRect FullscreenPictureRect(QSize area, bool integerScaling = true);

// Where the presenter draws the picture in `widget`: all of it in a window,
// FullscreenPictureRect in fullscreen.
QRect PictureRect(const QWidget* widget);

// The mouse moved over the window: the cursor shows again for a while.
void ShowCursorForAWhile();

// The window's position and size before fullscreen; the current ones when
// not in fullscreen.
QRect NormalWindowGeometry();

// Forgets the state (a new window starts windowed).
void ResetFullscreen();
