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
#include "core/machine_state.h"
#include "video/pixel_format.h"

namespace {

constexpr int FRAME_WIDTH = 160;
constexpr int FRAME_HEIGHT = 144;
constexpr int SLOT_COUNT = 3;
constexpr uint32_t SLOT_INDEX = 3;
constexpr uint32_t SLOT_FRESH = 4;  // the middle slot holds a frame not yet painted

uint8_t* SlotMemory = nullptr;
size_t SlotBytes = 0;
QImage SlotImages[SLOT_COUNT];
std::atomic<uint32_t> MiddleSlot{0};
uint32_t BackSlot = 1;    // emulation thread's
uint32_t FrontSlot = 2;   // window thread's
bool FrontHasFrame = false;
std::atomic<bool> Ready{false};

// Takes the newest frame, if a fresh one waits, as the front slot.
void TakeFreshFrame() {
    if (!Ready.load(std::memory_order_acquire)) return;
    if (!(MiddleSlot.load(std::memory_order_acquire) & SLOT_FRESH)) return;
    FrontSlot = MiddleSlot.exchange(FrontSlot, std::memory_order_acq_rel) & SLOT_INDEX;
    FrontHasFrame = true;
}

bool AllocateSlots(const DisplayFormat& format, int32_t pitch) {
    SlotBytes = size_t(pitch) * FRAME_HEIGHT;
    SlotMemory = new (std::nothrow) uint8_t[SlotBytes * SLOT_COUNT]();
    if (!SlotMemory) return false;
    for (int i = 0; i < SLOT_COUNT; ++i)
        SlotImages[i] = QImage(SlotMemory + i * SlotBytes, FRAME_WIDTH, FRAME_HEIGHT, pitch, format.ImageFormat);
    MiddleSlot.store(0);
    BackSlot = 1;
    FrontSlot = 2;
    FrontHasFrame = false;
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

// Hands FrameBuffer to the window thread through the slots.
static void PublishFrame() {
    std::memcpy(SlotMemory + BackSlot * SlotBytes, Machine.FrameBuffer, SlotBytes);
    BackSlot = MiddleSlot.exchange(BackSlot | SLOT_FRESH, std::memory_order_acq_rel) & SLOT_INDEX;
    SignalRepaint();
}

void PresentFrame(void*) {
    if (Ready.load(std::memory_order_acquire)) PublishFrame();
}

void ShowLoadedFrame() {
    if (Ready.load(std::memory_order_acquire)) PublishFrame();
}

void PaintPicture(QWidget* widget) {
    if (!Ready.load(std::memory_order_acquire)) return;
    TakeFreshFrame();
    if (!FrontHasFrame) return;  // the background filled in by Qt stays
    QPainter painter(widget);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);  // sharp pixels at any size
    painter.drawImage(PictureRect(widget), SlotImages[FrontSlot]);
}

bool HasPresentedFrame() {
    TakeFreshFrame();
    return FrontHasFrame;
}

QImage PresentedPicture() {
    if (!HasPresentedFrame()) return QImage();
    return SlotImages[FrontSlot].copy();
}

void ReleaseDirectDraw() {
    Ready.store(false, std::memory_order_release);
    for (QImage& image : SlotImages) image = QImage();
    delete[] SlotMemory;
    SlotMemory = nullptr;
    SlotBytes = 0;
    MiddleSlot.store(0);
    FrontHasFrame = false;
}

int ReportDDrawError(QWidget* owner, int code, const char* text) {
    ReleaseDirectDraw();
    ShowMessageBox(owner, QStringLiteral("DDraw error"), QString::fromLatin1(text));
    if (owner) QMetaObject::invokeMethod(owner, [owner] { owner->close(); }, Qt::QueuedConnection);
    return code;
}
