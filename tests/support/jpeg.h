#pragma once
// A JPEG file of one colour, as a stored invoice layout holds its picture.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace quorvel::test {

inline QByteArray jpeg(int width = 40, int height = 20, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

}  // namespace quorvel::test
