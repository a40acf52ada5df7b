// The list's colours in light and dark palettes: every text readable
// against what lies behind it, dimmed rows still dimmed, a selected row's
// bar distinct from the selection, check boxes visible.
#include "platform/listview/cell_colours.h"
#include "support/palettes.h"

#include <QtTest>

using namespace CellColours;

class CellColoursTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contrastOfKnownColours()
    {
        QCOMPARE(qRound(contrast(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(qRound(contrast(QColor(190, 190, 190), Qt::white) * 100), 186);  // the old dimmed text
        QCOMPARE(contrast(Qt::red, Qt::red), 1.0);
        QVERIFY(contrast(readableOn(Qt::white, QColor(190, 190, 190)), Qt::white) >= kTextContrast);
        QCOMPARE(readableOn(Qt::white, Qt::black), QColor(Qt::black));  // readable already: unchanged
    }

    void everyTextIsReadable_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("dimmed");
        for (const auto &[name, palette] : {std::pair{"light", lightPalette()}, std::pair{"dark", darkPalette()}})
            for (bool selected : {false, true})
                for (bool dimmed : {false, true})
                    QTest::addRow("%s%s%s", name, selected ? ", selected" : "", dimmed ? ", dimmed" : "")
                        << palette << selected << dimmed;
    }
    void everyTextIsReadable()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, selected);
        QFETCH(bool, dimmed);
        const Text cell = cellText(palette, selected, dimmed);
        QVERIFY2(contrast(cell.color, cell.background) >= kTextContrast, qPrintable(cell.color.name()));
        if (dimmed && !selected)  // dimming stays: clearly lighter than the plain text
            QVERIFY(contrast(cell.color, cellText(palette, false, false).color) >= 1.5);

        for (Bar kind : {Bar::Running, Bar::Complete, Bar::StoppedShort}) {
            const BarColours bar = CellColours::bar(palette, kind, selected, dimmed);
            QVERIFY2(contrast(bar.textOnFill, bar.fill) >= kTextContrast, qPrintable(bar.fill.name()));
            QVERIFY2(contrast(bar.textOnGroove, bar.groove) >= kTextContrast, qPrintable(bar.groove.name()));
            QVERIFY(contrast(bar.frame, bar.groove) >= kShapeContrast);
            if (selected)  // the fill does not vanish in the selection
                QVERIFY2(contrast(bar.fill, selection(palette)) >= 1.5, qPrintable(bar.fill.name()));
        }
        QVERIFY(contrast(checkBoxFrame(palette, selected), cell.background) >= kShapeContrast);
    }

    // The running download's bar stands out from the others.
    void theRunningBarIsTheStrongest_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << lightPalette();
        QTest::newRow("dark") << darkPalette();
    }
    void theRunningBarIsTheStrongest()
    {
        QFETCH(QPalette, palette);
        const QColor base = palette.color(QPalette::Base);
        const double running = contrast(bar(palette, Bar::Running, false, true).fill, base);
        QVERIFY(running > 1.5 * contrast(bar(palette, Bar::Complete, false, true).fill, base));
        QVERIFY(running > contrast(bar(palette, Bar::StoppedShort, false, true).fill, base));
    }
};

QTEST_MAIN(CellColoursTest)
#include "tst_cell_colours.moc"
