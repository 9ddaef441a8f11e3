// The presenter. Frames cross from the emulation thread to the window thread
// through three image slots: the emulation thread fills its back slot and
// swaps it with the middle one, the window thread swaps the middle one with
// its front slot when a fresh frame waits there. Neither side ever waits for
// the other, and no slot is written while it is painted.
//
// A slot holds the frame as the machine drew it and, while frame blending is
// on, the frame presented before it. The window thread applies the picture
// options when it paints, so that an option changed while the game is paused
// shows on the frame already there.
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
#include "output/colour_correction.h"
#include "output/frame_blending.h"

namespace {

constexpr int FRAME_WIDTH = 160;
constexpr int FRAME_HEIGHT = 144;
constexpr int SLOT_COUNT = 3;
constexpr uint32_t SLOT_INDEX = 3;
constexpr uint32_t SLOT_FRESH = 4;    // the middle slot holds a frame not yet painted
constexpr uint32_t SLOT_FOLLOWS = 8;  // the slot holds the frame before it too, to blend with

uint8_t* SlotMemory = nullptr;
size_t SlotBytes = 0;
QImage SlotImages[SLOT_COUNT];  // the frames as the machine drew them
std::atomic<uint32_t> MiddleSlot{0};
uint32_t BackSlot = 1;    // emulation thread's
uint32_t FrontSlot = 2;   // window thread's
bool FrontHasFrame = false;
bool FrontFollows = false;
std::atomic<bool> Ready{false};

// The picture options: set by the window thread, read by both threads.
std::atomic<bool> CorrectingColours{false};
std::atomic<bool> BlendingFrames{false};

// Emulation thread's: the frame presented last, to go into the next slot
// while blending is on, and the door's picture restart count when it was shown.
uint8_t* LastFrame = nullptr;
bool HasLastFrame = false;
uint32_t LastFrameRestarts = 0;

// Window thread's: the front frame with the picture options applied, the
// options it was made with, and room for the frame before it corrected.
uint8_t* FinishedMemory = nullptr;
uint8_t* CorrectedBefore = nullptr;
QImage FinishedImage;
struct Finish {
    bool Made = false;
    bool Correct = false;
    bool Blend = false;
} Finished;

// Takes the newest frame, if a fresh one waits, as the front slot.
void TakeFreshFrame() {
    if (!Ready.load(std::memory_order_acquire)) return;
    if (!(MiddleSlot.load(std::memory_order_acquire) & SLOT_FRESH)) return;
    uint32_t taken = MiddleSlot.exchange(FrontSlot, std::memory_order_acq_rel);
    FrontSlot = taken & SLOT_INDEX;
    FrontFollows = (taken & SLOT_FOLLOWS) != 0;
    FrontHasFrame = true;
    Finished.Made = false;
}

bool AllocateSlots(const DisplayFormat& format, int32_t pitch) {
    SlotBytes = size_t(pitch) * FRAME_HEIGHT;
    // Each slot: the frame, then the one before it.
    SlotMemory = new (std::nothrow) uint8_t[SlotBytes * SLOT_COUNT * 2]();
    // The emulation thread's last frame, then the window thread's two.
    LastFrame = new (std::nothrow) uint8_t[SlotBytes * 3]();
    if (!SlotMemory || !LastFrame) return false;
    FinishedMemory = LastFrame + SlotBytes;
    CorrectedBefore = FinishedMemory + SlotBytes;
    FinishedImage = QImage(FinishedMemory, FRAME_WIDTH, FRAME_HEIGHT, pitch, format.ImageFormat);
    HasLastFrame = false;
    for (int i = 0; i < SLOT_COUNT; ++i)
        SlotImages[i] = QImage(SlotMemory + i * SlotBytes * 2, FRAME_WIDTH, FRAME_HEIGHT, pitch, format.ImageFormat);
    MiddleSlot.store(0);
    BackSlot = 1;
    FrontSlot = 2;
    FrontHasFrame = false;
    FrontFollows = false;
    Finished = {};
    return true;
}

// The front frame with the options as they are now: corrected colours first,
// then the average with the frame before it when the slot holds one. Made
// again only when the frame or an option changed since.
const QImage& PictureToPaint() {
    bool correct = CorrectingColours.load(std::memory_order_relaxed);
    bool blend = BlendingFrames.load(std::memory_order_relaxed) && FrontFollows;
    if (!correct && !blend) return SlotImages[FrontSlot];  // the raw frame, as the machine drew it
    if (Finished.Made && Finished.Correct == correct && Finished.Blend == blend) return FinishedImage;
    const uint8_t* frame = SlotMemory + FrontSlot * SlotBytes * 2;
    const uint8_t* before = frame + SlotBytes;
    if (correct) {
        CorrectFrame(frame, FinishedMemory);
        frame = FinishedMemory;
        if (blend) {
            CorrectFrame(before, CorrectedBefore);
            before = CorrectedBefore;
        }
    }
    if (blend) BlendFrames(frame, before, FinishedMemory);
    Finished = {true, correct, blend};
    return FinishedImage;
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
    SetFramePixelFormat(format.BitsPerPixel, format.RedMask, format.GreenMask, format.BlueMask, pitch);
    Ready.store(true, std::memory_order_release);
    return nullptr;
}

void SetUpPresenterForScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        ReportPresenterFailure(AppWindow, 1, "DirectDrawCreate FAILED");
        return;
    }
    if (const char* failure = SetUpPresenter(screen->depth())) ReportPresenterFailure(AppWindow, 1, failure);
}

