#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// The files without a name in `folder` that this process has open, as the
// kernel shows them ("<folder>/#<inode> (deleted)"): where a download's body
// is while it arrives. The size of the largest, 0 when there is none.
inline qint64 unnamedFileSize(const QString &folder)
{
    const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath()) + "/#";
    qint64 largest = 0;
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return 0;
    while (const dirent *entry = ::readdir(fds)) {
        const QByteArray path = QByteArray("/proc/self/fd/") + entry->d_name;
        char target[4096];
        const ssize_t size = ::readlink(path.constData(), target, sizeof target);
        const QByteArray link = size > 0 ? QByteArray(target, size) : QByteArray();
        struct stat file {};
        if (link.startsWith(prefix) && link.endsWith(" (deleted)") && ::stat(path.constData(), &file) == 0)
            largest = std::max(largest, qint64(file.st_size));
    }
    ::closedir(fds);
    return largest;
}
