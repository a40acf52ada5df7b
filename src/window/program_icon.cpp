#include "window/program_icon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

// The images are compiled in as XPM data: read from files (or resources),
// they would go through the image reader, which loads every image-format
// plugin at start-up to ask which of them knows the file.
// The larger ones are made from the desktop icon's PNGs (scripts/make-icons).
#include "icons/tobrin-128.xpm"
#include "icons/tobrin-16.xpm"
#include "icons/tobrin-256.xpm"
#include "icons/tobrin-32-mono.xpm"
#include "icons/tobrin-32.xpm"
#include "icons/tobrin-48.xpm"
#include "icons/tobrin-64.xpm"

QList<QImage> programIconImages()
{
    return {QImage(tobrin_32_mono), QImage(tobrin_32), QImage(tobrin_16), QImage(tobrin_48),
            QImage(tobrin_64),      QImage(tobrin_128), QImage(tobrin_256)};
}

QIcon programIcon()
{
    QIcon icon;
    for (const QImage &image : programIconImages())
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
