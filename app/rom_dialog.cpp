// The Load Rom command and the road a chosen file takes to the emulation
// thread: RomPath, then LoadPending with release order, which the loop reads
// with acquire order before it reads RomPath.
#include "app/rom_dialog.h"

#include <QFile>
#include <QFileDialog>

#include <chrono>
#include <string>
#include <thread>

#include "app/host_services.h"
#include "app/recent_files.h"
#include "core/emulation_loop.h"
#include "core/machine_state.h"
#include "memory/cartridge.h"

namespace {

// The loop serves a load request within about a millisecond, paused or not.
constexpr auto PENDING_LOAD_WAIT = std::chrono::seconds(2);

QString ShowOpenFileDialog(QWidget* owner, const QString& folder, const QString& filter) {
    return QFileDialog::getOpenFileName(owner, QString(), folder, filter);
}

QString CurrentRomDirectory() {
    char folder[PATH_CAPACITY];
    LoadSharedPath(Machine.RomDirectory, folder);
    return QFile::decodeName(folder);
}

// RomPath is read by the load of an earlier request until it clears
// LoadPending; writing it only afterwards keeps the two threads apart.
void WaitForPendingLoad() {
    auto deadline = std::chrono::steady_clock::now() + PENDING_LOAD_WAIT;
    while (Machine.LoadPending.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// The reason the load would refuse the file, or an empty string.
QString RefusalOf(const QByteArray& path) {
    std::string why;
    if (CheckCartridgeFile(path.constData(), &why)) return QString();
    return QString::fromLocal8Bit(why.c_str());
}

}  // namespace

QString (*ChooseRomFileDialog)(QWidget* owner, const QString& folder, const QString& filter) = ShowOpenFileDialog;

bool SubmitRomFile(const QString& path) {
    QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() + 1 > qsizetype(PATH_CAPACITY)) return false;
    WaitForPendingLoad();
    if (!StoreSharedPath(Machine.RomPath, encoded.constData())) return false;
    RememberChosenFolder(path);
    AddRecentFile(path);
    Machine.LoadPending.store(1, std::memory_order_release);
    WakeEmulationThread();
    return true;
}

void ChooseRomFile(QWidget* owner) {
    QString path = ChooseRomFileDialog(owner, CurrentRomDirectory(), QString::fromLatin1(ROM_FILE_FILTER));
    if (path.isEmpty()) {
        Machine.Paused.store(0);
        WakeEmulationThread();
        return;
    }
    OpenRomFile(owner, path);
}

void OpenRomFile(QWidget* owner, const QString& path) {
    QString refusal = RefusalOf(QFile::encodeName(path));
    if (refusal.isEmpty() && !SubmitRomFile(path))
        refusal = QStringLiteral("Cannot load \"%1\": the path is too long.").arg(path);
    if (refusal.isEmpty()) return;
    // The machine goes on as after a cancel.
    ShowMessageBox(owner, QStringLiteral("Zolvo"), refusal);
    Machine.Paused.store(0);
    WakeEmulationThread();
}
