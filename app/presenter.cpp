// The presenter. Frames cross from the emulation thread to the window thread
// through three image slots: the emulation thread fills its back slot and
// swaps it with the middle one, the window thread swaps the middle one with
// its front slot when a fresh frame waits there. Neither side ever waits for
// the other, and no slot is written while it is painted.
#include "app/presenter.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <atomic>
#include <cstring>
#include <new>

#include "app/app_window.h"
#include "app/fullscreen.h"
#include "app/message_box.h"
#include "app/window_signal.h"
#include "door/machine_door.h"
#include "core/machine_state.h"
#include "output/colour_correction.h"
#include "output/frame_blending.h"
#include "video/pixel_format.h"

namespace {

constexpr int FRAME_WIDTH = 160;
constexpr int FRAME_HEIGHT = 144;
constexpr int SLOT_COUNT = 3;
constexpr uint32_t SLOT_INDEX = 3;
constexpr uint32_t SLOT_FRESH = 4;  // the middle slot holds a frame not yet painted
constexpr uint32_t SLOT_FINISHED = 8;  // the picture options changed it: the raw frame is kept beside it

uint8_t* SlotMemory = nullptr;
size_t SlotBytes = 0;
QImage SlotImages[SLOT_COUNT];
QImage RawImages[SLOT_COUNT];  // FrameBuffer as it was, for screenshots, when SLOT_FINISHED
std::atomic<uint32_t> MiddleSlot{0};
uint32_t BackSlot = 1;    // emulation thread's
uint32_t FrontSlot = 2;   // window thread's
bool FrontHasFrame = false;
bool FrontFinished = false;
std::atomic<bool> Ready{false};

// The picture options: set by the window thread, read by the emulation thread
// as it presents.
std::atomic<bool> CorrectingColours{false};
std::atomic<bool> BlendingFrames{false};

// Emulation thread's: the frame presented last, before blending (corrected if
// correction is on), to blend the next one with, and the door's picture
// restart count when it was shown. Two buffers, swapped after each frame.
uint8_t* FinishedMemory = nullptr;  // two frames: the current one and the last one
uint32_t LastFinished = 0;          // which of the two holds the frame presented last
bool HasLastFrame = false;
uint32_t LastFrameRestarts = 0;

// Takes the newest frame, if a fresh one waits, as the front slot.
void TakeFreshFrame() {
    if (!Ready.load(std::memory_order_acquire)) return;
    if (!(MiddleSlot.load(std::memory_order_acquire) & SLOT_FRESH)) return;
    uint32_t taken = MiddleSlot.exchange(FrontSlot, std::memory_order_acq_rel);
    FrontSlot = taken & SLOT_INDEX;
    FrontFinished = (taken & SLOT_FINISHED) != 0;
    FrontHasFrame = true;
}

bool AllocateSlots(const DisplayFormat& format, int32_t pitch) {
    SlotBytes = size_t(pitch) * FRAME_HEIGHT;
    // Each slot: the picture shown, then the raw frame.
    SlotMemory = new (std::nothrow) uint8_t[SlotBytes * SLOT_COUNT * 2]();
    FinishedMemory = new (std::nothrow) uint8_t[SlotBytes * 2]();
    if (!SlotMemory || !FinishedMemory) return false;
    HasLastFrame = false;
    for (int i = 0; i < SLOT_COUNT; ++i) {
        uint8_t* slot = SlotMemory + i * SlotBytes * 2;
        SlotImages[i] = QImage(slot, FRAME_WIDTH, FRAME_HEIGHT, pitch, format.ImageFormat);
        RawImages[i] = QImage(slot + SlotBytes, FRAME_WIDTH, FRAME_HEIGHT, pitch, format.ImageFormat);
    }
    MiddleSlot.store(0);
    BackSlot = 1;
    FrontSlot = 2;
    FrontHasFrame = false;
    FrontFinished = false;
    return true;
}

}  // namespace

bool DisplayFormatForDepth(int depth, DisplayFormat* format) {
    switch (depth) {
    case 16:
        *format = {16, 0xF800, 0x07E0, 0x001F, QImage::Format_RGB16};
        return true;
    case 15:
        *format = {16, 0x7C00, 0x03E0, 0x001F, QImage::Format_RGB555};
        return true;
    default:
        // 24 and 32 bits, and deeper screens too: Qt converts 8-8-8 for them.
        if (depth < 24) return false;
        *format = {32, 0xFF0000, 0x00FF00, 0x0000FF, QImage::Format_RGB32};
        return true;
    }
}

const char* SetUpPresenter(int depth) {
    DisplayFormat format;
    if (!DisplayFormatForDepth(depth, &format)) return "CreateSurface FAILED";
    int32_t pitch = FRAME_WIDTH * int32_t(format.BitsPerPixel / 8);
    if (!AllocateSlots(format, pitch)) return "CBuffer FAILED";
    SetDisplayFormat(format.BitsPerPixel, format.RedMask, format.GreenMask, format.BlueMask, pitch);
    Ready.store(true, std::memory_order_release);
    return nullptr;
}

