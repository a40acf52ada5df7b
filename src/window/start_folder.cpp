/*
 * Chooses where the program runs by setting the process's working folder, which relative file
 * names are resolved against.
 */
#include "window/start_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString StartFolder::downloadFolder()
{
    const QString named = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!named.isEmpty() && QFileInfo(named).isDir())
        return named;
    return QDir::homePath();
}

void StartFolder::enter(const QStringList &arguments)
{
    // The condition itself changes the folder: the home folder is tried only when the argument is
    // there and the first setCurrent has failed.
    if (arguments.contains(QLatin1String(kFromMenu)) && !QDir::setCurrent(downloadFolder()))
        QDir::setCurrent(QDir::homePath());
}
