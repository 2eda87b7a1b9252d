#pragma once
// The console's built-in pictures, drawn rather than shipped.
#include <QPixmap>
#include <QSize>
#include <QString>

namespace quorvel::launcher {

// A blue picture with a title and a line under it.
QPixmap makePicture(const QSize& size, const QString& title, const QString& subtitle);
// A module button face.
QPixmap makeButtonPicture(const QString& caption);
// The notification-area icon.
QPixmap makeTrayPicture();

}  // namespace quorvel::launcher
