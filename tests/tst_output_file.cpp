#include "base/body_storage.h"
#include "base/memory_bounds.h"
#include "base/os_errors.h"
#include "support/failure_of.h"
#include "support/file_permissions.h"
#include "support/patterns.h"
#include "support/unnamed_files.h"
#include "support/work_dir.h"
#include "transfer/output_file.h"

#include <QAbstractEventDispatcher>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstdio>
#include <vector>

namespace {
// For the child process, which has no test to fail.
void writeFileAt(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
QByteArray readFileAt(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What lies in the folder beside `name`.
QStringList besides(const WorkDir &dir, const QString &name)
{
    QStringList files = dir.files();
    files.removeAll(name);
    return files;
}

// Whether a file can be made in the folder, as this thread may.
bool takesNewFiles(const QString &folder)
{
    const QByteArray probe = QFile::encodeName(folder + "/.probe");
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

constexpr const char *kWithoutProcChild = "TOBRIN_OUTPUT_FILE_WITHOUT_PROC_CHILD";

// In a child process that sees no /proc: a replacement cannot be linked
// from a file without a name, and takes a hidden name; a working folder
// removed and made again is found by the path it had. Prints what it saw.
int runWithoutProc(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const auto step = [](const char *what, bool ok) { std::printf("%s %s\n", what, ok ? "ok" : "failed"); };
    step("no /proc", ::access("/proc/self/fd", F_OK) != 0);
    const QString folder = QDir::currentPath();
    try {
        writeFileAt("x", "old");
        OutputFile file;
        file.open("x");
        file.write("new");
        QTest::qWait(MemoryBounds::kFileHandOverInterval.count() + 200);
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        step("hidden name", files.size() == 2 && files.contains("x"));
        file.close();
        step("replaced", QDir(folder).entryList(QDir::Files | QDir::Hidden) == QStringList{"x"} &&
                             readFileAt("x") == "new");

        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        file.open("y");
        file.write("made again");
        file.close();
        step("made again", readFileAt(folder + "/y") == "made again");
    } catch (const Failure &failure) {
        std::printf("failure %s\n", qPrintable(failure.description()));
    }
    std::fflush(stdout);
    return 0;
}

constexpr const char *kNoUnnamedFiles = "this file system has no files without a name";

// A working folder, and which way a replacement takes in it while the object
// lives: into a file without a name, or (as where the file system has none)
// into a hidden file.
class ReplacementDir : public WorkDir {
public:
    explicit ReplacementDir(bool unnamed)
        : available_(!unnamed || hasUnnamedFiles(path())),
          ways_(unnamed ? OutputTarget::Ways::UnnamedWherePossible : OutputTarget::Ways::HiddenNameOnly)
    {
    }
    bool available() const { return available_; }
    OutputTarget::Ways ways() const { return ways_; }

private:
    static bool hasUnnamedFiles(const QString &folder)
    {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    bool available_;
    OutputTarget::Ways ways_;
};

// The start of a data row's name for the way a replacement takes.
QByteArray wayName(bool unnamed)
{
    return unnamed ? "unnamed, " : "hidden name, ";
}

// A whole download of `bytes` into `name`: the failure it reports, if any.
QString downloadWhole(OutputFile &file, const QString &name, const QByteArray &bytes)
{
    return failureOf([&] {
        file.open(name);
        file.write(bytes);
        file.close();
    });
}
}

class OutputFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesEveryByteInOrder()
    {
        WorkDir dir;
        const QByteArray bytes = patternBytes(3 * MemoryBounds::kFileBlockBytes + 123);
        OutputFile file;
        file.open("out.bin");
        for (qsizetype at = 0; at < bytes.size(); at += 1024)
            file.write(bytes.mid(at, 1024));
        file.write(QByteArray());
        file.close();
        QVERIFY(!file.isOpen());
        QCOMPARE(dir.read("out.bin"), bytes);
    }

    // Chunks that share a block are written as they come, whether or not one
    // goes on where the last one ended: the same bytes twice, a gap, a step
    // back, and chunks that meet, which are joined.
    void chunksOfOneBlockAreWrittenAsTheyCome()
    {
        WorkDir dir;
        const QByteArray bytes = patternBytes(4000, 3);
        const BodyBytes whole = BodyBytes::copyOf(bytes);
        const auto part = [&whole](qsizetype at, qsizetype n) {
            BodyBytes rest = whole;
            rest.takeFront(at);
            return rest.takeFront(n);
        };
        const std::vector<std::pair<qsizetype, qsizetype>> parts{
            {0, 1000}, {1000, 500}, {1000, 500}, {2000, 100}, {1500, 10}, {1510, 2490}};
        QByteArray expected;
        OutputFile file;
        file.open("out.bin");
        for (const auto &[at, n] : parts) {
            file.write(part(at, n));
            expected += bytes.mid(at, n);
        }
        file.close();
        QVERIFY(dir.read("out.bin") == expected);
    }

    // What the collected chunks keep alive counts, not how many bytes they
    // view: a block's worth of storage goes to the writer at once, however
    // few bytes it holds, and the writer lets go of it.
    void collectedStorageIsHandedOverAtOnce()
    {
        WorkDir dir;
        const qsizetype before = BodyBytes::storageAlive();
        OutputFile file;
        file.open("out.bin");
        {
            BodyBlocks blocks;
            const QByteArray filler(MemoryBounds::kStorageBlockBytes - 1, 'x');
            for (int i = 0; i < 2 * int(MemoryBounds::kFileBlockBytes / MemoryBounds::kStorageBlockBytes); ++i) {
                file.write(blocks.append("b", 1));       // one byte of a block
                blocks.append(filler.constData(), filler.size());  // the rest of it, written nowhere
            }
        }
        // Long before the hand-over interval ends.
        QTRY_COMPARE_WITH_TIMEOUT(BodyBytes::storageAlive(), before, int(MemoryBounds::kFileHandOverInterval.count() / 2));
        file.close();
        QCOMPARE(dir.read("out.bin"), QByteArray(16, 'b'));
    }

    // A wait for the writer ends once it has written, not with the next
    // event that happens to come (the hand-over timer's, a second later).
    void waitingForTheWriterEndsWhenItHasWritten()
    {
        WorkDir dir;
        const QByteArray body = patternBytes(qsizetype(16) << 20);  // long enough to wait for
        OutputFile file;
        QElapsedTimer since;
        since.start();
        file.open("out.bin");
        file.write(body);
        int waits = 0;
        file.waitUntilWritten([&waits] {
            ++waits;
            QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
            return true;
        });
        QVERIFY2(since.elapsed() < MemoryBounds::kFileHandOverInterval.count() / 2,
                 qPrintable(QStringLiteral("%1 ms, %2 waits").arg(since.elapsed()).arg(waits)));
        file.close();
        QVERIFY(dir.read("out.bin") == body);
    }

    void replacesAnOlderLongerFile()
    {
        WorkDir dir;
        {
            OutputFile file;
            file.open("out.bin");
            file.write(patternBytes(5000));
            file.close();
        }
        QCOMPARE(dir.read("out.bin"), patternBytes(5000));
        OutputFile file;
        file.open("out.bin");
        file.write("new");
        file.close();
        QCOMPARE(dir.read("out.bin"), QByteArray("new"));
    }

    // Bytes collected below a block's size go to the disk after about a
    // second, also when nothing more is written (a stalled network).
    void collectedBytesReachTheDiskWithoutFurtherWrites()
    {
        WorkDir dir;
        OutputFile file;
        file.open("out.bin");
        file.write(patternBytes(5000));
        QElapsedTimer since;
        since.start();
        const auto onDisk = [&] { return unnamedFileSize(dir.path()); };
        QTRY_COMPARE_WITH_TIMEOUT(onDisk(), qint64(5000), 3000);
        QVERIFY2(since.elapsed() < 1500, qPrintable(QString::number(since.elapsed())));
        QVERIFY(file.isOpen());
        file.write(patternBytes(3000).mid(2000));
        QTRY_COMPARE_WITH_TIMEOUT(onDisk(), qint64(6000), 3000);
        file.close();
        QCOMPARE(dir.read("out.bin"), patternBytes(5000) + patternBytes(3000).mid(2000));
    }

    void refusesNamesThatAreNoPlainFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("empty") << "" << "Es ist kein Dateiname angegeben";
        QTest::newRow("a path") << "../up.bin" << "„../up.bin“ ist kein einfacher Dateiname";
        QTest::newRow("parent folder") << ".." << "Datei „..“: Der Name bezeichnet einen Ordner";
        QTest::newRow("this folder") << "." << "Datei „.“: Der Name bezeichnet einen Ordner";
    }
    void refusesNamesThatAreNoPlainFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        WorkDir dir;
        OutputFile file;
        QCOMPARE(failureOf([&] { file.open(name); }), description);
        QVERIFY(!file.isOpen());
        QVERIFY(dir.files().isEmpty());
    }

    void writingIntoAClosedSlotFails()
    {
        WorkDir dir;
        OutputFile file;
        QCOMPARE(failureOf([&] { file.write(QByteArray()); }), QString("Es ist keine Ausgabedatei geöffnet"));
        file.open("a.bin");
        file.close();
        QCOMPARE(failureOf([&] { file.write("x"); }), QString("Es ist keine Ausgabedatei geöffnet"));
        file.close();  // closing a closed slot does nothing
    }

    // A write past the file-size limit fails, and the signal that the
    // limit raises, left at its default, does not end the program.
    void fileSizeLimitSurfacesAtWriteOrClose()
    {
        WorkDir dir;
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const rlimit lowered{rlim_t(MemoryBounds::kFileBlockBytes), saved.rlim_max};
        const auto previous = std::signal(SIGXFSZ, SIG_DFL);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
        OutputFile file;
        file.open("big.bin");
        const QString description = failureOf([&] {
            for (int i = 0; i < 4 * MemoryBounds::kFileBlocksQueued; ++i)
                file.write(patternBytes(MemoryBounds::kFileBlockBytes));
            file.close();
        });
        file.closeQuietly();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(description, QString("Datei „big.bin“: Die Datei ist zu groß"));
        QVERIFY(!file.isOpen());
        QVERIFY(dir.files().isEmpty());  // nothing of a body that is not whole
    }

    // A body small enough to reach the disk only at close(), whose last
    // write fails there (the file-size limit, as a full disk would): the
    // download is not done, and a file that had the name keeps what it held.
    void aWriteThatFailsAtCloseKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("existing");
        for (const bool unnamed : {true, false}) {
            QTest::newRow(wayName(unnamed) + "existing file") << unnamed << true;
            QTest::newRow(wayName(unnamed) + "new file") << unnamed << false;
        }
    }
    void aWriteThatFailsAtCloseKeepsTheOldFile()
    {
        QFETCH(bool, unnamed);
        QFETCH(bool, existing);
        const ReplacementDir dir(unnamed);
        if (!dir.available())
            QSKIP(kNoUnnamedFiles);
        if (existing)
            writeFile(dir.path() + "/small.bin", "the old file");
        OutputFile file(dir.ways());
        file.open("small.bin");
        file.write(patternBytes(4000));  // far below a block: written at close()
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const rlimit lowered{rlim_t(1000), saved.rlim_max};
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
        const QString failure = failureOf([&] { file.close(); });
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(failure, QString("Datei „small.bin“: Die Datei ist zu groß"));
        QVERIFY(!file.isOpen());
        file.closeQuietly();  // as the end of the transfer does
        QCOMPARE(dir.files(), existing ? QStringList{"small.bin"} : QStringList());
        if (existing)
            QCOMPARE(dir.read("small.bin"), QByteArray("the old file"));
    }

