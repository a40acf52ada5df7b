// Faults met by a download through the main window with the libcurl
// component: a full disk, an output file that cannot be written, a name that
// is no file, servers that misbehave, and closing the window while a
// download stalls. Every fault must end with a status that says what
// happened, the slot free again, and the next tick starting a new transfer.
#include "base/foreign_text.h"
#include "base/memory_bounds.h"
#include "list/download_row.h"
#include "list/local_file_name.h"
#include "list/list_handlers.h"
#include "platform/curl/curl_transfer.h"
#include "platform/listview/list_view.h"
#include "support/check_box.h"
#include "support/file_permissions.h"
#include "support/http_fixture.h"
#include "support/http_window.h"
#include "support/proxy_environment.h"
#include "support/recording_messages.h"
#include "transfer/output_target.h"
#include "transfer/status_texts.h"
#include "transfer/transfers.h"
#include "window/varkel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using HttpWindowWait::kWaitMs;
using Serve = HttpFixture::Serve;
using namespace std::chrono_literals;

namespace {
constexpr auto kTimeout = 3s;    // the component's request time-out in these tests
constexpr const char *kChildUrl = "TOBRIN_FAULTS_CHILD_URL";
constexpr const char *kLimitedChildUrl = "TOBRIN_FAULTS_LIMITED_CHILD_URL";
constexpr const char *kReplacingChildUrl = "TOBRIN_FAULTS_REPLACING_CHILD_URL";
constexpr rlim_t kChildFileLimit = 256 * 1024;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file that was there before the download: false if it cannot be made.
[[nodiscard]] bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// After a fault: nothing ticked, no file open, and a tick on a good URL
// starts a new transfer at once that stores its body whole.
void verifySlotWorks(HttpWindow &f, HttpFixture &server)
{
    QVERIFY2(f.idle(), qPrintable(QStringLiteral("marker \"%1\"").arg(f.window->Inet1().Tag())));
    QVERIFY(!f.window->transfers().outputFileOpen());
    for (int position = 1; position <= f.list->Count(); ++position)
        QVERIFY(!f.list->Checked(f.list->Item(position)));
    QVERIFY2(f.messages->shown.isEmpty(), qPrintable(f.messages->shown.join(QLatin1Char('|'))));

    const RowId good = f.add(server.url(Serve::WithLength));
    f.click(good, true);
    QCOMPARE(f.window->Inet1().Tag(), QString::number(f.list->Index(good)));
    QVERIFY(f.waitForEnd(good));
    QCOMPARE(f.status(good), StatusText::Done);
    QCOMPARE(readFile(f.list->SubItem(good, ColName)), server.body());
}

// A limit on the size of the files this process writes; a write beyond it
// fails with EFBIG, the signal that would end the process ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, saved_.rlim_max};
        active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*previousSignal_)(int) = SIG_DFL;
    bool active_ = false;
};

// A scratch working folder, current while the object lives; optionally a
// small file system of its own.
class FaultDir {
public:
    FaultDir() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~FaultDir()
    {
        QDir::setCurrent(previous_);
        if (mounted_)
            ::umount2(qPrintable(dir_.path()), MNT_DETACH);
    }
    FaultDir(const FaultDir &) = delete;
    FaultDir &operator=(const FaultDir &) = delete;

