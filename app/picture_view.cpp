#include "app/picture_view.h"

#include <QDropEvent>
#include <QPalette>

#include "app/file_drop.h"
#include "app/fullscreen.h"
#include "app/presenter.h"

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    // Until a frame is presented the client area shows the window colour.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // The picture keeps the keyboard focus (Tab asks the main window, which
    // never moves it). Its keys go on to the main window's keyboard table.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
}

void PictureView::paintEvent(QPaintEvent*) { PaintPicture(this); }

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    ShowCursorForAWhile();  // in fullscreen the cursor is hidden until the mouse moves
    QWidget::mouseMoveEvent(event);
}

void PictureView::dragEnterEvent(QDragEnterEvent* event) { HandleDropEvent(event); }
void PictureView::dragMoveEvent(QDragMoveEvent* event) { HandleDropEvent(event); }
void PictureView::dropEvent(QDropEvent* event) { HandleDropEvent(event); }
