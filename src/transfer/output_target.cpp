#include "transfer/output_target.h"

#include "base/kept_thread.h"
#include "transfer/file_failure.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Never a final symbolic link, and never a wait: opening a named pipe
// without a reader would block until one comes.
constexpr int kOpenFlags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
// The file written is read back too: a download continued compares what it
// asks for again with what is there.
constexpr int kBodyFlags = O_RDWR | O_CLOEXEC;
// Fresh names are random: a clash is as good as never, so names left over
// from earlier runs or taken by others cannot use up the tries.
constexpr int kMaxNameTries = 100;
const QString kIncompleteSuffix = QStringLiteral(".unvollständig-");

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` in `folder` is, itself and not through a link, the file
// that `fd` has open.
bool nameIsFile(int folder, const QByteArray &name, int fd)
{
    struct stat byName {}, open {};
    return ::fstatat(folder, name.constData(), &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           sameFile(byName, open);
}

// The path under which a file without a name can be linked into a folder
// by anyone who has it open.
QByteArray openFilePath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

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
// and so does closing a file without a name; that takes the file system
// most of a second for a gigabyte (measured on ext4), and the window would
// wait for it. A descriptor held across the removal keeps the blocks;
// closing it on a thread of its own frees them there.
int holdOpen(int folder, const QByteArray &name)
{
    return ::openat(folder, name.constData(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
}

// One thread, made at the first replacement and kept, closes them in turn:
// starting a thread for each cost the window some 50 µs a file.
void releaseInBackground(UniqueFd file)
{
    if (!file)
        return;
    try {
        static KeptThread releaser;
        releaser.run([fd = file.get()] { ::close(fd); });
        file.release();
    } catch (...) {
        // No thread to spare: the window waits this once.
    }
}

// A fresh hidden name beside `name`; a name too long to take the additions
// falls back on one of the program's own.
QByteArray hiddenName(const QString &name, bool shortened)
{
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString mark;
    for (int i = 0; i < 8; ++i)
        mark += QLatin1Char(kDigits[QRandomGenerator::global()->bounded(36)]);
    const QString base = shortened ? QStringLiteral(".tobrin") : QLatin1Char('.') + name;
    return QFile::encodeName(base + kIncompleteSuffix + mark);
}

// Errors that say the file system (or the kernel) has no files without a
// name; the replacement then takes a hidden name.
bool noUnnamedFiles(int error)
{
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}
}

OutputTarget::OutputTarget(const QString &name, Ways ways) : name_(name)
{
    // The name is a plain file name in the working folder; anything that
    // would make it a path is refused rather than followed.
    if (name.isEmpty())
        throw Failure(QStringLiteral("Es ist kein Dateiname angegeben"));
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        throw Failure(QStringLiteral("„%1“ ist kein einfacher Dateiname").arg(foreignText(name)));
    path_ = QFile::encodeName(name);
    folder_ = WorkingFolder::open(name);

    const std::optional<struct stat> existing = writableRegularFile();
    // A new file is made as any program makes one; a replacement is the
    // user's alone until it has the old file's permissions.
    openUnnamedOrHidden(ways, replacing_ ? 0600 : 0666);
    if (existing) {
        ::fchmod(file_.get(), existing->st_mode & 07777);
        [[maybe_unused]] const int owned = ::fchown(file_.get(), existing->st_uid, existing->st_gid);
    }
}

// The file that has the name, when it is a regular file that may be
// written to; nothing when the name has none. Opening it without
// truncating changes nothing in it.
std::optional<struct stat> OutputTarget::writableRegularFile()
{
    struct stat existing {};
    if (::fstatat(folder_.fd.get(), path_.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw fileFailure(name_, errno);
    }
    if (!S_ISREG(existing.st_mode))
        throw notAFile(name_, existing.st_mode);
    replacing_ = true;
    const UniqueFd probe(::openat(folder_.fd.get(), path_.constData(), kOpenFlags));
    if (!probe) {
        switch (errno) {
        case ENOENT:
            replacing_ = false;
            return std::nullopt;
        case ELOOP:
            throw notAFile(name_, S_IFLNK);
        case ENXIO:  // a pipe without a reader came in its place
            throw notAFile(name_, S_IFIFO);
        case EROFS:
            throw folderRefused(EROFS);
        default:
            throw fileFailure(name_, errno);
        }
    }
    if (::fstat(probe.get(), &existing) != 0)
        throw fileFailure(name_, errno);
    if (!S_ISREG(existing.st_mode))
        throw notAFile(name_, existing.st_mode);
    return existing;
}

void OutputTarget::openUnnamedOrHidden(Ways ways, mode_t mode)
{
    if (!(ways == Ways::UnnamedWherePossible && openUnnamed(mode)))
        openHidden(mode);
}

// A file without a name in the folder, where the file system has them and
// it can be linked into the folder at the end; false where not.
bool OutputTarget::openUnnamed(mode_t mode)
{
    UniqueFd unnamed(::openat(folder_.fd.get(), ".", O_TMPFILE | kBodyFlags, mode));
    if (!unnamed) {
        if (noUnnamedFiles(errno))
            return false;
        throw folderRefused(errno);
    }
    struct stat byPath {}, open {};
    if (::stat(openFilePath(unnamed.get()).constData(), &byPath) != 0 || ::fstat(unnamed.get(), &open) != 0 ||
        !sameFile(byPath, open))
        return false;  // no /proc to link it through
    file_ = std::move(unnamed);
    unnamed_ = true;
    return true;
}

// Makes a fresh hidden name for the file with `make`, which creates it
// exclusively (false and errno when it could not); a name taken already is
// tried again with another, a name too long once with a shorter one.
QByteArray OutputTarget::claimHiddenName(const std::function<bool(const QByteArray &)> &make)
{
    bool shortened = false;
    for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
        const QByteArray hidden = hiddenName(name_, shortened);
        if (make(hidden))
            return hidden;
        if (errno == ENAMETOOLONG && !shortened)
            shortened = true;
        else if (errno != EEXIST)
            throw folderRefused(errno);
    }
    throw fileFailure(name_, EEXIST);
}

void OutputTarget::openHidden(mode_t mode)
{
    hidden_ = claimHiddenName([this, mode](const QByteArray &hidden) {
        const int fd = ::openat(folder_.fd.get(), hidden.constData(), kBodyFlags | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
        if (fd < 0)
            return false;
        file_.reset(fd);
        return true;
    });
}

OutputTarget::~OutputTarget()
{
    discard();
}

int OutputTarget::newDescriptor()
{
    const int fd = ::fcntl(file_.get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw fileFailure(name_, errno);
    ::lseek(fd, 0, SEEK_END);
    return fd;
}

qint64 OutputTarget::size() const
{
    struct stat file {};
    return file_ && ::fstat(file_.get(), &file) == 0 ? qint64(file.st_size) : 0;
}

QByteArray OutputTarget::tail(qint64 n) const
{
    const qint64 end = size();
    n = std::min(n, end);
    QByteArray bytes(n, Qt::Uninitialized);
    qint64 done = 0;
    while (done < n) {
        const ssize_t got = ::pread(file_.get(), bytes.data() + done, size_t(n - done), off_t(end - n + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw fileFailure(name_, got < 0 ? errno : EIO);
        done += got;
    }
    return bytes;
}

void OutputTarget::putInPlace()
{
    if (placed_ || !file_)
        return;
    if (folder_.isRemoved())
        throw folderRefused(ENOENT);
    if (!(unnamed_ && !replacing_ && linkUnderName())) {
        if (unnamed_)
            linkUnnamed();
        renameOverOld();
        if (!nameIsFile(folder_.fd.get(), path_, file_.get()))
            throw fileFailure(name_,
                              QStringLiteral("Die Datei wurde während des Herunterladens entfernt oder ersetzt"));
    }
    placed_ = true;
    file_.reset();
}

// Links the file without a name straight under its name, where nothing had
// the name when the download began: one step, in which nothing else can
// come under the name, and no hidden name to make and take away. False
// where it cannot be done (a file came under the name meanwhile); the file
// then takes its place as it takes an old file's.
bool OutputTarget::linkUnderName()
{
    return ::linkat(AT_FDCWD, openFilePath(file_.get()).constData(), folder_.fd.get(), path_.constData(),
                    AT_SYMLINK_FOLLOW) == 0;
}

// Gives the file without a name a fresh hidden name beside the old file,
// from which it takes the old one's place.
void OutputTarget::linkUnnamed()
{
    const QByteArray linkPath = openFilePath(file_.get());
    hidden_ = claimHiddenName([&](const QByteArray &fresh) {
        return ::linkat(AT_FDCWD, linkPath.constData(), folder_.fd.get(), fresh.constData(), AT_SYMLINK_FOLLOW) == 0;
    });
}

void OutputTarget::renameOverOld()
{
    const int folder = folder_.fd.get();
    const QByteArray hidden = *hidden_;
    if (!nameIsFile(folder, hidden, file_.get())) {
        hidden_.reset();  // someone else's now, or nobody's: not to be touched
        throw fileFailure(name_, QStringLiteral("Die Zwischendatei „%1“ wurde während des Herunterladens entfernt "
                                                "oder ersetzt, die vorhandene Datei bleibt, wie sie war")
                                     .arg(QFile::decodeName(hidden)));
    }
    // Only a regular file gives way, also when something else came under
    // the name meanwhile; a name gone meanwhile is taken.
    struct stat current {};
    if (::fstatat(folder, path_.constData(), &current, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(current.st_mode)) {
        removeHidden();
        throw notAFile(name_, current.st_mode);
    }
    UniqueFd old(holdOpen(folder, path_));
    if (::renameat(folder, hidden.constData(), folder, path_.constData()) != 0) {
        const Failure refused = folderRefused(errno);
        old.reset();  // still linked: nothing to free
        if (removeHidden())
            throw refused;
        throw Failure(refused.description() + QStringLiteral(", die geleerte Zwischendatei „%1“ ließ sich nicht "
                                                             "entfernen")
                                                  .arg(QFile::decodeName(hidden)));
    }
    releaseInBackground(std::move(old));
    hidden_.reset();
}

void OutputTarget::discard() noexcept
{
    if (placed_ || !file_)
        return;
    if (hidden_)
        removeHidden();
    releaseInBackground(std::move(file_));
}

// Removes the file's hidden name if it is still the file's;
// where the folder does not let it go, the file is at least emptied. False
// when it is left.
bool OutputTarget::removeHidden() noexcept
{
    const QByteArray hidden = *std::exchange(hidden_, std::nullopt);
    if (!nameIsFile(folder_.fd.get(), hidden, file_.get()))
        return true;  // nothing of this download's under the name
    if (::unlinkat(folder_.fd.get(), hidden.constData(), 0) == 0)
        return true;
    [[maybe_unused]] const int emptied = ::ftruncate(file_.get(), 0);
    return false;
}

// Why the folder refused to create, link or rename the file, as the user
// is to understand it, and whether an old file keeps the name.
Failure OutputTarget::folderRefused(int error) const
{
    const bool replacing = replacing_;
    if (folder_.isRemoved())
        return Failure(folder_.named() +
                       QStringLiteral(" wurde während des Herunterladens entfernt, „%1“ ist nicht gespeichert").arg(name_));
    if (error == EROFS)
        return Failure(replacing ? QStringLiteral("Der Datenträger ist schreibgeschützt: „%1“ kann nicht ersetzt werden, "
                                                  "die vorhandene Datei bleibt, wie sie war")
                                       .arg(name_)
                                 : QStringLiteral("Der Datenträger ist schreibgeschützt: „%1“ kann nicht angelegt werden")
                                       .arg(name_));
    if (error == EACCES || error == EPERM)
        return Failure(folder_.named() +
                       (replacing ? QStringLiteral(" ist schreibgeschützt: „%1“ kann darin nicht ersetzt werden, die "
                                                   "vorhandene Datei bleibt, wie sie war")
                                  : QStringLiteral(" ist schreibgeschützt: „%1“ kann darin nicht angelegt werden"))
                           .arg(name_));
    return fileFailure(name_, error);
}
