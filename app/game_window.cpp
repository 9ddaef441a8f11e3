#include "app/game_window.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenuBar>

#include "app/app_window.h"
#include "app/file_drop.h"
#include "app/window_keys.h"

GameWindow::GameWindow(QWidget* parent) : QMainWindow(parent) { setAcceptDrops(true); }

void GameWindow::HandleKey(QKeyEvent* event) {
    // A key the menu bar left over while it has the keyboard (after Alt) comes
    // up here too: it belongs to the menu, not to the game.
    if (menuBar()->hasFocus() || !HandleWindowKey(event))
        event->ignore();
    else
        event->accept();
}

void GameWindow::keyPressEvent(QKeyEvent* event) { HandleKey(event); }
void GameWindow::keyReleaseEvent(QKeyEvent* event) { HandleKey(event); }

bool GameWindow::focusNextPrevChild(bool) { return false; }

void GameWindow::dragEnterEvent(QDragEnterEvent* event) { HandleDropEvent(event); }
void GameWindow::dragMoveEvent(QDragMoveEvent* event) { HandleDropEvent(event); }
void GameWindow::dropEvent(QDropEvent* event) { HandleDropEvent(event); }

void GameWindow::closeEvent(QCloseEvent* event) {
    // Every way of closing (Escape, Exit, the close box, the window manager)
    // arrives here; the event loop then ends and EndProgram runs.
    PostQuit();
    QMainWindow::closeEvent(event);
}
