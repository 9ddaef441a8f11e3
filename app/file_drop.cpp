#include "app/file_drop.h"

#include <QDropEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QUrl>

#include "app/app_window.h"
#include "app/rom_dialog.h"

namespace {

// The first local file the drag carries, or an empty string.
QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return QString();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return QString();
}

}  // namespace

void HandleDropEvent(QDropEvent* event) {
    QString path = DroppedFile(event->mimeData());
    if (path.isEmpty()) return;  // not taken: the event stays as it came
    event->acceptProposedAction();
    // Opened once the drop is over: a message box must not sit inside the
    // drag and drop exchange with the other program.
    if (event->type() == QEvent::Drop)
        QMetaObject::invokeMethod(AppWindow, [path] { OpenRomFile(AppWindow, path); }, Qt::QueuedConnection);
}