    // Mounts a file system of `bytes` here; false where mounting is not allowed.
    bool mountSmall(qint64 bytes)
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        mounted_ = ::mount("tmpfs", qPrintable(dir_.path()), "tmpfs", 0, options.constData()) == 0;
        if (mounted_)
            QDir::setCurrent(dir_.path());  // into the new file system
        return mounted_;
    }
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return QDir(dir_.path()).filePath(name); }
    QStringList entries() const
    {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private:
    QString previous_;
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// Milliseconds on the system's monotonic clock, the same in every process.
qint64 monotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Starts this test program again, in `workDir`, as a child that runs the
// program for `url` in the mode that `modeVariable` names (see main). The
// child starts as a shell starts a program: every signal at its default and
// none blocked, so that a signal the test process handles or ignores cannot
// hide a fault. `fileSizeLimit` puts it under such a limit (ulimit -f).
// The child exits with this when it cannot be given a mount namespace of
// its own (only root may).
constexpr int kNoNamespaceExit = 77;

// `withoutProc`: the child sees no /proc, so a file without a name cannot be
// linked into the folder, and the body takes a hidden name, as on a file
// system without such files.
void startChild(QProcess &child, const char *modeVariable, const QString &url, const QString &workDir,
                std::optional<rlim_t> fileSizeLimit = std::nullopt, bool withoutProc = false)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(modeVariable), url);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(workDir);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setChildProcessModifier([fileSizeLimit, withoutProc] {
        // Only calls that are safe between fork and exec.
        if (withoutProc && (::unshare(CLONE_NEWNS) != 0 ||
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                            ::umount2("/proc", MNT_DETACH) != 0))
            ::_exit(kNoNamespaceExit);
        if (fileSizeLimit) {
            const rlimit limit{*fileSizeLimit, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        for (int signal = 1; signal < NSIG; ++signal)
            ::sigaction(signal, &byDefault, nullptr);  // fails harmlessly for SIGKILL and SIGSTOP
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
    });
    child.start(QCoreApplication::applicationFilePath(), {});
}

// Adds a row for `url` to a child's window and ticks it, as the user would.
RowId startDownload(Varkel &window, const QString &url)
{
    window.listHandlers().AddDownload(url);
    ListView *list = window.List();
    const RowId row = list->Item(1);
    clickCheckBox(*list, row, true);
    return row;
}

// A line for the parent, which reads it at once.
void tellParent(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

// The program as it runs for the user, in a child process: the window with
// the real component, one row ticked for the given URL, and the window
// closed from a timer once the download has stalled.
int runClosingChild(int argc, char *argv[], const QString &url)
{
    QApplication app(argc, argv);
    Varkel window(std::make_unique<CurlTransfer>());
    window.show();
    startDownload(window, url);
    QTimer::singleShot(300, &window, [&window] {
        const bool busy = !window.Inet1().Tag().isEmpty();
        tellParent("closing " + QByteArray::number(monotonicMs()) + ' ' + QByteArray::number(int(busy)));
        window.close();
    });
    return app.exec();
}

// The program in a child process under a file-size limit: one row ticked for
// the given URL; once its transfer is over, the row's status is printed and
// the program ends.
int runLimitedChild(int argc, char *argv[], const QString &url)
{
    QApplication app(argc, argv);
    // The component is linked into this test program; loading the module
    // beside it would put a second copy of it into the process.
    Varkel window(std::make_unique<CurlTransfer>());
    ListView *list = window.List();
    const RowId row = startDownload(window, url);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!window.Inet1().Tag().isEmpty() || list->Checked(row))
            return;
        tellParent("status " + list->SubItem(row, ColStatus).toUtf8());
        QCoreApplication::quit();
    });
    poll.start(20);
    return app.exec();
}

// The program in a child process, replacing a file: one row ticked for the
// given URL; once its body is coming in, "receiving" is printed, and the
// program goes on until it is killed.
int runReplacingChild(int argc, char *argv[], const QString &url)
{
    QApplication app(argc, argv);
    Varkel window(std::make_unique<CurlTransfer>());
    ListView *list = window.List();
    const RowId row = startDownload(window, url);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        // Blocks of the body are with the writer by now.
        if (list->SubItem(row, ColProgress).toLongLong() < 4 * MemoryBounds::kFileBlockBytes)
            return;
        poll.stop();
        tellParent("receiving");
    });
    poll.start(20);
    return app.exec();
}
}

class FaultsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HttpFixture> server_;

