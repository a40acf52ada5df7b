#include "window/desktop_programs.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStringList>

namespace {
// Every type but text and folders is also a stream of bytes; a program for
// any such stream is not one for this file.
const QString kAnyBytes = QStringLiteral("application/octet-stream");

// The desktop entry that xdg-mime names as the default application for a
// MIME type; empty for none, and where xdg-mime is missing or fails.
QString queryDefault(const QString &mimeType)
{
    QProcess xdgMime;
    xdgMime.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!xdgMime.waitForFinished(DesktopPrograms::kQueryTimeoutMs)) {
        xdgMime.kill();
        xdgMime.waitForFinished();
        return {};
    }
    if (xdgMime.exitStatus() != QProcess::NormalExit || xdgMime.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(xdgMime.readAllStandardOutput()).trimmed();
}
}

QString DesktopPrograms::defaultFor(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    QStringList types{type.name()};
    for (const QString &ancestor : type.allAncestors())
        if (ancestor != kAnyBytes)
            types << ancestor;
    for (const QString &name : types)
        if (QString program = queryDefault(name); !program.isEmpty())
            return program;
    return {};
}

bool DesktopPrograms::open(const QUrl &url)
{
    if (!url.isLocalFile() || defaultFor(url.toLocalFile()).isEmpty())
        return false;
    // xdg-open starts the program that xdg-mime named (through the
    // desktop's own opener where a desktop runs), as Qt does for a file.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toLocalFile()});
}
