/*
 * Sets the replaceable message box to a modal warning box with one OK button, which blocks until
 * dismissed.
 */
#include "app/message_box.h"

#include <QMessageBox>

namespace {

void ShowQtMessageBox(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

}  // namespace

void (*ShowMessageBox)(QWidget* owner, const QString& caption, const QString& text) = ShowQtMessageBox;
