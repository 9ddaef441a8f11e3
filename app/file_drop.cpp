#include "app/file_drop.h"

#include <QDropEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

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

bool IsInMainWindow(QObject* target) {
    auto* widget = qobject_cast<QWidget*>(target);
    return widget && AppWindow && widget->window() == AppWindow;
}

}  // namespace

bool HandleDropEvent(QObject* target, QEvent* event) {
    if (!IsInMainWindow(target)) return false;
    auto* drop = static_cast<QDropEvent*>(event);  // enter and move events are drop events too
    QString path = DroppedFile(drop->mimeData());
    if (path.isEmpty()) return false;
    drop->acceptProposedAction();
    // Opened once the drop is over: a message box must not sit inside the
    // drag and drop exchange with the other program.
    if (event->type() == QEvent::Drop)
        QMetaObject::invokeMethod(AppWindow, [path] { OpenRomFile(AppWindow, path); }, Qt::QueuedConnection);
    return true;
}
