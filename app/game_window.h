// The main window: the keyboard table for every key the window gets (the
// picture's keys come up to it), dropped files, and the close that ends the
// event loop.
#pragma once

#include <QMainWindow>

class GameWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit GameWindow(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Tab is a game key (run fast while held), never a move of the focus; the
    // picture's Tab comes here too, as a child asks its window.
    bool focusNextPrevChild(bool next) override;
    // Drops over the menu bar; those over the picture are the picture's.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void HandleKey(QKeyEvent* event);
};
