#include "app/window_signal.h"

#include <QMainWindow>
#include <QSocketNotifier>
#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <sys/eventfd.h>
#include <unistd.h>

#include "app/app_window.h"
#include "app/message_box.h"
#include "door/machine_door.h"

namespace {

constexpr uint32_t WORK_REPAINT = 1;
constexpr uint32_t WORK_CAPTION = 2;
constexpr uint32_t WORK_MESSAGE = 4;

constexpr uint32_t MESSAGE_SLOTS = 4;
constexpr size_t MESSAGE_CAPACITY = PATH_CAPACITY + 256;

int WakeFd = -1;
std::atomic<bool> Open{false};
QSocketNotifier* Notifier = nullptr;
std::atomic<uint32_t> PendingWork{0};

SharedPath Caption;

// Messages: one producer (the emulation thread) and one consumer (the window
// thread). A slot is written only between MessagesTaken and MessagesTaken +
// MESSAGE_SLOTS, so the window thread never reads a slot being written.
char Messages[MESSAGE_SLOTS][MESSAGE_CAPACITY];
std::atomic<uint32_t> MessagesPosted{0};
std::atomic<uint32_t> MessagesTaken{0};

void Wake(uint32_t work) {
    if (!Open.load(std::memory_order_acquire)) return;
    // Only the call that sets a bit wakes: one wake-up per batch of work.
    if (PendingWork.fetch_or(work, std::memory_order_acq_rel) & work) return;
    uint64_t one = 1;
    if (write(WakeFd, &one, sizeof one) < 0) {
        // The counter cannot fill up in practice; the work is done at the next wake.
    }
}

void ShowWaitingMessages() {
    uint32_t taken = MessagesTaken.load(std::memory_order_relaxed);
    while (taken != MessagesPosted.load(std::memory_order_acquire)) {
        QString text = QString::fromLocal8Bit(Messages[taken % MESSAGE_SLOTS]);
        MessagesTaken.store(++taken, std::memory_order_release);
        // A message box runs its own event loop, which may show the next one.
        ShowMessageBox(AppWindow, QStringLiteral("Zolvo"), text);
        taken = MessagesTaken.load(std::memory_order_relaxed);
    }
}

}  // namespace

void OpenWindowSignal() {
    if (Open.load()) return;
    WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (WakeFd < 0) {
        std::perror("Zolvo: eventfd");
        return;
    }
    PendingWork.store(0);
    MessagesPosted.store(0);
    MessagesTaken.store(0);
    Notifier = new QSocketNotifier(WakeFd, QSocketNotifier::Read);
    QObject::connect(Notifier, &QSocketNotifier::activated, [] { DoSignalledWork(); });
    Open.store(true, std::memory_order_release);
}

void CloseWindowSignal() {
    if (!Open.load()) return;
    Open.store(false, std::memory_order_release);
    delete Notifier;
    Notifier = nullptr;
    close(WakeFd);
    WakeFd = -1;
}

void SignalRepaint() { Wake(WORK_REPAINT); }

void SignalCaption(const char* text) {
    StoreSharedPath(Caption, text);
    Wake(WORK_CAPTION);
}

void SignalMessage(const char* text) {
    if (!Open.load(std::memory_order_acquire)) return;
    uint32_t posted = MessagesPosted.load(std::memory_order_relaxed);
    if (posted - MessagesTaken.load(std::memory_order_acquire) >= MESSAGE_SLOTS) {
        // The window thread is far behind: say it where it can still be read.
        std::fprintf(stderr, "Zolvo: %s\n", text);
        return;
    }
    std::snprintf(Messages[posted % MESSAGE_SLOTS], MESSAGE_CAPACITY, "%s", text);
    MessagesPosted.store(posted + 1, std::memory_order_release);
    Wake(WORK_MESSAGE);
}

void DoSignalledWork() {
    if (!Open.load(std::memory_order_acquire)) return;
    uint64_t count;
    if (read(WakeFd, &count, sizeof count) < 0) {
        // Nothing to read: the work below was woken for before, or is none.
    }
    uint32_t work = PendingWork.exchange(0, std::memory_order_acq_rel);
    if ((work & WORK_REPAINT) && PictureWidget) PictureWidget->update();
    if ((work & WORK_CAPTION) && AppWindow) {
        char text[PATH_CAPACITY];
        LoadSharedPath(Caption, text);
        AppWindow->setWindowTitle(QString::fromLatin1(text));  // header bytes, as they are
    }
    if (work & WORK_MESSAGE) ShowWaitingMessages();
}
