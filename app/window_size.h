// The main window's size and place: the client area as a multiple of the
// picture, the window at 50, 50. Above fullscreen (which a new size leaves),
// below the window's creation and the commands that resize it.
#pragma once

#include <cstdint>

constexpr int START_LEFT = 50;
constexpr int START_TOP = 50;
constexpr int PICTURE_WIDTH = 160;
constexpr int PICTURE_HEIGHT = 144;

extern int32_t FrameExtraWidth;   // window width minus client width, measured at creation
extern int32_t FrameExtraHeight;  // window height minus client height, measured at creation

// Measures the window's frame around the client area, besides the menu bar
// (FrameExtraWidth, FrameExtraHeight). Once, at creation.
void MeasureFrameExtras();

// Client area `width` x `height`, window at 50, 50 whatever its position was.
void SizeClientAndPlaceWindow(int width, int height);

// Gives the picture a client area of 160k x 144k and puts the window at 50, 50
// (leaving fullscreen first). k is remembered as the Resolution choice.
void SetClientScale(int k);
