// The order of text cells is the collator's over the whole texts, whether
// it goes through the collator's keys or takes a shortcut over a common
// beginning; number cells order by value.
#include "base/columns.h"
#include "list/row_order.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QtTest>

namespace {
// Comparison functions promise only the sign of their result, not its size, so both sides are
// reduced to -1, 0 or 1 before they are compared: 5 gives 1 - 0 = 1, -3 gives 0 - 1 = -1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// The collator the list is meant to order texts by, asked about whole texts.
int collatorOrder(const QString &a, const QString &b)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return sign(collator.compare(a, b));
}

// The pair is chosen so that the first halves agree and only the second differ: U+10400 is D801
// DC00, U+10428 is D801 DC28. A common beginning counted in UTF-16 units therefore ends inside the
// character.
const QString deseretUpper = QString::fromUcs4(U"\U00010400");  // two UTF-16 halves, lower case U+10428
const QString deseretLower = QString::fromUcs4(U"\U00010428");
}

class RowOrderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textsOrderAsTheCollatorOrdersThemWhole_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::newRow("case differs after a common beginning") << "http://h/files/A.bin" << "http://h/files/a.bin";
        QTest::newRow("case decides nothing, a later letter does") << "http://h/B2" << "http://h/b1";
        QTest::newRow("one text begins the other") << "http://h/files" << "http://h/files/x";
        QTest::newRow("identical") << "http://h/x" << "http://h/x";
        QTest::newRow("empty and not") << "" << "a";
        // Both share "download-1". Cut there, "9" would stand against "00" and come last; whole,
        // 19 is less than 100, so the order is the reverse.
        QTest::newRow("digits after a common digit") << "download-19" << "download-100";
        QTest::newRow("halves of one character shared, cases differ")
            << "http://h/" + deseretUpper << "http://h/" + deseretLower;
        // The cases differ first, but ignoring case the later "b" against "a" has to decide.
        QTest::newRow("halves of one character shared, then a letter")
            << "x" + deseretUpper + "b" << "x" + deseretLower + "a";
        QTest::newRow("a letter against a character of two halves") << "xz" << "x" + deseretUpper;
        QTest::newRow("accented letter against plain one") << QString::fromUtf8("h/é") << "h/f";
        QTest::newRow("sharp s against ss") << QString::fromUtf8("h/ß") << "h/ss";
        // The escape takes exactly four hex digits, so the final 2 is a character of its own.
        // U+212A folds to "k", which leaves 2 against 1 to decide.
        QTest::newRow("a sign that folds to a letter") << QString::fromUtf8("h/\u212A2") << "h/k1";
        QTest::newRow("final sigma against sigma") << QString::fromUtf8("h/ς") << QString::fromUtf8("h/Σ");
    }
    void textsOrderAsTheCollatorOrdersThemWhole()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        for (const int column : {int(ColURL), int(ColName), int(ColStatus)}) {
            QCOMPARE(sign(compareCells(a, b, column)), collatorOrder(a, b));
            // The swapped call catches a shortcut that is right in one direction only; a sort
            // needs both answers to agree.
            QCOMPARE(sign(compareCells(b, a, column)), collatorOrder(b, a));
        }
    }

    void numberColumnsOrderByValueAfterTextsThatAreNoNumber_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("by value, not by text") << "9" << "10" << -1;
        QTest::newRow("the same value written apart") << "1024" << "1024.0" << 0;
        QTest::newRow("a fraction") << "1.5" << "1" << 1;
        QTest::newRow("too long for the quick reading") << "1234567890123456789" << "999" << 1;
        QTest::newRow("unknown before zero") << "<unbekannt>" << "0" << -1;
        QTest::newRow("empty before zero") << "" << "0" << -1;
        // Neither side has a value, so the texts decide, and the empty one comes first.
        QTest::newRow("two that are no number, by text") << "<unbekannt>" << "" << 1;
        QTest::newRow("no number, case ignored") << "abc" << "ABC" << 0;
    }
    void numberColumnsOrderByValueAfterTextsThatAreNoNumber()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        for (const int column : {int(ColSize), int(ColProgress), int(ColPriority), int(ColCPS)}) {
            QCOMPARE(sign(compareCells(a, b, column)), order);
            // For equal cells the order is 0, and its negation still demands 0 from the swapped
            // call.
            QCOMPARE(sign(compareCells(b, a, column)), -order);
        }
    }

    // Texts that share beginnings of every length, from a small alphabet of
    // both cases, digits and characters of two halves.
    void randomTextsOrderAsTheCollatorOrdersThemWhole()
    {
        const QStringList alphabet{"a", "A", "b", "B", "0", "1", "9", "/", ".", "-", QString::fromUtf8("ä"),
                                   QString::fromUtf8("Ä"), QString::fromUtf8("ß"), QString::fromUtf8("ſ"),
                                   QString::fromUtf8("\u212A"), "k", deseretUpper, deseretLower};
        // The fixed seed gives the same texts in each run, so a failing pair comes up again.
        QRandomGenerator random(20261218);
        // Appends 0 to 5 pieces of the alphabet to the given start, since bounded(6) leaves out 6.
        const auto text = [&](const QString &start) {
            QString t = start;
            for (int n = int(random.bounded(6)); n > 0; --n)
                t += alphabet[random.bounded(int(alphabet.size()))];
            return t;
        };
        for (int i = 0; i < 5000; ++i) {
            const QString common = text(QStringLiteral("http://h/"));
            const QString a = text(common), b = text(common);
            QVERIFY2(sign(compareCells(a, b, ColURL)) == collatorOrder(a, b),
                     qPrintable(QStringLiteral("%1 against %2").arg(a, b)));
        }
    }
};

QTEST_GUILESS_MAIN(RowOrderTest)
#include "tst_row_order.moc"