void InitDirectDraw() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        ReportDDrawError(AppWindow, 1, "DirectDrawCreate FAILED");
        return;
    }
    if (const char* failure = SetUpPresenter(screen->depth())) ReportDDrawError(AppWindow, 1, failure);
}

// FrameBuffer with the picture options applied, into `target`: colours
// corrected first, then the average with the frame presented before, unless
// the picture restarted since (a cartridge or state load, a rewind step) or
// `fresh` says this frame does not follow it.
static void FinishPicture(uint8_t* target, bool correct, bool blend, bool fresh) {
    uint8_t* current = FinishedMemory + (LastFinished ^ 1) * SlotBytes;
    const uint8_t* last = FinishedMemory + LastFinished * SlotBytes;
    const uint8_t* picture = Machine.FrameBuffer;
    if (correct) {
        CorrectFrame(picture, current);
        picture = current;
    }
    uint32_t restarts = PictureRestarts();
    bool follows = HasLastFrame && !fresh && restarts == LastFrameRestarts;
    if (blend && follows)
        BlendFrames(picture, last, target);
    else
        std::memcpy(target, picture, SlotBytes);
    if (!blend) return;
    HasLastFrame = true;
    if (picture != current) std::memcpy(current, picture, SlotBytes);
    LastFinished ^= 1;
    LastFrameRestarts = restarts;
}

// Hands FrameBuffer to the window thread through the slots. With both picture
// options off it is one block copy, as it always was.
static void PublishFrame(bool fresh) {
    uint8_t* back = SlotMemory + BackSlot * SlotBytes * 2;
    bool correct = CorrectingColours.load(std::memory_order_relaxed);
    bool blend = BlendingFrames.load(std::memory_order_relaxed);
    uint32_t flags = SLOT_FRESH;
    if (!blend) HasLastFrame = false;  // blending turned on again starts afresh
    if (correct || blend) {
        FinishPicture(back, correct, blend, fresh);
        std::memcpy(back + SlotBytes, Machine.FrameBuffer, SlotBytes);
        flags |= SLOT_FINISHED;
    } else {
        std::memcpy(back, Machine.FrameBuffer, SlotBytes);
    }
    BackSlot = MiddleSlot.exchange(BackSlot | flags, std::memory_order_acq_rel) & SLOT_INDEX;
    SignalRepaint();
}

void PresentFrame(void*) {
    if (Ready.load(std::memory_order_acquire)) PublishFrame(false);
}

// A loaded state's picture is from another moment than the one shown before.
void PresentLoadedFrame() {
    if (Ready.load(std::memory_order_acquire)) PublishFrame(true);
}

void SetColourCorrection(bool on) { CorrectingColours.store(on, std::memory_order_relaxed); }
bool ColourCorrection() { return CorrectingColours.load(std::memory_order_relaxed); }
void SetFrameBlending(bool on) { BlendingFrames.store(on, std::memory_order_relaxed); }
bool FrameBlending() { return BlendingFrames.load(std::memory_order_relaxed); }

void PaintPicture(QWidget* widget) {
    if (!Ready.load(std::memory_order_acquire)) return;
    TakeFreshFrame();
    if (!FrontHasFrame) return;  // the background filled in by Qt stays
    QPainter painter(widget);
    DrawFrame(painter, PictureRect(widget), SlotImages[FrontSlot]);
}

void DrawFrame(QPainter& painter, const QRect& place, const QImage& frame) {
    // Sharp pixels at any size: nearest-neighbour, each screen pixel one whole
    // frame pixel, also where the size is no whole multiple.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(place, frame);
}

bool HasPresentedFrame() {
    TakeFreshFrame();
    return FrontHasFrame;
}

QImage PresentedPicture() {
    if (!HasPresentedFrame()) return QImage();
    return (FrontFinished ? RawImages : SlotImages)[FrontSlot].copy();
}

void ReleaseDirectDraw() {
    Ready.store(false, std::memory_order_release);
    for (QImage& image : SlotImages) image = QImage();
    for (QImage& image : RawImages) image = QImage();
    delete[] SlotMemory;
    SlotMemory = nullptr;
    delete[] FinishedMemory;
    FinishedMemory = nullptr;
    SlotBytes = 0;
    MiddleSlot.store(0);
    FrontHasFrame = false;
    FrontFinished = false;
}

int ReportDDrawError(QWidget* owner, int code, const char* text) {
    ReleaseDirectDraw();
    ShowMessageBox(owner, QStringLiteral("DDraw error"), QString::fromLatin1(text));
    if (owner) QMetaObject::invokeMethod(owner, [owner] { owner->close(); }, Qt::QueuedConnection);
    return code;
}
