// The icon is painted at start-up rather than loaded, so the program carries
// no image files: a grey handheld with a green screen, a cross and two buttons.
// dist/zolvo.svg is the same drawing for the desktop's icon theme.
#include "app/app_icon.h"

#include <QPainter>

namespace {

constexpr int ICON_SIZE = 32;

void DrawBody(QPainter& painter) {
    painter.setPen(QColor(0x40, 0x40, 0x48));
    painter.setBrush(QColor(0xC8, 0xC8, 0xCC));
    painter.drawRoundedRect(QRectF(5.5, 1.5, 21, 29), 3, 3);
}

void DrawScreen(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x50, 0x50, 0x60));
    painter.drawRect(8, 4, 16, 12);
    painter.setBrush(QColor(0x9B, 0xBC, 0x0F));
    painter.drawRect(10, 6, 12, 8);
    painter.setBrush(QColor(0x30, 0x62, 0x30));  // a little figure on the screen
    painter.drawRect(14, 8, 3, 4);
}

void DrawControls(QPainter& painter) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x20, 0x28));
    painter.drawRect(9, 21, 6, 2);  // the cross
    painter.drawRect(11, 19, 2, 6);
    painter.setBrush(QColor(0x9A, 0x20, 0x50));
    painter.drawEllipse(QRectF(18, 21, 3, 3));
    painter.drawEllipse(QRectF(21.5, 19, 3, 3));
}

}  // namespace

QImage DrawIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(double(size) / ICON_SIZE, double(size) / ICON_SIZE);
    DrawBody(painter);
    DrawScreen(painter);
    DrawControls(painter);
    return image;
}

QIcon MakeAppIcon() { return QIcon(QPixmap::fromImage(DrawIconImage())); }
