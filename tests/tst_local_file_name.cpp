/*
 * Checks how a URL becomes a local file name: the text after the last slash, with the directory
 * before it and an underscore put in front when that text has fewer than 12 characters. Each _data
 * method fills the table whose rows Qt Test feeds one by one to the method of the same name. The
 * limit tests show that the position of the last slash is bounded, not the length of the text.
 */
#include "list/local_file_name.h"
#include "support/failure_of.h"

#include <QtTest>

class LocalFileNameTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void derivesName_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no slash: the whole text") << "readme.txt" << "readme.txt";
        QTest::newRow("short name gets its directory") << "host/files/setup.exe" << "files_setup.exe";
        QTest::newRow("long name kept") << "host/files/installer-2.zip" << "installer-2.zip";
        QTest::newRow("11 characters: prefixed") << "host/d/abcdefg.zip" << "d_abcdefg.zip";
        QTest::newRow("12 characters: kept") << "host/d/abcdefgh.zip" << "abcdefgh.zip";
        QTest::newRow("only the nearest directory") << "host/a/b/c.txt" << "b_c.txt";
        QTest::newRow("ends with slash") << "host/dir/" << "dir_";
        // A directory counts only between two slashes, so "a" is dropped although "b" is short.
        QTest::newRow("no earlier slash") << "a/b" << "b";
        QTest::newRow("slash first") << "/a" << "a";
        QTest::newRow("query kept") << "host/get.php?id=5" << "get.php?id=5";
        QTest::newRow("escapes not decoded") << "http://h/x/a%2Fb" << "x_a%2Fb";
        QTest::newRow("short host after scheme") << "http://example.com" << "_example.com";
        QTest::newRow("long host after scheme") << "http://www.example.org" << "www.example.org";
        QTest::newRow("host with final slash") << "http://www.example.org/" << "www.example.org_";
        QTest::newRow("adjacent slashes") << "host//a" << "_a";
        QTest::newRow("backslash is an ordinary character") << "h/host/..\\x" << "host_..\\x";
    }
    void derivesName()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(LocalFileName(url), name);
        // A slash would make the name a path, which OutputFile refuses to open.
        QVERIFY(!LocalFileName(url).contains(QLatin1Char('/')));
    }

    void lastSlashPositionLimit_data()
    {
        QTest::addColumn<int>("slashPosition");
        QTest::addColumn<bool>("overflows");
        QTest::newRow("one before the limit") << 32766 << false;
        QTest::newRow("at the limit") << 32767 << true;
        QTest::newRow("past the limit") << 40000 << true;
    }
    void lastSlashPositionLimit()
    {
        QFETCH(int, slashPosition);
        QFETCH(bool, overflows);
        // Positions count from 1: for 32766, 32765 letters come before the slash.
        const QString url = QString(slashPosition - 1, QLatin1Char('a')) + QStringLiteral("/file.bin");
        if (overflows) {
            QCOMPARE(failureOf([&] { LocalFileName(url); }),
                     QStringLiteral("Überlauf: Die Adresse ist zu lang, um daraus einen Dateinamen zu bilden "
                                    "(ihr letzter „/“ steht an Position %1, möglich sind höchstens 32766)")
                         .arg(slashPosition));
        } else {
            // Eight characters are short, but without an earlier slash there is no directory to
            // prefix.
            QCOMPARE(LocalFileName(url), QStringLiteral("file.bin"));
        }
    }

    void longTextWithoutSlashIsItself()
    {
        const QString url(70000, QLatin1Char('x'));
        QCOMPARE(LocalFileName(url), url);
    }
};

QTEST_APPLESS_MAIN(LocalFileNameTest)
#include "tst_local_file_name.moc"
