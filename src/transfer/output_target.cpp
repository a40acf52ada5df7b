#include "transfer/output_target.h"

#include "transfer/file_failure.h"

#include <QFile>
#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Never a final symbolic link, and never a wait: opening a named pipe
// without a reader would block until one comes.
constexpr int kOpenFlags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
constexpr int kMaxReplacementTries = 100;
const QString kIncompleteSuffix = QStringLiteral(".unvollständig");

// Why something that is not a regular file is not written to.
Failure notAFile(const QString &name, mode_t mode)
{
    if (S_ISLNK(mode))
        return fileFailure(name, QStringLiteral("Der Name bezeichnet eine symbolische Verknüpfung, der nicht "
                                                "gefolgt wird"));
    if (S_ISDIR(mode))
        return fileFailure(name, EISDIR);
    const QString kind = S_ISFIFO(mode)                   ? QStringLiteral("eine benannte Pipe")
                         : S_ISSOCK(mode)                 ? QStringLiteral("einen Socket")
                         : S_ISCHR(mode) || S_ISBLK(mode) ? QStringLiteral("ein Gerät")
                                                          : QStringLiteral("etwas anderes");
    return fileFailure(name, QStringLiteral("Der Name bezeichnet keine gewöhnliche Datei, sondern %1").arg(kind));
}

// Taking away a name that is a file's last link frees the file's blocks,
// which takes the file system most of a second for a gigabyte (measured on
// ext4), and the window would wait for it. A descriptor held across the
// removal keeps the blocks; closing it on a thread of its own frees them
// there. -1 when the file cannot be opened (it is then removed as usual).
int holdOpen(const QByteArray &path)
{
    return ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

void releaseInBackground(int fd)
{
    if (fd < 0)
        return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error &) {
        ::close(fd);  // no thread to spare: the window waits this once
    }
}

// The hidden name for the n-th try; a name too long to take the additions
// falls back on one of the program's own.
QString hiddenName(const QString &name, int attempt, bool shortened)
{
    const QString base = shortened ? QStringLiteral(".tobrin") : QLatin1Char('.') + name;
    return base + kIncompleteSuffix + (attempt == 0 ? QString() : QStringLiteral("-%1").arg(attempt + 1));
}
}

OutputTarget::OutputTarget(const QString &name) : name_(name)
{
    // The name is a plain file name in the working directory; anything that
    // would make it a path is refused rather than followed.
    if (name.isEmpty())
        throw Failure(QStringLiteral("Es ist kein Dateiname angegeben"));
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        throw Failure(QStringLiteral("„%1“ ist kein einfacher Dateiname").arg(name));
    path_ = QFile::encodeName(name);

    fd_ = ::open(path_.constData(), kOpenFlags | O_CREAT | O_EXCL, 0666);
    if (fd_ >= 0)
        return;  // a new file
    if (errno != EEXIST)
        throw fileFailure(name, errno);

    // Something has the name: only a regular file that may be written to is
    // replaced. Opening it without truncating changes nothing in it.
    struct stat existing {};
    if (::lstat(path_.constData(), &existing) != 0)
        throw fileFailure(name, errno);
    if (!S_ISREG(existing.st_mode))
        throw notAFile(name, existing.st_mode);
    const int probe = ::open(path_.constData(), kOpenFlags);
    if (probe < 0)
        throw errno == ELOOP ? notAFile(name, S_IFLNK) : fileFailure(name, errno);
    const bool regular = ::fstat(probe, &existing) == 0 && S_ISREG(existing.st_mode);
    ::close(probe);
    if (!regular)
        throw notAFile(name, existing.st_mode);

    bool shortened = false;
    for (int attempt = 0; attempt < kMaxReplacementTries; ++attempt) {
        const QByteArray hidden = QFile::encodeName(hiddenName(name, attempt, shortened));
        fd_ = ::open(hidden.constData(), kOpenFlags | O_CREAT | O_EXCL, 0600);
        if (fd_ >= 0) {
            // The replacement has the old file's permissions, and its owner
            // where that may be set.
            ::fchmod(fd_, existing.st_mode & 07777);
            [[maybe_unused]] const int owned = ::fchown(fd_, existing.st_uid, existing.st_gid);
            replacement_ = hidden;
            return;
        }
        if (errno == ENAMETOOLONG && !shortened) {
            shortened = true;
            attempt = -1;
        } else if (errno != EEXIST) {
            throw fileFailure(name, errno);
        }
    }
    throw fileFailure(name, EEXIST);
}

OutputTarget::~OutputTarget()
{
    if (fd_ >= 0)
        ::close(fd_);
    discard();
}

int OutputTarget::takeDescriptor()
{
    return std::exchange(fd_, -1);
}

void OutputTarget::putInPlace()
{
    if (!replacement_)
        return;
    const int old = holdOpen(path_);
    if (::rename(replacement_->constData(), path_.constData()) != 0) {
        const int error = errno;
        if (old >= 0)
            ::close(old);  // still linked: nothing to free
        discard();
        throw fileFailure(name_, error);
    }
    releaseInBackground(old);
    replacement_.reset();
}

void OutputTarget::discard() noexcept
{
    if (replacement_) {
        const int partial = holdOpen(*replacement_);
        ::unlink(replacement_->constData());
        releaseInBackground(partial);
    }
    replacement_.reset();
}
