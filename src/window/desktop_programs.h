#pragma once

#include <QString>
#include <QUrl>

// The desktop's programs for local files and folders. Where the desktop has
// none for a file, xdg-open (and Qt, which uses it) hands it to a web
// browser; so the program asks first, as the desktops' own lookups do: the
// default application for the file's MIME type, or for a type it is a kind
// of (a C source is a text), as xdg-mime (xdg-utils) finds it in the
// desktop's mimeapps.list files and the applications' desktop entries.
// Without xdg-utils nothing can be asked, and nothing is opened.
namespace DesktopPrograms {
// How long xdg-mime may take to answer for one MIME type.
constexpr int kQueryTimeoutMs = 3000;

// The desktop entry of the program that opens the local file or folder at
// `path` ("org.gnome.Evince.desktop"); empty when the desktop has none.
QString defaultFor(const QString &path);
// Opens a local file or folder with that program; false, starting nothing,
// when there is none.
bool open(const QUrl &url);
}
