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
// A name that nothing has yet is created and written directly, so what
// arrives stays there however the download ends. A name that a regular file
// has keeps that file until the body is verified whole. The body goes to a
// file without a name in the folder (where the file system has them), which
// is given a name only then, so nothing of it is seen during the download
// and nothing is left when the program is killed. Elsewhere it goes to a
// hidden file beside the old one, created under a fresh name of its own,
// whose name says it is incomplete. Either takes the old file's place (and
// its permissions) at the end; a download that ends otherwise leaves the
// old file as it was. The program renames or removes only the file that it
// created itself: a name that another program took over meanwhile is left
// to it. Anything else under the name (a symbolic link, a folder, a named
// pipe, a device, a socket) is refused, and opening never blocks.
class OutputTarget {
public:
    // Opens the target for `name`, a plain file name; throws Failure.
    explicit OutputTarget(const QString &name);
    ~OutputTarget();  // a replacement not put in place goes
    OutputTarget(const OutputTarget &) = delete;
    OutputTarget &operator=(const OutputTarget &) = delete;

    // A descriptor to write to, once. The caller owns it and closes it
    // before putInPlace() or discard().
    int takeDescriptor();
    // The body is whole: a replacement takes the old file's place, and the
    // name must still be the file written. Throws Failure; a replacement is
    // then gone, and an old file stays as it was.
    void putInPlace();
    // The body is not whole: a replacement goes, a new file stays.
    void discard() noexcept;

    // Whether a replacement may be a file without a name. Off, replacements
    // take the way of file systems that have none; for trying that way.
    static void setUnnamedFilesAllowed(bool allowed);

private:
    enum class Kind { New, Unnamed, Hidden };

    std::optional<struct stat> writableRegularFile() const;
    void openReplacement(const struct stat &existing);
    bool openUnnamed();
    void openHidden();
    QByteArray claimHiddenName(const std::function<bool(const QByteArray &)> &make);
    void linkUnnamed();
    void renameOverOld();
    bool removeHidden() noexcept;
    Failure folderRefused(int error, bool replacing) const;

    QString name_;
    QByteArray path_;  // name_ as the file system has it
    WorkingFolder folder_;
    Kind kind_ = Kind::New;
    UniqueFd file_;                      // the file written, held to the end
    UniqueFd writerFile_;                // its duplicate for the writer
    std::optional<QByteArray> hidden_;   // the name the replacement has, while it has one
    bool placed_ = false;
};