    // A name that no file has is given to the body only when it is whole:
    // nothing is seen meanwhile where the file system has files without a
    // name (elsewhere a hidden file), and nothing is left when it is not.
    // A file made under the name meanwhile gives way to the whole body.
    void aNewFileIsSeenOnlyWhenWhole_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<bool>("madeMeanwhile");
        for (const bool unnamed : {true, false}) {
            const QByteArray way = wayName(unnamed);
            QTest::newRow(way + "whole body") << unnamed << true << false;
            QTest::newRow(way + "broken body") << unnamed << false << false;
            QTest::newRow(way + "whole body, a file made under the name meanwhile") << unnamed << true << true;
            QTest::newRow(way + "broken body, a file made under the name meanwhile") << unnamed << false << true;
        }
    }
    void aNewFileIsSeenOnlyWhenWhole()
    {
        QFETCH(bool, unnamed);
        QFETCH(bool, whole);
        QFETCH(bool, madeMeanwhile);
        const ReplacementDir dir(unnamed);
        if (!dir.available())
            QSKIP(kNoUnnamedFiles);
        const QByteArray body = patternBytes(2 * MemoryBounds::kFileBlockBytes + 7);
        OutputFile file(dir.ways());
        file.open("new.bin");
        file.write(body);
        QTest::qWait(200);  // the writer has written the blocks by now
        const QStringList during = dir.files();
        if (unnamed) {
            QCOMPARE(during, QStringList());
        } else {
            QCOMPARE(during.size(), qsizetype(1));
            QVERIFY2(during[0].startsWith(".new.bin.unvollständig-"), qPrintable(during[0]));
        }
        if (madeMeanwhile)
            writeFile(dir.path() + "/new.bin", "made meanwhile");
        if (whole)
            QCOMPARE(failureOf([&] { file.close(); }), QString());
        else
            file.closeQuietly();
        QCOMPARE(dir.files(), whole || madeMeanwhile ? QStringList{"new.bin"} : QStringList());
        if (whole) {
            QVERIFY(dir.read("new.bin") == body);
            const mode_t mask = ::umask(0);
            ::umask(mask);
            struct stat made {};
            QCOMPARE(::stat(QFile::encodeName(dir.path() + "/new.bin").constData(), &made), 0);
            QCOMPARE(made.st_mode & 07777, mode_t(0666 & ~mask));  // as any program makes a file
        } else if (madeMeanwhile) {
            QCOMPARE(dir.read("new.bin"), QByteArray("made meanwhile"));
        }
    }

    // A file that had the name gives way only at the verified end, and
    // keeps what it held when the body does not arrive whole. Nothing of
    // the new body is seen beside it meanwhile where the file system has
    // files without a name; elsewhere it goes to a hidden file of its own.
    void anEarlierFileGivesWayOnlyAtTheEnd_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        for (const bool unnamed : {true, false}) {
            const QByteArray way = wayName(unnamed);
            QTest::newRow(way + "whole body") << unnamed << "out.bin" << true;
            QTest::newRow(way + "broken body") << unnamed << "out.bin" << false;
            // Too long a name for the hidden one beside it.
            QTest::newRow(way + "long name, whole body") << unnamed << QString(250, QLatin1Char('n')) << true;
            QTest::newRow(way + "long name, broken body") << unnamed << QString(250, QLatin1Char('n')) << false;
        }
    }
    void anEarlierFileGivesWayOnlyAtTheEnd()
    {
        QFETCH(bool, unnamed);
        QFETCH(QString, name);
        QFETCH(bool, whole);
        const ReplacementDir dir(unnamed);
        if (!dir.available())
            QSKIP(kNoUnnamedFiles);
        const QString path = dir.path() + "/" + name;
        writeFile(path, "the earlier file, longer than the new one");
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        const QByteArray body = patternBytes(2 * MemoryBounds::kFileBlockBytes + 7);
        OutputFile file(dir.ways());
        file.open(name);
        file.write(body);
        if (unnamed) {
            QTest::qWait(200);  // the writer has written the blocks by now
            QCOMPARE(dir.files(), QStringList{name});
        } else {
            QTRY_VERIFY(dir.files().size() == 2);  // the body goes beside the earlier file
            const QString hidden = besides(dir, name).value(0);
            QVERIFY2(hidden.startsWith(name.size() < 200 ? "." + name + ".unvollständig-" : ".tobrin.unvollständig-"),
                     qPrintable(hidden));
            QTRY_VERIFY(dir.read(hidden).size() >= 2 * MemoryBounds::kFileBlockBytes);
        }
        QCOMPARE(dir.read(name), QByteArray("the earlier file, longer than the new one"));
        if (whole)
            file.close();
        else
            file.closeQuietly();
        QCOMPARE(dir.files(), QStringList{name});  // nothing left beside it
        QCOMPARE(dir.read(name), whole ? body : QByteArray("the earlier file, longer than the new one"));
        QCOMPARE(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                               QFile::ReadUser | QFile::WriteUser);
    }

    // Two programs in one folder: while A replaces "x", B downloads into
    // the name that A's replacement has or would have had (the name an
    // earlier version used). Neither takes the other's file: A renames or
    // removes only the file it created, and B's file stays whole. Where A's
    // hidden name was taken over, A's download fails and "x" stays.
    void twoProgramsInOneFolder_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("aWhole");
        for (const bool unnamed : {true, false}) {
            const QByteArray way = wayName(unnamed);
            QTest::newRow(way + "A ends whole") << unnamed << true;
            QTest::newRow(way + "A is cancelled") << unnamed << false;
        }
    }
    void twoProgramsInOneFolder()
    {
        QFETCH(bool, unnamed);
        QFETCH(bool, aWhole);
        const ReplacementDir dir(unnamed);
        if (!dir.available())
            QSKIP(kNoUnnamedFiles);
        writeFile(dir.path() + "/x", "the user's x");
        const QByteArray bodyA = patternBytes(MemoryBounds::kFileBlockBytes + 5);
        const QByteArray bodyB = patternBytes(3000).mid(17);
        OutputFile a(dir.ways());
        a.open("x");
        a.write(bodyA);
        QString nameB = ".x.unvollständig";
        if (!unnamed) {
            QTRY_COMPARE(besides(dir, "x").size(), qsizetype(1));
            nameB = besides(dir, "x").value(0);
        }
        OutputFile b(dir.ways());
        b.open(nameB);
        b.write(bodyB);
        b.close();
        QCOMPARE(dir.read(nameB), bodyB);

        const QString failure = failureOf([&] {
            if (aWhole)
                a.close();
            else
                a.closeQuietly();
        });
        QVERIFY(!a.isOpen());
        const bool aTakenOver = !unnamed;
        if (aWhole && aTakenOver)
            QCOMPARE(failure, QStringLiteral("Datei „x“: Die Zwischendatei „%1“ wurde während des Herunterladens "
                                             "entfernt oder ersetzt, die vorhandene Datei bleibt, wie sie war")
                                  .arg(nameB));
        else
            QCOMPARE(failure, QString());
        QCOMPARE(dir.read("x"), aWhole && !aTakenOver ? bodyA : QByteArray("the user's x"));
        QCOMPARE(dir.read(nameB), bodyB);
        QStringList expected{nameB, "x"};
        QCOMPARE(dir.files(), expected);
    }

    // Files that a killed program or an earlier version left beside the
    // name never stand in the way of a later replacement, and are not its
    // to touch.
    void leftoversNeverStandInTheWay_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed") << true;
        QTest::newRow("hidden name") << false;
    }
    void leftoversNeverStandInTheWay()
    {
        QFETCH(bool, unnamed);
        const ReplacementDir dir(unnamed);
        if (!dir.available())
            QSKIP(kNoUnnamedFiles);
        writeFile(dir.path() + "/x", "old");
        QStringList leftovers{".x.unvollständig"};
        for (int n = 2; n <= 120; ++n)
            leftovers << QStringLiteral(".x.unvollständig-%1").arg(n);
        for (const QString &leftover : leftovers)
            writeFile(dir.path() + "/" + leftover, "left over");
        OutputFile file(dir.ways());
        QCOMPARE(downloadWhole(file, "x", "new"), QString());
        QCOMPARE(dir.read("x"), QByteArray("new"));
        QCOMPARE(dir.files().size(), leftovers.size() + 1);
        for (const QString &leftover : leftovers)
            QCOMPARE(dir.read(leftover), QByteArray("left over"));
    }

    // A folder that may not be written: the report says that the folder is
    // write-protected, not the file, and that an existing file was left as
    // it was, also when the folder is made read-only during the download;
    // no replacement is left in it (only an emptied one where the file
    // system has no files without a name and the folder keeps its names).
    void writeProtectedFolder_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("duringDownload");
        for (const bool unnamed : {true, false}) {
            const QByteArray way = wayName(unnamed);
            QTest::newRow(way + "new file") << unnamed << false << false;
            QTest::newRow(way + "writable existing file") << unnamed << true << false;
            QTest::newRow(way + "writable existing file, read-only during the download") << unnamed << true << true;
        }
    }
    void writeProtectedFolder()
    {
        QFETCH(bool, unnamed);
        QFETCH(bool, existing);
        QFETCH(bool, duringDownload);
        const ReplacementDir dir(unnamed);
        if (!dir.available())
            QSKIP(kNoUnnamedFiles);
        if (existing)
            writeFile(dir.path() + "/x", "old");
        const auto writable = qScopeGuard([&] {
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        const auto readOnly = [&] { QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner)); };
        const FilePermissionsApply asUser;
        const auto skipUnlessProtected = [&] {
            if (takesNewFiles(dir.path()))
                QSKIP("the file permissions do not apply to this process");
        };
        OutputFile file(dir.ways());
        const QString folder = QStringLiteral("Der Arbeitsordner „%1“ ist schreibgeschützt: ").arg(dir.path());
        QString failure;
        if (!duringDownload) {
            readOnly();
            skipUnlessProtected();
            failure = failureOf([&] { file.open("x"); });
        } else {
            file.open("x");
            file.write(patternBytes(MemoryBounds::kFileBlockBytes + 1));
            QTest::qWait(100);
            readOnly();
            skipUnlessProtected();
            failure = failureOf([&] { file.close(); });
        }
        QVERIFY(!file.isOpen());
        if (!existing) {
            QCOMPARE(failure, folder + "„x“ kann darin nicht angelegt werden");
            QCOMPARE(dir.files(), QStringList());
            return;
        }
        QString expected = folder + "„x“ kann darin nicht ersetzt werden, die vorhandene Datei bleibt, wie sie war";
        const QStringList left = besides(dir, "x");
        if (duringDownload && !unnamed) {
            QCOMPARE(left.size(), qsizetype(1));
            expected += QStringLiteral(", die geleerte Zwischendatei „%1“ ließ sich nicht entfernen").arg(left[0]);
            QCOMPARE(dir.read(left[0]), QByteArray());
        } else {
            QCOMPARE(left, QStringList());
        }
        QCOMPARE(failure, expected);
        QCOMPARE(dir.read("x"), QByteArray("old"));

        // Writable again, the folder takes a replacement as before.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(downloadWhole(file, "x", "new"), QString());
        QCOMPARE(dir.read("x"), QByteArray("new"));
    }

    // A medium that may not be written says so, and that an existing file
    // was left as it was.
    void readOnlyMedium_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file") << true;
    }
    void readOnlyMedium()
    {
        QFETCH(bool, existing);
        WorkDir dir;
        const QByteArray path = QFile::encodeName(dir.path());
        if (::mount("tmpfs", path.constData(), "tmpfs", 0, "size=65536") != 0)
            QSKIP("mounting a file system needs root");
        const auto unmount = qScopeGuard([&] { ::umount2(path.constData(), MNT_DETACH); });
        QVERIFY(QDir::setCurrent(dir.path()));  // into the new file system
        if (existing)
            writeFile(dir.path() + "/x", "old");
        QCOMPARE(::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        OutputFile file;
        QCOMPARE(failureOf([&] { file.open("x"); }),
                 existing ? QString("Der Datenträger ist schreibgeschützt: „x“ kann nicht ersetzt werden, die "
                                    "vorhandene Datei bleibt, wie sie war")
                          : QString("Der Datenträger ist schreibgeschützt: „x“ kann nicht angelegt werden"));
        QVERIFY(!file.isOpen());
        QCOMPARE(dir.files(), existing ? QStringList{"x"} : QStringList());
        if (existing)
            QCOMPARE(dir.read("x"), QByteArray("old"));
    }

    // Without /proc (a container, a chroot) a file without a name cannot be
    // given one; the replacement takes a hidden name instead, and a removed
    // working folder made again is found by its path all the same.
    void withoutProc()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("the sanitizers need /proc in the child");
#endif
        QTemporaryDir folder;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kWithoutProcChild), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(folder.path());
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.setChildProcessModifier([] {
            // A mount namespace of its own without /proc; only calls that
            // are safe between fork and exec.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::umount2("/proc", MNT_DETACH) != 0)
                ::_exit(77);
        });
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(20000));
        if (child.exitCode() == 77)
            QSKIP("a mount namespace of its own needs root");
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed().split('\n'),
                 QStringList({"no /proc ok", "hidden name ok", "replaced ok", "made again ok"}));
    }

    // The working folder removed: a download into it is not done, and says
    // that the folder is gone. Once a folder is made again under its path,
    // downloads go there; until then each says that the folder is gone.
    void workingFolderRemoved_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("duringDownload");
        QTest::addColumn<bool>("madeAgain");
        QTest::newRow("before the download") << true << false << false << false;
        QTest::newRow("before the download, made again") << true << false << false << true;
        for (const bool unnamed : {true, false}) {
            const QByteArray way = wayName(unnamed);
            for (const bool existing : {false, true}) {
                const QByteArray file = existing ? "existing file" : "new file";
                QTest::newRow(way + file + ", during the download") << unnamed << existing << true << false;
                QTest::newRow(way + file + ", during the download, made again") << unnamed << existing << true << true;
            }
        }
    }
    void workingFolderRemoved()
    {
        QFETCH(bool, unnamed);
        QFETCH(bool, existing);
        QFETCH(bool, duringDownload);
        QFETCH(bool, madeAgain);
        const ReplacementDir dir(unnamed);
        if (!dir.available())
            QSKIP(kNoUnnamedFiles);
        if (existing)
            writeFile(dir.path() + "/a.bin", "old");
        OutputFile file(dir.ways());
        if (duringDownload) {
            file.open("a.bin");
            file.write(patternBytes(MemoryBounds::kFileBlockBytes + 1));
            QVERIFY(QDir(dir.path()).removeRecursively());
            QCOMPARE(failureOf([&] { file.close(); }),
                     QStringLiteral("Der Arbeitsordner „%1“ wurde während des Herunterladens entfernt, „a.bin“ ist "
                                    "nicht gespeichert")
                         .arg(dir.path()));
            QVERIFY(!file.isOpen());
        } else {
            QVERIFY(QDir(dir.path()).removeRecursively());
        }
        const QString gone = QStringLiteral("Der Arbeitsordner „%1“ ist nicht mehr vorhanden").arg(dir.path());
        QCOMPARE(failureOf([&] { file.open("b.bin"); }), gone);
        QCOMPARE(failureOf([&] { file.open("b.bin"); }), gone);  // and so on, until it is made again
        QVERIFY(!file.isOpen());
        if (!madeAgain)
            return;
        QVERIFY(QDir().mkpath(dir.path()));
        for (int round = 0; round < 2; ++round) {  // a new file, then one that replaces it
            QCOMPARE(downloadWhole(file, "b.bin", "b.bin"), QString());
        }
        QCOMPARE(dir.files(), QStringList{"b.bin"});
        QCOMPARE(dir.read("b.bin"), QByteArray("b.bin"));
        QCOMPARE(QDir::currentPath(), dir.path());
    }

    // A name taken away from the file during the download: the download is
    // not done, and whatever came in its place is left alone.
    void nameTakenAwayDuringTheDownload_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("failure");
        for (const bool unnamed : {true, false}) {
            const QByteArray way = wayName(unnamed);
            QTest::newRow(way + "existing file replaced by a folder")
                << unnamed << true << 3 << "Datei „x“: Der Name bezeichnet einen Ordner";
        }
        for (const bool unnamed : {true, false}) {
            const QByteArray way = wayName(unnamed);
            QTest::newRow(way + "existing file replaced by a symbolic link")
                << unnamed << true << 5 << "Datei „x“: Der Name bezeichnet eine symbolische Verknüpfung, der nicht gefolgt wird";
        }
        QTest::newRow("hidden name, hidden file removed")
            << false << true << 4 << "Datei „x“: Die Zwischendatei „%1“ wurde während des Herunterladens entfernt "
                                     "oder ersetzt, die vorhandene Datei bleibt, wie sie war";
    }
    void nameTakenAwayDuringTheDownload()
    {
        QFETCH(bool, unnamed);
        QFETCH(bool, existing);
        QFETCH(int, change);
        QFETCH(QString, failure);
        const ReplacementDir dir(unnamed);
        if (!dir.available())
            QSKIP(kNoUnnamedFiles);
        const QString x = dir.path() + "/x";
        if (existing)
            writeFile(x, "old");
        OutputFile file(dir.ways());
        file.open("x");
        file.write(patternBytes(MemoryBounds::kFileBlockBytes + 1));
        QTRY_VERIFY(!existing || unnamed || !besides(dir, "x").isEmpty());
        const QString hidden = besides(dir, "x").value(0);
        QStringList expected;
        switch (change) {
        case 0:
            QVERIFY(QFile::remove(x));
            break;
        case 1:
            writeFile(x + ".other", "another's");
            QVERIFY(::rename(qPrintable(x + ".other"), qPrintable(x)) == 0);
            expected << "x";
            break;
        case 2:
            QVERIFY(QFile::rename(x, x + ".moved"));
            expected << "x.moved";
            break;
        case 3:
            QVERIFY(QFile::remove(x));
            QVERIFY(QDir(dir.path()).mkdir("x"));
            expected << "x";
            break;
        case 4:
            QVERIFY(QFile::remove(dir.path() + "/" + hidden));
            expected << "x";
            break;
        case 5:
            writeFile(dir.path() + "/elsewhere", "elsewhere");
            QVERIFY(QFile::remove(x));
            QCOMPARE(::symlink("elsewhere", qPrintable(x)), 0);
            expected << "elsewhere" << "x";
            break;
        }
        QCOMPARE(failureOf([&] { file.close(); }), failure.contains("%1") ? failure.arg(hidden) : failure);
        QVERIFY(!file.isOpen());
        QCOMPARE(dir.files(), expected);
        if (change == 1)
            QCOMPARE(dir.read("x"), QByteArray("another's"));
        if (change == 4)
            QCOMPARE(dir.read("x"), QByteArray("old"));
        if (change == 5) {
            QVERIFY(QFileInfo(x).isSymLink());
            QCOMPARE(dir.read("elsewhere"), QByteArray("elsewhere"));
        }
    }

    // Only a regular file is written to. Opening never waits (a named pipe
    // without a reader would hold the window for good) and never follows a
    // symbolic link out of the folder.
    void refusesWhatIsNoRegularFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("description");
        const QString link = "Datei „x“: Der Name bezeichnet eine symbolische Verknüpfung, der nicht gefolgt wird";
        const QString other = "Datei „x“: Der Name bezeichnet keine gewöhnliche Datei, sondern %1";
        QTest::newRow("link to a file outside") << 0 << link;
        QTest::newRow("link to nowhere") << 1 << link;
        QTest::newRow("link to a folder") << 2 << link;
        QTest::newRow("named pipe") << 3 << other.arg("eine benannte Pipe");
        QTest::newRow("named pipe with a reader") << 4 << other.arg("eine benannte Pipe");
        QTest::newRow("socket") << 5 << other.arg("einen Socket");
        QTest::newRow("device") << 6 << other.arg("ein Gerät");
    }
    void refusesWhatIsNoRegularFile()
    {
        QFETCH(int, kind);
        QFETCH(QString, description);
        WorkDir dir;
        QTemporaryDir outside;
        const QByteArray target = QFile::encodeName(outside.path() + "/target");
        const QByteArray x = QFile::encodeName(dir.path() + "/x");
        writeFile(QString::fromLocal8Bit(target), "outside");
        int reader = -1;
        int socketFd = -1;
        switch (kind) {
        case 0:
            QCOMPARE(::symlink(target.constData(), x.constData()), 0);
            break;
        case 1:
            QCOMPARE(::symlink("/nonexistent/nowhere", x.constData()), 0);
            break;
        case 2:
            QCOMPARE(::symlink(QFile::encodeName(outside.path()).constData(), x.constData()), 0);
            break;
        case 3:
        case 4:
            QCOMPARE(::mkfifo(x.constData(), 0666), 0);
            if (kind == 4)
                QVERIFY((reader = ::open(x.constData(), O_RDONLY | O_NONBLOCK)) >= 0);
            break;
        case 5: {
            socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (size_t(x.size()) >= sizeof address.sun_path)
                QSKIP("the folder's path is too long for a socket");
            std::memcpy(address.sun_path, x.constData(), size_t(x.size()));
            QCOMPARE(::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            break;
        }
        case 6:
            if (::mknod(x.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("making a device needs root");
            break;
        }
        const auto cleanUp = qScopeGuard([&] {
            if (reader >= 0)
                ::close(reader);
            if (socketFd >= 0)
                ::close(socketFd);
        });
        OutputFile file;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(failureOf([&] { file.open("x"); }), description);
        QVERIFY(timer.elapsed() < 1000);
        QVERIFY(!file.isOpen());
        QCOMPARE(dir.files(), QStringList{"x"});
        QFile outsideFile(QString::fromLocal8Bit(target));
        QVERIFY(outsideFile.open(QIODevice::ReadOnly));
        QCOMPARE(outsideFile.readAll(), QByteArray("outside"));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"target"});
    }

    // The operating system's causes are told in German, those the C
    // library would give in English too.
    // Every descriptor up to a lowered limit in use: the next open fails,
    // and says why in German (the C library would say it in English). A
    // new file or a replacement: each needs descriptors of its own.
    void tooManyOpenFilesIsToldInGerman_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file") << true;
    }
    void tooManyOpenFilesIsToldInGerman()
    {
        QFETCH(bool, existing);
        WorkDir dir;
        if (existing)
            writeFile(dir.path() + "/a.bin", "old");
        OutputFile file;
        for (int spare = 0; spare < 4; ++spare) {
            rlimit saved{};
            QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
            rlimit lowered = saved;
            lowered.rlim_cur = 64;
            QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);
            std::vector<int> taken;
            for (int fd; (fd = ::dup(0)) >= 0;)
                taken.push_back(fd);
            for (int i = 0; i < spare && !taken.empty(); ++i) {
                ::close(taken.back());
                taken.pop_back();
            }
            const QString failure = failureOf([&] { file.open("a.bin"); });
            for (const int fd : taken)
                ::close(fd);
            QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
            if (failure.isEmpty()) {  // enough to spare by now
                file.closeQuietly();
                break;
            }
            QCOMPARE(failure, QString("Datei „a.bin“: Das Programm hat zu viele Dateien geöffnet"));
            QVERIFY(!file.isOpen());
            QCOMPARE(besides(dir, "a.bin"), QStringList());  // nothing half made is left
        }
        QCOMPARE(dir.read("a.bin"), existing ? QByteArray("old") : QByteArray());
    }

    void noErrorNumberIsToldInEnglish()
    {
        for (int error = 1; error < 134; ++error)
            QVERIFY2(describeOsError(error) != QString::fromLocal8Bit(std::strerror(error)),
                     qPrintable(describeOsError(error)));
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kWithoutProcChild))
        return runWithoutProc(argc, argv);
    QCoreApplication app(argc, argv);
    OutputFileTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_output_file.moc"
