// Opening a finished download's file or folder with the desktop's program
// for it, on a desktop made here: where the desktop has none, nothing is
// started (Qt would hand the file to a web browser) and the user is told.
#include "support/environment_variable.h"
#include "support/window_fixture.h"
#include "support/work_dir.h"
#include "window/dbus_desktop_shell.h"
#include "window/desktop_programs.h"
#include "window/row_menu.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

namespace {
const QString kViewer = QStringLiteral("tobrin-test-viewer.desktop");

// A desktop of the test's own: folders for applications and their defaults
// where the machine's are out of sight (its MIME database stays), one
// application, a viewer that notes what it is given, and a web browser that
// notes that it was started. No desktop session runs, so xdg-utils work as
// they do without one.
class MadeDesktop {
public:
    MadeDesktop()
    {
        QDir top(dir_.path());
        for (const char *folder : {"data/applications", "config", "bin", "shared"})
            top.mkpath(QString::fromLatin1(folder));
        // The machine's MIME database, which Qt and xdg-utils tell types by.
        const QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
        for (const QString &data : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            if (QFile::exists(data + QStringLiteral("/mime/mime.cache"))) {
                QFile::link(data + QStringLiteral("/mime"), path("shared/mime"));
                break;
            }
        }
        writeScript("bin/viewer", "viewer.log");
        writeScript("bin/browser", "browser.log");
        writeEntry({});
        const QByteArray here = dir_.path().toUtf8();
        for (const auto &[name, value] : std::vector<std::pair<QByteArray, std::optional<QByteArray>>>{
                 {"XDG_DATA_HOME", here + "/data"},
                 {"XDG_DATA_DIRS", here + "/data:" + here + "/shared"},
                 {"XDG_CONFIG_HOME", here + "/config"},
                 {"XDG_CONFIG_DIRS", here + "/config"},
                 {"BROWSER", here + "/bin/browser"},
                 {"DEFAULT_BROWSER", here + "/bin/browser"},
                 {"DISPLAY", QByteArray(":159")},  // xdg-open looks programs up only where there is a display
                 {"XDG_CURRENT_DESKTOP", std::nullopt},
                 {"DESKTOP_SESSION", std::nullopt},
                 {"KDE_FULL_SESSION", std::nullopt},
                 {"GNOME_DESKTOP_SESSION_ID", std::nullopt}})
            variables_.push_back(std::make_unique<EnvironmentVariable>(name, value));
    }

