#pragma once

#include "window/desktop_shell.h"

#include <QList>
#include <QUrl>

// A desktop that opens nothing: it keeps what it was asked to open, and
// answers that it has a program for it while `hasPrograms` says so.
class FakeDesktopShell : public DesktopShell {
public:
    void notify(const QString &, const QString &) override {}
    void showProgress(std::optional<double>) override {}
    bool open(const QUrl &url) override
    {
        opened << url;
        return hasPrograms;
    }

    QList<QUrl> opened;
    bool hasPrograms = true;
};