// Hands the machine's picture to the window thread through the slots: one
// block copy, and while blending is on the frame before it with it, unless
// the picture restarted since (a cartridge or state load, a rewind step) or
// `fresh` says this frame does not follow it.
static void PublishFrame(bool fresh) {
    uint8_t* back = SlotMemory + BackSlot * SlotBytes * 2;
    const uint8_t* picture = CurrentFrame().Pixels;
    uint32_t flags = SLOT_FRESH;
    std::memcpy(back, picture, SlotBytes);
    if (BlendingFrames.load(std::memory_order_relaxed)) {
        uint32_t restarts = PictureRestarts();
        if (HasLastFrame && !fresh && restarts == LastFrameRestarts) {
            std::memcpy(back + SlotBytes, LastFrame, SlotBytes);
            flags |= SLOT_FOLLOWS;
        }
        std::memcpy(LastFrame, picture, SlotBytes);
        HasLastFrame = true;
        LastFrameRestarts = restarts;
    } else {
        HasLastFrame = false;  // blending turned on again starts afresh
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

// The window shows the frame it has again with the option at once, paused or not.
void SetColourCorrection(bool on) {
    CorrectingColours.store(on, std::memory_order_relaxed);
    SignalRepaint();
}
bool ColourCorrection() { return CorrectingColours.load(std::memory_order_relaxed); }
void SetFrameBlending(bool on) {
    BlendingFrames.store(on, std::memory_order_relaxed);
    SignalRepaint();
}
bool FrameBlending() { return BlendingFrames.load(std::memory_order_relaxed); }

void PaintPicture(QWidget* widget) {
    if (!Ready.load(std::memory_order_acquire)) return;
    TakeFreshFrame();
    if (!FrontHasFrame) return;  // the background filled in by Qt stays
    QPainter painter(widget);
    DrawFrame(painter, PictureRect(widget), PictureToPaint());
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
    return SlotImages[FrontSlot].copy();
}

void ReleasePresenter() {
    Ready.store(false, std::memory_order_release);
    for (QImage& image : SlotImages) image = QImage();
    FinishedImage = QImage();
    delete[] SlotMemory;
    SlotMemory = nullptr;
    delete[] LastFrame;
    LastFrame = FinishedMemory = CorrectedBefore = nullptr;
    SlotBytes = 0;
    MiddleSlot.store(0);
    FrontHasFrame = false;
    FrontFollows = false;
    Finished = {};
}

int ReportPresenterFailure(QWidget* owner, int code, const char* text) {
    ReleasePresenter();
    ShowMessageBox(owner, QStringLiteral("DDraw error"), QString::fromLatin1(text));
    if (owner) QMetaObject::invokeMethod(owner, [owner] { owner->close(); }, Qt::QueuedConnection);
    return code;
}
