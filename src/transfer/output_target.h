#pragma once

#include "base/failure.h"
#include "base/unique_fd.h"
#include "transfer/working_folder.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <sys/stat.h>

// Where the body of a download is written, in the working folder.
//
// The body goes to a file without a name in the folder (where the file
// system has them), which is given the download's name only once the body
// is verified whole: nothing of it is seen during the download, and nothing
// is left when it breaks off, is cancelled or the program is killed.
// Elsewhere it goes to a hidden file under a fresh name of its own, whose
// name says it is incomplete. A file that had the name keeps it until then;
// the new one takes its place (and its permissions) at the end. The program
// renames or removes only the file that it created itself: a name that
// another program took over meanwhile is left to it. Anything else under the
// name (a symbolic link, a folder, a named pipe, a device, a socket) is
// refused, and opening never blocks.
class OutputTarget {
public:
    // Which ways the body may take: the program takes the first that the
    // file system has; the hidden-name way alone is for trying that way.
    enum class Ways { UnnamedWherePossible, HiddenNameOnly };

    // Opens the target for `name`, a plain file name; throws Failure.
    explicit OutputTarget(const QString &name, Ways ways = Ways::UnnamedWherePossible);
    ~OutputTarget();  // a body not put in place goes
    OutputTarget(const OutputTarget &) = delete;
    OutputTarget &operator=(const OutputTarget &) = delete;

    const QString &name() const { return name_; }
    // A new descriptor to append to, for one writer; the caller owns it and
    // closes it before putInPlace() or discard(). Throws Failure.
    int newDescriptor();
    // What the file holds: everything written to it, in order.
    qint64 size() const;
    // Its last `n` bytes (fewer when it holds fewer); throws Failure.
    QByteArray tail(qint64 n) const;
    // The body is whole: the file takes the name, and the name must still be
    // the file written. Throws Failure; the body is then gone, and an old
    // file stays as it was.
    void putInPlace();
    // The body is not whole: it goes.
    void discard() noexcept;

private:
    std::optional<struct stat> writableRegularFile();
    void openUnnamedOrHidden(Ways ways, mode_t mode);
    bool openUnnamed(mode_t mode);
    void openHidden(mode_t mode);
    QByteArray claimHiddenName(const std::function<bool(const QByteArray &)> &make);
    bool linkUnderName();
    void linkUnnamed();
    void renameOverOld();
    bool removeHidden() noexcept;
    Failure folderRefused(int error) const;

    QString name_;
    QByteArray path_;  // name_ as the file system has it
    WorkingFolder folder_;
    bool replacing_ = false;             // a file had the name when the download began
    bool unnamed_ = false;               // the file written has no name of its own
    UniqueFd file_;                      // the file written, held to the end
    std::optional<QByteArray> hidden_;   // the name the file has, while it has one
    bool placed_ = false;
};
