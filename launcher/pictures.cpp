/*
 * Paints the console's pictures in code instead of loading files. makePicture fills a vertical
 * blue gradient and centres a bold title with an optional subtitle below it; makeButtonPicture
 * draws a 77-pixel rounded button face with a wrapped caption; makeTrayPicture fills a 32-pixel
 * drop shape. Each function paints into a new pixmap and returns it.
 */
#include "pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quorvel::launcher {

QPixmap makePicture(const QSize& size, const QString& title, const QString& subtitle)
{
    // A new pixmap's pixels are undefined, but the gradient below covers every one of them.
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1e, 0x5a, 0x9c));
    sky.setColorAt(1, QColor(0x6f, 0xb3, 0xe0));
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // For a height of 300 the title is 33 pixels; below a height of 162 the 18-pixel floor
    // applies.
    font.setPixelSize(qMax(18, size.height() / 9));
    font.setBold(true);
    painter.setFont(font);
    // The title band starts an eighth of the way down and is a quarter of the height: for a height
    // of 240, y 30 and height 60.
    painter.drawText(QRect(0, size.height() / 8, size.width(), size.height() / 4), Qt::AlignCenter, title);
    if (!subtitle.isEmpty()) {
        font.setPixelSize(qMax(14, size.height() / 18));
        font.setBold(false);
        painter.setFont(font);
        // The subtitle band starts where the title band ends: for a height of 240, y 90 and height
        // 40.
        painter.drawText(QRect(0, size.height() / 8 + size.height() / 4, size.width(), size.height() / 6),
                         Qt::AlignCenter, subtitle);
    }
    return picture;
}

QPixmap makeButtonPicture(const QString& caption)
{
    QPixmap picture(77, 77);
    // The transparent fill keeps the corners outside the rounded face see-through.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, 77);
    face.setColorAt(0, QColor(0x4a, 0x90, 0xd9));
    face.setColorAt(1, QColor(0x1c, 0x4f, 0x8a));
    painter.setBrush(face);
    painter.setPen(QPen(QColor(0x10, 0x30, 0x60), 1));
    // The one-pixel inset keeps the one-pixel pen inside the 77-pixel picture.
    painter.drawRoundedRect(QRectF(1, 1, 75, 75), 10, 10);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    // A 4-pixel margin on each side (77 − 8 = 69) keeps wrapped caption lines off the border.
    painter.drawText(QRect(4, 4, 69, 69), Qt::AlignCenter | Qt::TextWordWrap, caption);
    return picture;
}

QPixmap makeTrayPicture()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath drop;
    // The tip is at top centre (16, 2). The curves run down the left side to the bottom at y 31
    // and back up the right, mirrored about x 16.
    drop.moveTo(16, 2);
    drop.cubicTo(16, 2, 4, 16, 4, 21);
    drop.cubicTo(4, 28, 10, 31, 16, 31);
    drop.cubicTo(22, 31, 28, 28, 28, 21);
    drop.cubicTo(28, 16, 16, 2, 16, 2);
    painter.fillPath(drop, QColor(0x1e, 0x78, 0xd2));
    return picture;
}

}  // namespace quorvel::launcher
