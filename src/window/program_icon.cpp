#include "window/program_icon.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

// The images are compiled in as XPM data: read from files (or resources),
// they would go through the image reader, which loads every image-format
// plugin at start-up to ask which of them knows the file.
#include "icons/tobrin-16.xpm"
#include "icons/tobrin-32-mono.xpm"
#include "icons/tobrin-32.xpm"

QList<QImage> programIconImages()
{
    return {QImage(tobrin_32_mono), QImage(tobrin_32), QImage(tobrin_16)};
}

QIcon programIcon()
{
    QIcon icon;
    for (const QImage &image : programIconImages())
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
