#pragma once

#include <QList>

class QIcon;
class QImage;

// The program's icon: a plain window, in 32 × 32 (2 and 16 colours) and 16 × 16.
QIcon programIcon();
// Its images, in that order.
QList<QImage> programIconImages();
