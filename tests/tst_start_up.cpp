/*
 * Checks which folder the program works in after its start, and that Qt's own menu texts appear in
 * German. The folder tests build a temporary home with its configuration, direct HOME and
 * XDG_CONFIG_HOME to it, and compare canonical paths. Two of them call StartFolder inside the test
 * process, where environment and working folder are shared by all tests and have to be put back.
 * The third starts the real program with an environment of its own and watches its working folder
 * from outside. The language test installs the translations first and then reads the menu of a
 * live editor.
 */
#include "support/window_fixture.h"
#include "window/qt_texts.h"
#include "window/start_folder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <optional>

namespace {
// Sets an environment variable for the lifetime of the object.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const QByteArray &value) : name_(name)
    {
        // qgetenv() returns an empty array both for an unset and for an empty variable, so the
        // optional stays empty only for an unset one. The old value has to be read before the next
        // call overwrites it.
        if (qEnvironmentVariableIsSet(name))
            previous_ = qgetenv(name);
        qputenv(name, value);
    }
    // Puts the old value back, or removes the variable if there was none. It runs also when a
    // failed check returns early from a test.
    ~ScopedVariable()
    {
        if (previous_)
            qputenv(name_, *previous_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object; the tests pass string
    // literals.
    const char *name_;
    std::optional<QByteArray> previous_;
};

// A home folder with its own configuration folder, where user-dirs.dirs
// names the download folder (as xdg-user-dirs-update writes it) unless
// `downloadDir` is empty.
struct Home {
    explicit Home(const QString &downloadDir)
        : home(QDir(root.path()).filePath(QStringLiteral("home"))),
          config(QDir(root.path()).filePath(QStringLiteral("config")))
    {
        QDir().mkpath(home);
        QDir().mkpath(config);
        // Without a name no user-dirs.dirs is written at all, which is the case of a desktop that
        // names no folder.
        if (!downloadDir.isEmpty()) {
            // "$HOME" goes into the file unexpanded, as in
            // XDG_DOWNLOAD_DIR="$HOME/Heruntergeladen", so whoever reads the file has to resolve
            // it. The file is closed at the end of this block, before a test looks at it.
            QFile dirs(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
            if (dirs.open(QIODevice::WriteOnly))
                dirs.write("# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                           "XDG_DOWNLOAD_DIR=\"" + downloadDir.toUtf8() + "\"\n");
        }
    }
    // For "." this is the home folder itself, because cleanPath() drops the dot.
    QString path(const QString &relative) const { return QDir::cleanPath(QDir(home).filePath(relative)); }

    // Has to stay the first member: members are initialised in the order of their declaration, and
    // the other two are built from its path. Its destructor removes the whole tree.
    QTemporaryDir root;
    QString home;
    QString config;
};

// Resolves symbolic links, so that a temporary folder reached through a link still compares equal.
// The result is empty for a path that does not exist, so the expected folder has to be there
// before the comparison.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

// The menu's entries without their shortcuts (after a tab).
QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
    return texts;
}
}

class StartUpTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Where a start from the menu runs: the download folder the desktop
    // names, else the home folder.
    void downloadFolder_data()
    {
        QTest::addColumn<QString>("configured");  // XDG_DOWNLOAD_DIR, empty: none
        QTest::addColumn<QStringList>("made");    // folders that exist, relative to home
        QTest::addColumn<QString>("expected");    // relative to home
        QTest::newRow("the named folder") << "$HOME/Heruntergeladen" << QStringList{"Heruntergeladen"}
                                          << "Heruntergeladen";
        QTest::newRow("a named folder with a space") << "$HOME/Meine Downloads" << QStringList{"Meine Downloads"}
                                                     << "Meine Downloads";
        // The file names the folder, but the empty list leaves it uncreated, so home is expected.
        QTest::newRow("named but missing: home") << "$HOME/Heruntergeladen" << QStringList{} << ".";
        QTest::newRow("none named, no Downloads: home") << "" << QStringList{} << ".";
        QTest::newRow("named as home itself") << "$HOME/" << QStringList{} << ".";
    }
    void downloadFolder()
    {
        QFETCH(QString, configured);
        QFETCH(QStringList, made);
        QFETCH(QString, expected);
        // Declared before the two variables and so destroyed after them: the environment is
        // restored before the folders it points to vanish.
        Home home(configured);
        for (const QString &folder : made)
            QVERIFY(QDir(home.home).mkpath(folder));
        ScopedVariable homeVariable("HOME", home.home.toUtf8());
        ScopedVariable config("XDG_CONFIG_HOME", home.config.toUtf8());
        QCOMPARE(canonical(StartFolder::downloadFolder()), canonical(home.path(expected)));
    }

