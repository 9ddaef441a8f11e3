// The presenter: fixes the display pixel format at start-up and shows each
// frame, stretched over the picture widget with sharp pixels.
#pragma once

#include <QImage>

#include <cstdint>

class QPainter;
class QRect;
class QWidget;

// A display pixel format the presenter offers, by screen depth.
struct DisplayFormat {
    uint32_t BitsPerPixel;
    uint32_t RedMask, GreenMask, BlueMask;
    QImage::Format ImageFormat;  // the same layout, so frames need no conversion
};

// The format for a screen depth: 16 -> 5-6-5, 15 -> 5-5-5, 24 or 32 (or
// more) -> 8-8-8 in 4 bytes. False for depths the presenter has no format for.
bool DisplayFormatForDepth(int depth, DisplayFormat* format);

// Sets the presenter up for the primary screen and announces the display
// format (SetFramePixelFormat). Reports a failure through ReportPresenterFailure.
void SetUpPresenterForScreen();
// The same for a given depth; returns the failed step's text, or null.
const char* SetUpPresenter(int depth);

// Emulation thread, inside the pass that ends a frame: copies the machine's picture
// into the presenter's own image and asks the picture to repaint. Never waits
// for the window thread; the pacing comes after the run (host_services.cpp).
void PresentFrame(void* mainWindow);

// A loaded machine state's picture, shown at once, neither paced nor counted
// (emulation thread).
void PresentLoadedFrame();

// The picture options, off at start (any thread). The window shows its frame
// again with them at once, paused or not, and every frame after. Colour correction shows each colour as the colour handheld's
// screen did (output/colour_correction.h); frame blending shows each frame
// averaged with the one before (output/frame_blending.h), except the first
// after a cartridge load, a state load or a rewind step. They change only
// what is painted: PresentedPicture stays the raw frame.
void SetColourCorrection(bool on);
bool ColourCorrection();
void SetFrameBlending(bool on);
bool FrameBlending();

// Window thread: paints the newest presented frame over the whole widget;
// nothing (the background stays) before the first frame.
void PaintPicture(QWidget* widget);

// Draws `frame` over `place` with sharp pixels (PaintPicture's drawing).
void DrawFrame(QPainter& painter, const QRect& place, const QImage& frame);

// Frees the images; harmless before set-up, after a failed one, or twice.
void ReleasePresenter();

// Shows `text` in a message box captioned "DDraw error", releases the
// presenter and closes `owner`, which ends the program. Returns `code`.
int ReportPresenterFailure(QWidget* owner, int code, const char* text);

// Whether the presenter holds a frame ready to paint (window thread).
bool HasPresentedFrame();

// A copy of the newest presented frame as the machine drew it (without the
// picture options), 160 x 144, or a null image before the first one (window
// thread).
QImage PresentedPicture();
