#include "transfer/output_file.h"

#include "platform/failure.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
QString describeErrno(int error)
{
    switch (error) {
    case ENOSPC: return QStringLiteral("Kein Speicherplatz mehr auf dem Datenträger");
    case EDQUOT: return QStringLiteral("Das Speicherkontingent ist erschöpft");
    case EFBIG: return QStringLiteral("Die Datei ist zu groß");
    case EACCES:
    case EPERM: return QStringLiteral("Zugriff verweigert");
    case EROFS: return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case EISDIR: return QStringLiteral("Der Name bezeichnet einen Ordner");
    case ENAMETOOLONG: return QStringLiteral("Der Dateiname ist zu lang");
    case EIO: return QStringLiteral("Ein-/Ausgabefehler");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

Failure fileFailure(const QString &name, int error)
{
    return Failure(QStringLiteral("Datei „%1“: %2").arg(name, describeErrno(error)));
}
}

class OutputFile::Impl {
public:
    int fd = -1;
    QString name;
    QByteArray buffer;

    void flush()
    {
        const char *data = buffer.constData();
        qsizetype left = buffer.size();
        while (left > 0) {
            const ssize_t written = ::write(fd, data, size_t(left));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                const int error = errno;
                buffer.clear();
                throw fileFailure(name, error);
            }
            data += written;
            left -= written;
        }
        buffer.clear();
    }

    void release()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        buffer.clear();
    }
};

OutputFile::OutputFile() : impl_(std::make_unique<Impl>()) {}

OutputFile::~OutputFile()
{
    closeQuietly();
}

void OutputFile::open(const QString &name)
{
    closeQuietly();
    // The name is a plain file name in the working directory; anything that
    // would make it a path is refused rather than followed.
    if (name.isEmpty())
        throw Failure(QStringLiteral("Es ist kein Dateiname angegeben"));
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        throw Failure(QStringLiteral("„%1“ ist kein einfacher Dateiname").arg(name));
    const QByteArray path = name.toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw fileFailure(name, errno);
    impl_->fd = fd;
    impl_->name = name;
    impl_->buffer.reserve(kBufferSize);
}

void OutputFile::write(const QByteArray &bytes)
{
    if (impl_->fd < 0)
        throw Failure(QStringLiteral("Es ist keine Ausgabedatei geöffnet"));
    impl_->buffer.append(bytes);
    if (impl_->buffer.size() >= kBufferSize)
        impl_->flush();
}

void OutputFile::close()
{
    if (impl_->fd < 0)
        return;
    try {
        impl_->flush();
    } catch (...) {
        impl_->release();
        throw;
    }
    const int fd = impl_->fd;
    impl_->fd = -1;
    if (::close(fd) != 0)
        throw fileFailure(impl_->name, errno);
}

void OutputFile::closeQuietly() noexcept
{
    try {
        close();
    } catch (...) {
        impl_->release();
    }
}

bool OutputFile::isOpen() const
{
    return impl_->fd >= 0;
}
