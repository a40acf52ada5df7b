#include "transfer/working_folder.h"

#include "transfer/file_failure.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The path of the working folder at the last download while it existed, to
// find it again once it has been removed (a removed folder has no path).
struct KnownFolder {
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
};
KnownFolder known;

QByteArray currentPath()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? QByteArray(buffer) : QByteArray();
}

// Where the removed working folder was: its last path, as the kernel tells
// it with " (deleted)" added; without /proc, the path it had at the last
// download, when that was this folder (a removed folder's inode number may
// be given to a new one).
QByteArray removedFolderPath(const struct stat &folder)
{
    char buffer[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/cwd", buffer, sizeof buffer);
    const QByteArray link = size > 0 ? QByteArray(buffer, size) : QByteArray();
    const QByteArray deleted = " (deleted)";
    if (link.startsWith('/') && link.endsWith(deleted))
        return link.chopped(deleted.size());
    if (size < 0 && known.device == folder.st_dev && known.inode == folder.st_ino)
        return known.path;
    return QByteArray();
}

void remember(const QByteArray &path, const struct stat &folder)
{
    known = {path, folder.st_dev, folder.st_ino};
}
}

WorkingFolder WorkingFolder::open(const QString &fileName)
{
    UniqueFd here(::open(".", kFolderFlags));
    struct stat folder {};
    if (!here || ::fstat(here.get(), &folder) != 0)
        throw fileFailure(fileName, errno);
    if (folder.st_nlink > 0) {
        const QByteArray path = currentPath();
        remember(path, folder);
        return {std::move(here), QFile::decodeName(path)};
    }
    const QByteArray path = removedFolderPath(folder);
    if (!path.isEmpty()) {
        UniqueFd again(::open(path.constData(), kFolderFlags));
        struct stat remade {};
        if (again && ::fstat(again.get(), &remade) == 0 && remade.st_nlink > 0 && ::fchdir(again.get()) == 0) {
            remember(path, remade);
            return {std::move(again), QFile::decodeName(path)};
        }
    }
    const WorkingFolder gone{std::move(here), QFile::decodeName(path)};
    throw Failure(gone.named() + QStringLiteral(" ist nicht mehr vorhanden"));
}

bool WorkingFolder::isRemoved() const
{
    struct stat folder {};
    return ::fstat(fd.get(), &folder) == 0 && folder.st_nlink == 0;
}

QString WorkingFolder::named() const
{
    return path.isEmpty() ? QStringLiteral("Der Arbeitsordner")
                          : QStringLiteral("Der Arbeitsordner „%1“").arg(path);
}
