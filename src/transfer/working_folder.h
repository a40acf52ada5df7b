#pragma once

#include "base/unique_fd.h"

#include <QString>

// The folder that downloads are saved in: the program's current directory.
//
// A folder that is moved stays the working folder wherever it now is. A
// folder that is removed is gone, and so is what was saved in it; once a
// folder is made again under the path it had, that one is the working
// folder (the program changes into it), as the user who removed and made it
// again means it to be. Used from the window's thread only.
struct WorkingFolder {
    UniqueFd fd;   // opened with O_PATH: for the *at() calls and fstat
    QString path;  // as the user knows it; empty when it cannot be told

    // Opens the working folder for writing `fileName` in it; throws Failure.
    static WorkingFolder open(const QString &fileName);

    // Whether the folder has been removed since it was opened.
    bool isRemoved() const;

    // "Der Arbeitsordner „path“" or, without a path, "Der Arbeitsordner".
    QString named() const;
};