private Q_SLOTS:
    void initTestCase()
    {
        reachLoopbackDirectly();
        server_ = std::make_unique<HttpFixture>();
    }
    void cleanupTestCase()
    {
        server_.reset();
    }

    // Servers that break the exchange: the status names the cause, and
    // whatever was stored is the start of what the server sent.
    void serverFaults_data()
    {
        QTest::addColumn<Serve>("serve");
        QTest::addColumn<QString>("cause");      // how the status starts
        QTest::addColumn<bool>("bodyStarted");   // a response came, so a file may exist
        QTest::newRow("endless header lines") << Serve::EndlessHeaderLines << "Antwortkopf zu groß" << false;
        QTest::newRow("endless header line") << Serve::EndlessHeaderLine << "Antwortkopf zu groß" << false;
        QTest::newRow("redirect loop") << Serve::RedirectLoop << "Zu viele Weiterleitungen" << false;
        QTest::newRow("reset mid-body") << Serve::ResetMidBody << "Verbindung unterbrochen" << true;
        QTest::newRow("truncated body") << Serve::Truncated << "Übertragung unvollständig" << true;
        QTest::newRow("body stalls") << Serve::StallAfterBytes << "Zeitüberschreitung" << true;
        QTest::newRow("no answer") << Serve::StallBeforeHead << "Zeitüberschreitung" << false;
    }
    void serverFaults()
    {
        QFETCH(Serve, serve);
        QFETCH(QString, cause);
        QFETCH(bool, bodyStarted);
        FaultDir dir;
        HttpWindow f{kTimeout};
        const RowId row = f.add(server_->url(serve));
        f.click(row, true);
        QVERIFY(f.waitForEnd(row));
        QVERIFY2(f.status(row).startsWith(cause), qPrintable(f.status(row)));
        const QString name = f.list->SubItem(row, ColName);
        if (bodyStarted) {
            const QByteArray stored = readFile(dir.file(name));
            QVERIFY2(server_->bytesSent(serve).startsWith(stored), qPrintable(QString::number(stored.size())));
            QVERIFY(stored.size() < server_->body().size());
        } else {
            QCOMPARE(dir.entries(), QStringList());
        }
        verifySlotWorks(f, *server_);
    }

    // Unticking a body that never ends stops it at once, long before the
    // request would time out. The untick comes from the event loop, as the
    // user's click does, while the receive loop runs.
    void endlessBodyEndsOnUntick()
    {
        FaultDir dir;
        HttpWindow f(30s);
        const RowId row = f.add(server_->url(Serve::Endless));
        QString statusAtUntick;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            if (f.list->SubItem(row, ColProgress).toLongLong() < 300000)
                return;
            user.stop();
            statusAtUntick = f.status(row);
            f.click(row, false);
        });
        user.start(5);
        f.click(row, true);
        QVERIFY(QTest::qWaitFor([&] { return !user.isActive() && f.idle(); }, 5000));
        QCOMPARE(statusAtUntick, StatusText::Receiving);
        QCOMPARE(f.status(row), StatusText::Disconnected);
        QVERIFY(!f.list->Checked(row));
        QCOMPARE(dir.entries(), QStringList());  // nothing of a body that is not whole
        verifySlotWorks(f, *server_);
    }

    // A write that the disk refuses ends the download with the reason;
    // nothing is left in the folder, and the next download works once there
    // is room.
    void diskFullWhileWriting_data()
    {
        QTest::addColumn<bool>("ownFileSystem");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file size limit") << false << "Die Datei ist zu groß";
        QTest::newRow("full file system") << true << "Kein Speicherplatz mehr auf dem Datenträger";
    }
    void diskFullWhileWriting()
    {
        QFETCH(bool, ownFileSystem);
        QFETCH(QString, reason);
        constexpr qint64 kRoom = 256 * 1024;
        FaultDir dir;
        if (ownFileSystem && !dir.mountSmall(kRoom))
            QSKIP("mounting a small file system needs root");
        HttpWindow f(30s);
        const RowId row = f.add(server_->url(Serve::Endless));
        {
            std::optional<FileSizeLimit> limit;
            if (!ownFileSystem) {
                limit.emplace(kRoom);
                QVERIFY(limit->active());
            }
            f.click(row, true);
            QVERIFY(f.waitForEnd(row));
        }
        const QString status = f.status(row);
        QVERIFY2(status.startsWith(StatusText::ReceiveError) && status.contains(reason), qPrintable(status));
        QCOMPARE(dir.entries(), QStringList());
        verifySlotWorks(f, *server_);
    }

    // Under a file-size limit (ulimit -f) a larger download fails with a
    // status that says so, and the program lives on: the signal that the
    // limit raises is left at its default, as a shell leaves it.
    void fileSizeLimitDoesNotEndTheProgram()
    {
#if defined(__SANITIZE_THREAD__)
        QSKIP("ThreadSanitizer cannot follow QProcess's start in a process with threads");
#endif
        FaultDir dir;
        QProcess child;
        startChild(child, kLimitedChildUrl, server_->url(Serve::Endless), dir.path(), kChildFileLimit);
        QVERIFY(child.waitForStarted());
        const bool ended = child.waitForFinished(kWaitMs);
        if (!ended)
            child.kill();
        QVERIFY(ended);
        QVERIFY2(child.exitStatus() == QProcess::NormalExit,
                 qPrintable(QStringLiteral("the program was ended by a signal")));
        QCOMPARE(child.exitCode(), 0);
        const QString line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        QVERIFY2(line.startsWith(QStringLiteral("status ") + StatusText::ReceiveError) &&
                     line.contains(QStringLiteral("Die Datei ist zu groß")),
                 qPrintable(line));
        QCOMPARE(dir.entries(), QStringList());
    }

    // A name that a named pipe or a symbolic link has is refused at once:
    // the window never waits for a pipe's reader, and the body never goes
    // where a link points.
    void nameTakenByNoRegularFile_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("reason");
        QTest::newRow("named pipe") << true << "Der Name bezeichnet keine gewöhnliche Datei, sondern eine benannte Pipe";
        QTest::newRow("symbolic link out of the folder")
            << false << "Der Name bezeichnet eine symbolische Verknüpfung, der nicht gefolgt wird";
    }
    void nameTakenByNoRegularFile()
    {
        QFETCH(bool, pipe);
        QFETCH(QString, reason);
        FaultDir dir;
        QTemporaryDir outside;
        const QString target = QDir(outside.path()).filePath(QStringLiteral("target"));
        QVERIFY(writeFile(target, "outside"));
        HttpWindow f{kTimeout};
        const RowId row = f.add(server_->url(Serve::WithLength));
        const QByteArray name = QFile::encodeName(dir.file(f.list->SubItem(row, ColName)));
        if (pipe)
            QCOMPARE(::mkfifo(name.constData(), 0666), 0);
        else
            QCOMPARE(::symlink(QFile::encodeName(target).constData(), name.constData()), 0);
        f.click(row, true);
        QVERIFY(f.waitForEnd(row));
        const QString status = f.status(row);
        QVERIFY2(status.startsWith(StatusText::ReceiveError) && status.contains(reason), qPrintable(status));
        QCOMPARE(readFile(target), QByteArray("outside"));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"target"});
        QCOMPARE(dir.entries(), QStringList{f.list->SubItem(row, ColName)});
        QCOMPARE(::unlink(name.constData()), 0);
        verifySlotWorks(f, *server_);
    }

    // An output file that may not be written: the status says whose fault
    // it is, the file's or the folder's, and an existing file keeps what it
    // held.
    void outputNotWritable_data()
    {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << false << true << "Datei „%1“: Zugriff verweigert";
        QTest::newRow("read-only working folder")
            << true << false << "Der Arbeitsordner „%2“ ist schreibgeschützt: „%1“ kann darin nicht angelegt werden";
        QTest::newRow("read-only working folder, writable file")
            << true << true
            << "Der Arbeitsordner „%2“ ist schreibgeschützt: „%1“ kann darin nicht ersetzt werden, die vorhandene "
               "Datei bleibt, wie sie war";
    }
    void outputNotWritable()
    {
        QFETCH(bool, folderReadOnly);
        QFETCH(bool, existing);
        QFETCH(QString, reason);
        FaultDir dir;
        HttpWindow f{kTimeout};
        const RowId row = f.add(server_->url(Serve::WithLength));
        const QString name = f.list->SubItem(row, ColName);
        if (existing) {
            QVERIFY(writeFile(dir.file(name), "older content"));
            if (!folderReadOnly)
                QVERIFY(QFile::setPermissions(dir.file(name), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        if (folderReadOnly)
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        {
            FilePermissionsApply asUser;
            f.click(row, true);
            QVERIFY(f.waitForEnd(row));
        }
        const QString status = f.status(row);
        QCOMPARE(status, StatusText::ReceiveError + ": " + reason.arg(name, dir.path()));
        if (existing)
            QCOMPARE(readFile(dir.file(name)), QByteArray("older content"));
        QCOMPARE(dir.entries(), existing ? QStringList{name} : QStringList());
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(dir.file(name));
        verifySlotWorks(f, *server_);
    }

    // The working folder removed during a download: the row does not say
    // "Fertig" but that the folder is gone, and so does every download
    // until a folder is made again under its path; then downloads go there.
    void workingFolderRemovedDuringADownload_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("madeAgainAtOnce");
        QTest::newRow("new file") << false << false;
        QTest::newRow("new file, folder made again at once") << false << true;
        QTest::newRow("existing file") << true << false;
    }
    void workingFolderRemovedDuringADownload()
    {
        QFETCH(bool, existing);
        QFETCH(bool, madeAgainAtOnce);
        FaultDir dir;
        HttpWindow f{kTimeout};
        const RowId row = f.add(server_->url(Serve::Slow));
        const QString name = f.list->SubItem(row, ColName);
        if (existing)
            QVERIFY(writeFile(dir.file(name), "older content"));
        bool removed = false;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            if (f.list->SubItem(row, ColProgress).toLongLong() == 0)
                return;
            user.stop();
            removed = QDir(dir.path()).removeRecursively();
            if (madeAgainAtOnce)
                QDir().mkpath(dir.path());
        });
        user.start(5);
        f.click(row, true);
        QVERIFY(f.waitForEnd(row));
        QVERIFY(removed);
        QCOMPARE(f.status(row), StatusText::ReceiveError + ": " +
                                    QStringLiteral("Der Arbeitsordner „%1“ wurde während des Herunterladens entfernt, "
                                                   "„%2“ ist nicht gespeichert")
                                        .arg(dir.path(), name));
        if (!madeAgainAtOnce) {
            const RowId next = f.add(server_->url(Serve::WithLength));
            f.click(next, true);
            QVERIFY(f.waitForEnd(next));
            QCOMPARE(f.status(next), StatusText::ReceiveError + ": " +
                                         QStringLiteral("Der Arbeitsordner „%1“ ist nicht mehr vorhanden").arg(dir.path()));
            QVERIFY(QDir().mkpath(dir.path()));
        }
        QCOMPARE(dir.entries(), QStringList());
        verifySlotWorks(f, *server_);  // into the folder made again
        QCOMPARE(dir.entries().size(), 1);
    }

    // The program killed while its body comes in: nothing is left in the
    // folder, and a file that had the name keeps what it held, where the
    // file system has files without a name. Elsewhere the hidden file is
    // left, and never stands in the way of a later download of that name.
    void killedDuringTheBody_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("existing");
        QTest::newRow("unnamed, new file") << true << false;
        QTest::newRow("unnamed, existing file") << true << true;
        QTest::newRow("hidden name, new file") << false << false;
        QTest::newRow("hidden name, existing file") << false << true;
    }
    void killedDuringTheBody()
    {
        QFETCH(bool, unnamed);
        QFETCH(bool, existing);
#if defined(__SANITIZE_THREAD__)
        QSKIP("ThreadSanitizer cannot follow QProcess's start in a process with threads");
#endif
#if defined(__SANITIZE_ADDRESS__)
        if (!unnamed)
            QSKIP("the sanitizers need /proc in the child");
#endif
        FaultDir dir;
        const QString url = server_->url(Serve::Endless);
        const QString name = LocalFileName(url);
        if (existing)
            QVERIFY(writeFile(dir.file(name), "older content"));
        QProcess child;
        startChild(child, kReplacingChildUrl, url, dir.path(), std::nullopt, !unnamed);
        QVERIFY(child.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, kWaitMs));
        if (child.state() == QProcess::NotRunning && child.exitCode() == kNoNamespaceExit)
            QSKIP("a mount namespace of its own needs root");
        QCOMPARE(child.readLine().trimmed(), QByteArray("receiving"));
        child.kill();
        QVERIFY(child.waitForFinished(kWaitMs));
        if (existing)
            QCOMPARE(readFile(dir.file(name)), QByteArray("older content"));
        QStringList left = dir.entries();
        left.removeAll(name);
        if (unnamed) {
            QCOMPARE(left, QStringList());
        } else {
            QCOMPARE(left.size(), 1);
            QVERIFY2(left[0].startsWith("." + name + ".unvollständig-"), qPrintable(left[0]));
            QVERIFY(QFileInfo(dir.file(left[0])).size() > 0);
        }
        QCOMPARE(dir.entries().contains(name), existing);

        // A later download of that name is stored, and leaves alone what the
        // killed program left.
        HttpWindow f{kTimeout};
        const RowId row = f.add(server_->url(Serve::WithLength));
        f.list->SetSubItem(row, ColName, name);
        f.click(row, true);
        QVERIFY(f.waitForEnd(row));
        QCOMPARE(f.status(row), StatusText::Done);
        QCOMPARE(readFile(dir.file(name)), server_->body());
        QStringList expected = left;
        expected << name;
        expected.sort();
        QStringList now = dir.entries();
        now.sort();
        QCOMPARE(now, expected);
    }

    // A status text quotes a file name from the URL shortened, however long
    // the name is, as it does every text from outside.
    void longFileNameIsCutInTheStatus()
    {
        FaultDir dir;
        HttpWindow f{kTimeout};
        const RowId row = f.add(server_->url(Serve::WithLength) + QLatin1Char('?') + QString(10000, QLatin1Char('n')));
        const QString name = f.list->SubItem(row, ColName);
        QCOMPARE(name.size(), 10012);
        f.click(row, true);
        QVERIFY(f.waitForEnd(row));
        const QString status = f.status(row);
        const QString quoted = QStringLiteral("Datei „%1…“: ").arg(name.left(kMaxForeignLength - 1));
        QVERIFY2(status.startsWith(StatusText::ReceiveError + QStringLiteral(": ") + quoted), qPrintable(status));
        QVERIFY2(status.size() < 2 * kMaxForeignLength, qPrintable(status));
        QCOMPARE(dir.entries(), QStringList());
        verifySlotWorks(f, *server_);
    }

    // The Name cell decides the file when the response is complete; an edit
    // of the running row can leave it empty or naming a folder.
    void nameIsNoFile_data()
    {
        QTest::addColumn<QString>("editedUrl");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << "" << "Es ist kein Dateiname angegeben";
        QTest::newRow("a folder") << "downloads" << "Der Name bezeichnet einen Ordner";
        QTest::newRow("the parent folder") << ".." << "Der Name bezeichnet einen Ordner";
        QTest::newRow("the folder itself") << "/." << "Der Name bezeichnet einen Ordner";
    }
    void nameIsNoFile()
    {
        QFETCH(QString, editedUrl);
        QFETCH(QString, reason);
        QTemporaryDir outer;
        const QString work = QDir(outer.path()).filePath(QStringLiteral("work"));
        QVERIFY(QDir(outer.path()).mkpath(QStringLiteral("work/downloads")));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(work);
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });

        HttpWindow f{kTimeout};
        const RowId row = f.add(server_->url(Serve::Slow));
        f.click(row, true);
        f.edit(row, editedUrl);  // before the response is complete
        QVERIFY(f.waitForEnd(row));
        const QString status = f.status(row);
        QVERIFY2(status.startsWith(StatusText::ReceiveError) && status.contains(reason), qPrintable(status));
        QCOMPARE(QDir(outer.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"work"});
        QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"downloads"});
        QVERIFY(QFileInfo(QDir(work).filePath(QStringLiteral("downloads"))).isDir());
        verifySlotWorks(f, *server_);
    }

    // Closing the window while a download stalls ends it at once: the
    // window goes within a second, however long the request would wait.
    void closingTheWindowDuringAStall_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("body stalls") << server_->url(Serve::StallAfterBytes);
        QTest::newRow("no answer") << server_->url(Serve::StallBeforeHead);
        QTest::newRow("endless body") << server_->url(Serve::Endless);
    }
    void closingTheWindowDuringAStall()
    {
        QFETCH(QString, url);
        FaultDir dir;
        auto f = std::make_unique<HttpWindow>(60s);
        f->window->show();
        const RowId row = f->add(url);
        bool busyAtClose = false;
        QElapsedTimer closing;
        // As in the program: the event loop runs until the last window has
        // closed; the click and the close come from it.
        QTimer::singleShot(0, this, [&] { f->click(row, true); });
        QTimer::singleShot(300, this, [&] {
            busyAtClose = !f->idle();
            closing.start();
            f->window->close();
        });
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
        bound.start(kWaitMs);
        const int code = QApplication::exec();
        f.reset();
        const qint64 elapsed = closing.elapsed();
        QCOMPARE(code, 0);
        QVERIFY(busyAtClose);
        QVERIFY2(elapsed < 1000, qPrintable(QStringLiteral("closing took %1 ms").arg(elapsed)));
    }

    // The same with the program as the user runs it: the process ends
    // within a second of the window's closing.
    void closingTheWindowEndsTheProgram_data() { closingTheWindowDuringAStall_data(); }
    void closingTheWindowEndsTheProgram()
    {
        QFETCH(QString, url);
#if defined(__SANITIZE_THREAD__)
        // QProcess starts the child with a vfork-like clone, after which
        // ThreadSanitizer takes this process for the child and ends it.
        QSKIP("ThreadSanitizer cannot follow QProcess's start in a process with threads");
#endif
        FaultDir dir;
        QProcess child;
        qint64 finishedAt = -1;  // on the monotonic clock that the child reports on too
        connect(&child, &QProcess::finished, this, [&finishedAt] { finishedAt = monotonicMs(); });
        startChild(child, kChildUrl, url, dir.path());
        QVERIFY(child.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, kWaitMs));
        const QList<QByteArray> line = child.readLine().trimmed().split(' ');
        QCOMPARE(line.value(0), QByteArray("closing"));
        QCOMPARE(line.value(2), QByteArray("1"));  // the download was under way
        const bool ended = QTest::qWaitFor([&] { return finishedAt >= 0; }, kWaitMs);
        if (!ended)
            child.kill();
        QVERIFY2(ended, qPrintable(QStringLiteral("the program still ran %1 ms after its window closed").arg(kWaitMs)));
        const qint64 elapsed = finishedAt - line.value(1).toLongLong();
        QVERIFY2(elapsed < 1000,
                 qPrintable(QStringLiteral("the program ran on for %1 ms after its window closed").arg(elapsed)));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

int main(int argc, char *argv[])
{
    if (const QString url = qEnvironmentVariable(kChildUrl); !url.isEmpty())
        return runClosingChild(argc, argv, url);
    if (const QString url = qEnvironmentVariable(kLimitedChildUrl); !url.isEmpty())
        return runLimitedChild(argc, argv, url);
    if (const QString url = qEnvironmentVariable(kReplacingChildUrl); !url.isEmpty())
        return runReplacingChild(argc, argv, url);
    QApplication app(argc, argv);
    FaultsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults.moc"
