#include "window/program_icon.h"

#include <QIcon>

QIcon programIcon()
{
    // The icons live in a static library; its resources must be registered
    // explicitly or the linker drops them.
    Q_INIT_RESOURCE(tobrin);
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/tobrin-32-mono.xpm"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/tobrin-32.xpm"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/tobrin-16.xpm"), QSize(16, 16));
    return icon;
}
