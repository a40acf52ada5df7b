#pragma once

#include <QList>

class QIcon;
class QImage;

// The program's icon: a plain window, in 32 × 32 (2 and 16 colours) and
// 16 × 16, and in the larger sizes that docks and task switchers ask a
// window for (48, 64, 128 and 256), so that none of them scales it up.
QIcon programIcon();
// Its images, in that order.
QList<QImage> programIconImages();
