#include "base/os_errors.h"
#include "support/failure_of.h"
#include "support/patterns.h"
#include "support/work_dir.h"
#include "transfer/output_file.h"

#include <QtTest>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

class OutputFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesEveryByteInOrder()
    {
        WorkDir dir;
        const QByteArray bytes = patternBytes(3 * OutputFile::kBlockSize + 123);
        OutputFile file;
        file.open("out.bin");
        for (qsizetype at = 0; at < bytes.size(); at += 1024)
            file.write(bytes.mid(at, 1024));
        file.write(QByteArray());
        file.close();
        QVERIFY(!file.isOpen());
        QCOMPARE(dir.read("out.bin"), bytes);
    }

    void replacesAnOlderLongerFile()
    {
        WorkDir dir;
        {
            OutputFile file;
            file.open("out.bin");
            file.write(patternBytes(5000));
        }  // closing with the slot hands everything over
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
        const auto onDisk = [&] { return QFileInfo(dir.path() + "/out.bin").size(); };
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
        const rlimit lowered{rlim_t(OutputFile::kBlockSize), saved.rlim_max};
        const auto previous = std::signal(SIGXFSZ, SIG_DFL);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &lowered), 0);
        OutputFile file;
        file.open("big.bin");
        const QString description = failureOf([&] {
            for (int i = 0; i < 4 * OutputFile::kMaxQueuedBlocks; ++i)
                file.write(patternBytes(OutputFile::kBlockSize));
            file.close();
        });
        file.closeQuietly();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(description, QString("Datei „big.bin“: Die Datei ist zu groß"));
        QVERIFY(!file.isOpen());
        QCOMPARE(dir.read("big.bin"), patternBytes(OutputFile::kBlockSize));  // a new file keeps what came
    }

    // A file that had the name gives way only at the verified end, and
    // keeps what it held when the body does not arrive whole.
    void anEarlierFileGivesWayOnlyAtTheEnd_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole body") << "out.bin" << true;
        QTest::newRow("broken body") << "out.bin" << false;
        // Too long a name for the hidden one beside it.
        QTest::newRow("long name, whole body") << QString(250, QLatin1Char('n')) << true;
        QTest::newRow("long name, broken body") << QString(250, QLatin1Char('n')) << false;
    }
    void anEarlierFileGivesWayOnlyAtTheEnd()
    {
        QFETCH(QString, name);
        QFETCH(bool, whole);
        WorkDir dir;
        const QString path = dir.path() + "/" + name;
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("the earlier file, longer than the new one");
        }
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        const QByteArray body = patternBytes(2 * OutputFile::kBlockSize + 7);
        OutputFile file;
        file.open(name);
        file.write(body);
        QTRY_VERIFY(dir.files().size() == 2);  // the body goes beside the earlier file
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
        {
            QFile file(QString::fromLocal8Bit(target));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("outside");
        }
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
    void systemCausesAreGerman_data()
    {
        QTest::addColumn<int>("situation");
        QTest::addColumn<QString>("description");
        QTest::newRow("working folder removed") << 0 << "Datei „a.bin“: Die Datei oder der Ordner ist nicht vorhanden";
        QTest::newRow("too many open files") << 1 << "Datei „a.bin“: Das Programm hat zu viele Dateien geöffnet";
    }
    void systemCausesAreGerman()
    {
        QFETCH(int, situation);
        QFETCH(QString, description);
        WorkDir dir;
        OutputFile file;
        QString failure;
        if (situation == 0) {
            QVERIFY(QDir(dir.path()).removeRecursively());
            failure = failureOf([&] { file.open("a.bin"); });
        } else {
            // Every descriptor up to a lowered limit in use: the next open fails.
            rlimit saved{};
            QCOMPARE(getrlimit(RLIMIT_NOFILE, &saved), 0);
            rlimit lowered = saved;
            lowered.rlim_cur = 64;
            QCOMPARE(setrlimit(RLIMIT_NOFILE, &lowered), 0);
            std::vector<int> taken;
            for (int fd; (fd = ::dup(0)) >= 0;)
                taken.push_back(fd);
            failure = failureOf([&] { file.open("a.bin"); });
            for (const int fd : taken)
                ::close(fd);
            QCOMPARE(setrlimit(RLIMIT_NOFILE, &saved), 0);
        }
        QCOMPARE(failure, description);
        QVERIFY(!file.isOpen());
    }

    void noErrorNumberIsToldInEnglish()
    {
        for (int error = 1; error < 134; ++error)
            QVERIFY2(describeOsError(error) != QString::fromLocal8Bit(std::strerror(error)),
                     qPrintable(describeOsError(error)));
    }
};

QTEST_GUILESS_MAIN(OutputFileTest)
#include "tst_output_file.moc"
