#pragma once

// Header only: it needs Qt GUI, which only the tests of the layers above core link.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace TestImage {

// A PNG file's bytes: one colour over the whole image.
inline QByteArray png(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

}  // namespace TestImage
