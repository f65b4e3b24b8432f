#include "app/ConnectionPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace liron {

QPixmap ConnectionPicture(int index)
{
    constexpr int kSize = 48;
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor background = index == 1 ? QColor(0x2E, 0xA0, 0x43) : QColor(0xD0, 0x21, 0x21);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(1, 1, kSize - 2, kSize - 2), 6, 6);

    painter.setBrush(Qt::white);
    // Cable, plug body and metal shell with its two contact windows.
    painter.drawRect(QRectF(21, 32, 6, 13));
    painter.drawRoundedRect(QRectF(15, 20, 18, 14), 2, 2);
    painter.drawRect(QRectF(17, 6, 14, 15));
    painter.setBrush(background);
    painter.drawRect(QRectF(20, 10, 3, 3));
    painter.drawRect(QRectF(25, 10, 3, 3));
    return picture;
}

}  // namespace liron
