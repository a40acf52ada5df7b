#include "base/failure.h"
#include "support/patterns.h"
#include "support/work_dir.h"
#include "transfer/output_file.h"

#include <QtTest>

namespace {
QString failureOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Failure &failure) {
        return failure.description();
    }
    return {};
}
}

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
};

QTEST_GUILESS_MAIN(OutputFileTest)
#include "tst_output_file.moc"
