/*
 * Holds the main window and its client-area widget, and posts close and quit requests that run
 * later in the event loop.
 */
#include "app/app_window.h"

#include <QCoreApplication>
#include <QMainWindow>

QMainWindow* AppWindow = nullptr;
QWidget* PictureWidget = nullptr;

void PostWindowDestroy() {
    QMetaObject::invokeMethod(AppWindow, [] { AppWindow->close(); }, Qt::QueuedConnection);
}

void PostQuit() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