    QString path(const QString &name) const { return QDir(dir_.path()).filePath(name); }
    // The viewer is the default application for the type.
    void setDefault(const QString &type)
    {
        append("config/mimeapps.list",
               (defaults_++ ? QString() : QStringLiteral("[Default Applications]\n")) + type + '=' + kViewer + '\n');
    }
    // The viewer's entry says it takes the type, without being anyone's default.
    void declare(const QString &type)
    {
        writeEntry(type);
        append("data/applications/mimeinfo.cache", "[MIME Cache]\n" + type + '=' + kViewer + ";\n");
    }
    // Programs cannot be found: xdg-mime is out of reach.
    void hideXdgMime() { variables_.push_back(std::make_unique<EnvironmentVariable>("PATH", path("bin").toUtf8())); }
    QString viewed() const { return read("viewer.log"); }
    QString browsed() const { return read("browser.log"); }

private:
    void writeScript(const QString &name, const QString &log)
    {
        QFile script(path(name));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + path(log).toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void writeEntry(const QString &type)
    {
        QFile entry(path("data/applications/" + kViewer));
        entry.open(QIODevice::WriteOnly);
        entry.write("[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + path("bin/viewer").toUtf8() + " %f\n");
        if (!type.isEmpty())
            entry.write("MimeType=" + type.toUtf8() + ";\n");
    }
    void append(const QString &name, const QString &text)
    {
        QFile file(path(name));
        file.open(QIODevice::Append);
        file.write(text.toUtf8());
    }
    QString read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    QTemporaryDir dir_;
    int defaults_ = 0;
    std::vector<std::unique_ptr<EnvironmentVariable>> variables_;
};

QAction *action(const QMenu &menu, const QString &text)
{
    for (QAction *a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}
}

class DesktopProgramsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The program for a file: the default for its type or for a type it is
    // a kind of, or an application that takes the type; a program for any
    // bytes is none for a picture.
    void programForAFile_data()
    {
        QTest::addColumn<QString>("file");     // made in the desktop's folder; ending in "/": a folder
        QTest::addColumn<QString>("defaultFor");
        QTest::addColumn<QString>("declared");
        QTest::addColumn<bool>("xdgMime");
        QTest::addColumn<QString>("program");
        QTest::newRow("the default for its type") << "notes.txt" << "text/plain" << "" << true << kViewer;
        QTest::newRow("the default for a type it is a kind of") << "main.c" << "text/plain" << "" << true << kViewer;
        QTest::newRow("an application that takes its type") << "notes.txt" << "" << "text/plain" << true << kViewer;
        QTest::newRow("none for its type") << "picture.png" << "text/plain" << "" << true << "";
        QTest::newRow("one for any bytes is none for a picture")
            << "picture.png" << "application/octet-stream" << "" << true << "";
        QTest::newRow("one for any bytes for a file of bytes")
            << "data.bin" << "application/octet-stream" << "" << true << kViewer;
        QTest::newRow("a folder") << "folder/" << "inode/directory" << "" << true << kViewer;
        QTest::newRow("none for anything") << "notes.txt" << "" << "" << true << "";
        QTest::newRow("without xdg-mime nothing is found") << "notes.txt" << "text/plain" << "" << false << "";
    }
    void programForAFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, defaultFor);
        QFETCH(QString, declared);
        QFETCH(bool, xdgMime);
        QFETCH(QString, program);
        MadeDesktop desktop;
        if (!defaultFor.isEmpty())
            desktop.setDefault(defaultFor);
        if (!declared.isEmpty())
            desktop.declare(declared);
        const QString path = desktop.path(file);
        if (file.endsWith('/')) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile made(path);
            QVERIFY(made.open(QIODevice::WriteOnly));
            made.write(file.endsWith(".bin") ? QByteArray("\x00\x01\x02\xff", 4) : QByteArray("int x;\n"));
        }
        if (!xdgMime)
            desktop.hideXdgMime();
        QCOMPARE(DesktopPrograms::defaultFor(path), program);
    }

    // "Datei öffnen" and "Ordner öffnen" through the desktop the program
    // runs on: the desktop's program gets the file or folder; where there
    // is none, nothing is started and a message box says so.
    void openingOnTheDesktop_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("defaultFor");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a program for the file") << "Datei öffnen" << "text/plain" << true;
        QTest::newRow("a program for other files only") << "Datei öffnen" << "image/png" << false;
        QTest::newRow("no program at all") << "Datei öffnen" << "" << false;
        QTest::newRow("a program for folders") << "Ordner öffnen" << "inode/directory" << true;
        QTest::newRow("no program for folders") << "Ordner öffnen" << "text/plain" << false;
    }
    void openingOnTheDesktop()
    {
        QFETCH(QString, item);
        QFETCH(QString, defaultFor);
        QFETCH(bool, opens);
        MadeDesktop desktop;
        if (!defaultFor.isEmpty())
            desktop.setDefault(defaultFor);
        WorkDir dir;
        WindowFixture f;
        f.window->setShell(std::make_unique<DBusDesktopShell>());
        f.handlers().AddDownload("http://host/d/notes.txt");
        const RowId row = f.row(1);
        f.list->SetSubItem(row, ColStatus, "Fertig");
        QFile file(dir.path() + "/d_notes.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Notizen\n");
        file.close();
        const bool folder = item == "Ordner öffnen";
        const QString target = folder ? QDir::currentPath() : QDir::current().absoluteFilePath("d_notes.txt");

        const std::unique_ptr<QMenu> menu = f.window->rowMenu().menuFor(row);
        QAction *open = action(*menu, item);
        QVERIFY(open && open->isEnabled());
        open->trigger();
        if (opens) {
            QTRY_COMPARE(desktop.viewed(), target);
            QVERIFY(f.messages->shown.isEmpty());
        } else {
            const QString what = folder ? QStringLiteral("Der Ordner „%1“") : QStringLiteral("Die Datei „%1“");
            QCOMPARE(f.messages->shown,
                     QStringList{what.arg(target) + " lässt sich nicht öffnen: kein Programm dafür gefunden"});
            QTest::qWait(1000);  // long enough for a browser to have been started
            QCOMPARE(desktop.viewed(), QString());
        }
        QCOMPARE(desktop.browsed(), QString());
    }
};

QTEST_MAIN(DesktopProgramsTest)
#include "tst_desktop_programs.moc"
