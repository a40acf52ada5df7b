#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Where the body of a download is written, in the working directory.
//
// A name that nothing has yet is created and written directly, so what
// arrives stays there however the download ends. A name that a regular file
// has is written beside it, in a hidden file whose name says it is
// incomplete, and that file takes the old one's place only once the body is
// verified whole; a download that ends otherwise removes it, and the old file
// stays as it was. Anything else under the name (a symbolic link, a folder,
// a named pipe, a device, a socket) is refused, and opening never blocks.
class OutputTarget {
public:
    // Opens the target for `name`, a plain file name; throws Failure.
    explicit OutputTarget(const QString &name);
    ~OutputTarget();  // closes a descriptor not taken; a replacement not put in place is removed
    OutputTarget(const OutputTarget &) = delete;
    OutputTarget &operator=(const OutputTarget &) = delete;

    // The descriptor to write to. The caller owns it and closes it before
    // putInPlace() or discard().
    int takeDescriptor();
    // The body is whole: a replacement takes the old file's place. Throws
    // Failure, and then nothing of the replacement is left.
    void putInPlace();
    // The body is not whole: a replacement is removed, a new file stays.
    void discard() noexcept;

private:
    QString name_;
    QByteArray path_;
    std::optional<QByteArray> replacement_;  // the hidden file, while one is written
    int fd_ = -1;
};