    // Only the menu's marker moves the program; started otherwise it stays
    // in the working folder it was given.
    void entersTheFolderOnlyWhenStartedFromTheMenu_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("moves");
        QTest::newRow("from a terminal") << QStringList{"tobrin"} << false;
        QTest::newRow("from the menu") << QStringList{"tobrin", StartFolder::kFromMenu} << true;
        QTest::newRow("another argument") << QStringList{"tobrin", "--in-download"} << false;
    }
    void entersTheFolderOnlyWhenStartedFromTheMenu()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, moves);
        Home home(QStringLiteral("$HOME/Heruntergeladen"));
        QVERIFY(QDir(home.home).mkpath(QStringLiteral("Heruntergeladen")));
        ScopedVariable homeVariable("HOME", home.home.toUtf8());
        ScopedVariable config("XDG_CONFIG_HOME", home.config.toUtf8());
        QTemporaryDir work;
        // The working folder belongs to the whole process. It is restored before the comparison,
        // because a failing QCOMPARE returns at once and would leave later tests in a folder that
        // is being removed.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(work.path());
        StartFolder::enter(arguments);
        const QString now = QDir::currentPath();
        QDir::setCurrent(previous);
        QCOMPARE(canonical(now), canonical(moves ? home.path(QStringLiteral("Heruntergeladen")) : work.path()));
    }

    // The program itself, started as the menu entry starts it, runs in the
    // download folder.
    void theProgramStartedFromTheMenuRunsInTheDownloadFolder()
    {
#if defined(__SANITIZE_THREAD__)
        QSKIP("ThreadSanitizer cannot follow QProcess's start in a process with threads");
#endif
        Home home(QStringLiteral("$HOME/Heruntergeladen"));
        QVERIFY(QDir(home.home).mkpath(QStringLiteral("Heruntergeladen")));
        QTemporaryDir work;
        QTemporaryDir runtime;
        QProcess program;
        // A copy for the child only; this process keeps its own environment, so nothing has to be
        // restored.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.config);
        // A runtime folder of its own and no session bus address keep the child apart from the
        // desktop session the test runs in.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        program.setProcessEnvironment(environment);
        // The child begins in a different folder, so finding it in the download folder shows that
        // it moved by itself.
        program.setWorkingDirectory(work.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(TOBRIN_PROGRAM), {QString::fromLatin1(StartFolder::kFromMenu)});
        QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));
        // On Linux this link leads to the current folder of the running process, and
        // canonicalFilePath() follows it.
        const QString cwd = QStringLiteral("/proc/%1/cwd").arg(program.processId());
        const QString expected = canonical(home.path(QStringLiteral("Heruntergeladen")));
        // waitForStarted() returns before the program has had time to change folders, so the link
        // is polled for up to ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(cwd).canonicalFilePath(), expected, 10000);
        // Reaching the folder is not enough: the program has to be still running there.
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        // Nothing was left in the folder it was started from; isEmpty() does not count hidden
        // files.
        QVERIFY(QDir(work.path()).isEmpty());
    }

    // Qt's own texts in the window are German: the URL editor's context
    // menu, for one.
    void theUrlEditorsContextMenuIsGerman()
    {
        const QString translations = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFile::exists(QDir(translations).filePath(QStringLiteral("qtbase_de.qm"))))
            QSKIP("Qt's German translations are not installed (qt6-translations-l10n)");
        // Comes before the editor's menu is made, since the menu takes its texts when it is
        // created.
        QVERIFY(installQtGermanTexts(*QCoreApplication::instance()));

        WindowFixture f;
        f.window->show();
        QTest::mouseClick(f.window->Add(), Qt::LeftButton);
        // The click on Add opens an editor inside the list, which is found here as the list's
        // child.
        QLineEdit *editor = f.list->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, "http://host/datei.zip");
        editor->selectAll();
        // The caller owns this menu. Declared after the fixture, it is deleted before the window
        // and the editor go.
        const std::unique_ptr<QMenu> menu(editor->createStandardContextMenu());
        const QStringList texts = actionTexts(*menu);
        // Whole entries are compared, with the "&" of their access keys. The German list below is
        // needed as well, since an absent entry would pass this check too.
        for (const char *english : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"})
            QVERIFY2(!texts.contains(QLatin1String(english)), qPrintable(texts.join(QStringLiteral(" | "))));
        const QStringList german{QStringLiteral("&Rückgängig"), QStringLiteral("&Ausschneiden"),
                                 QStringLiteral("&Kopieren"), QStringLiteral("Einf&ügen"),
                                 QStringLiteral("Alles auswählen")};
        for (const QString &text : german)
            QVERIFY2(texts.contains(text), qPrintable(texts.join(QStringLiteral(" | "))));
    }
};

// Creates the widget application that the window test needs and that receives the translations.
QTEST_MAIN(StartUpTest)
#include "tst_start_up.moc"
