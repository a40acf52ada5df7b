#include "base/os_errors.h"
#include "support/failure_of.h"
#include "support/patterns.h"
#include "support/work_dir.h"
#include "transfer/output_file.h"

#include <QtTest>
#include <cstring>
#include <sys/resource.h>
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

    void diskFullSurfacesAtWriteOrClose()
    {
        WorkDir dir;
        QVERIFY(QFile::link("/dev/full", dir.path() + "/full"));
        OutputFile file;
        file.open("full");
        const QString description = failureOf([&] {
            for (int i = 0; i < 4 * OutputFile::kMaxQueuedBlocks; ++i)
                file.write(patternBytes(OutputFile::kBlockSize));
            file.close();
        });
        QCOMPARE(description, QString("Datei „full“: Kein Speicherplatz mehr auf dem Datenträger"));
        file.closeQuietly();
        QVERIFY(!file.isOpen());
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
