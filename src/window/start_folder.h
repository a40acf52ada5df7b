#pragma once

#include <QString>
#include <QStringList>

// Where the program runs. Started from a terminal it stays in the working
// folder it was given, as every command does; the desktop menu starts it in
// no folder a user chose, so the menu entry passes kFromMenu, and the
// program then runs in the user's download folder. Finished downloads land
// in the working folder either way.
namespace StartFolder {
inline constexpr char kFromMenu[] = "--in-download-folder";

// The folder the desktop names for downloads (XDG_DOWNLOAD_DIR in
// user-dirs.dirs), or the home folder where there is no such folder.
QString downloadFolder();

// Enters the download folder (or the home folder, should that fail) when
// the arguments hold kFromMenu; otherwise stays where it is.
void enter(const QStringList &arguments);
}
