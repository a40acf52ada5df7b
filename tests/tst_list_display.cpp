// What the list shows beyond its texts: the progress bar in the Progress
// cell, tool tips for cut texts, the current row kept in sight, the framed
// in-place editor that keeps whatever is typed or pasted, and a step down
// that draws only what changed.
#include "base/german_format.h"
#include "platform/listview/cell_colours.h"
#include "platform/listview/cell_delegate.h"
#include "support/palettes.h"
#include "support/window_fixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QCursor>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>
#include <limits>

namespace {
enum class Bar { None, Running, Grey };

// How much of the bar in a Progress cell is filled, read from its pixels
// along a line above the number: the share of the cell's inner width in
// the bar's colour, the highlight's blue or a grey clearly darker than the
// empty part of the bar.
double filledShare(const QImage &cell, Bar bar)
{
    const int y = 4;
    const int left = 3, right = cell.width() - 4;
    int filled = 0;
    for (int x = left; x <= right; ++x) {
        const QColor c = cell.pixelColor(x, y);
        const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
        const bool blue = c.blue() > c.red() + 60;
        const bool grey = spread < 16 && c.value() > 100 && c.value() < 200;
        if (bar == Bar::Running ? blue : grey)
            ++filled;
    }
    return double(filled) / double(right - left + 1);
}

QImage cellImage(ListView *list, int row, int column)
{
    const QRect rect = list->visualRect(list->model()->index(row, column));
    return list->viewport()->grab(rect).toImage();
}

// Shows the tool tip that the user would get by resting the mouse on the
// cell; the empty text when none shows.
QString toolTipOver(ListView *list, int row, int column)
{
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000))
        return QStringLiteral("(an earlier tool tip stayed)");
    const QPoint at = list->visualRect(list->model()->index(row, column)).center();
    QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &event);
    QTest::qWait(20);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The tool tip's text as the user reads it: markup rendered, line breaks
// that only fit the tip on the screen taken out.
QString readToolTip(const QString &tip, const QString &original)
{
    QString plain = tip;
    if (Qt::mightBeRichText(tip)) {
        QTextDocument document;
        document.setHtml(tip);
        plain = document.toPlainText();
    }
    if (!original.contains(QLatin1Char('\n')))
        plain.remove(QLatin1Char('\n'));
    return plain;
}

bool fullyVisible(ListView *list, const QModelIndex &index)
{
    const QRect row = list->visualRect(index);
    return row.isValid() && list->viewport()->rect().contains(QRect(0, row.top(), 1, row.height()));
}

// Collects what a widget is asked to draw.
struct PaintRecorder : QObject {
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    QRegion region;
};

// The most frequent colour of an image: what lies behind its text.
QColor backgroundOf(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > best)
            best = it.value(), most = it.key();
    return QColor(most);
}

// How much of an image's ink stands clear of its background: the number
// of pixels with at least `least` contrast, and the highest contrast met.
struct Ink {
    int pixels = 0;
    double strongest = 1;
};
Ink inkOf(const QImage &image, const QColor &background, double least)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double c = CellColours::contrast(image.pixelColor(x, y), background);
            ink.strongest = std::max(ink.strongest, c);
            if (c >= least)
                ++ink.pixels;
        }
    return ink;
}

// The application's palette for the lifetime of the object.
struct PaletteInUse {
    QPalette before = QApplication::palette();
    explicit PaletteInUse(const QPalette &palette) { QApplication::setPalette(palette); }
    ~PaletteInUse() { QApplication::setPalette(before); }
};

struct Shown : WindowFixture {
    Shown()
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("the window was not shown");
    }
};

// Rows 1 and 2, a.bin and b.bin, for comparing one cell with another.
void addTwoDownloads(WindowFixture &f)
{
    f.handlers().AddDownload("http://host/a.bin");
    f.handlers().AddDownload("http://host/b.bin");
}

// The row numbered `number` as a download leaves it: its size, how far it
// came and whether it is ticked.
RowId setProgress(WindowFixture &f, int number, const QString &size, const QString &progress, bool running)
{
    const RowId row = f.row(number);
    f.list->SetSubItem(row, ColSize, size);
    f.list->SetSubItem(row, ColProgress, progress);
    f.list->SetChecked(row, running);
    return row;
}
}

Q_DECLARE_METATYPE(Bar)

class ListDisplayTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progressBar_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<bool>("running");
        QTest::addColumn<Bar>("bar");
        QTest::addColumn<double>("share");
        QTest::newRow("half of a known size, running") << "1000" << "500" << true << Bar::Running << 0.5;
        QTest::newRow("nothing received yet") << "1000" << "0" << true << Bar::Running << 0.0;
        QTest::newRow("complete") << "1000" << "1000" << false << Bar::Running << 1.0;
        QTest::newRow("more than the size is full") << "1000" << "5000" << false << Bar::Running << 1.0;
        QTest::newRow("ended short of the size: grey") << "1000" << "300" << false << Bar::Grey << 0.3;
        QTest::newRow("unknown size: no bar") << "<unbekannt>" << "500" << true << Bar::None << 0.0;
        QTest::newRow("size no number: no bar") << "-5" << "500" << false << Bar::None << 0.0;
    }
    void progressBar()
    {
        QFETCH(QString, size);
        QFETCH(QString, progress);
        QFETCH(bool, running);
        QFETCH(Bar, bar);
        QFETCH(double, share);
        Shown f;
        f.handlers().AddDownload("http://host/files/setup.exe");
        const RowId row = setProgress(f, 1, size, progress, running);
        f.list->SetGhosted(row, true);

        const QImage cell = cellImage(f.list, 0, ColProgress);
        const double blue = filledShare(cell, Bar::Running);
        const double grey = filledShare(cell, Bar::Grey);
        const QString measured = QStringLiteral("highlight %1, grey %2").arg(blue).arg(grey);
        switch (bar) {
        case Bar::None:
            QVERIFY2(blue < 0.05 && grey < 0.05, qPrintable(measured));
            break;
        case Bar::Running:
            QVERIFY2(std::abs(blue - share) < 0.08 && grey < 0.05, qPrintable(measured));
            break;
        case Bar::Grey:
            QVERIFY2(std::abs(grey - share) < 0.08 && blue < 0.05, qPrintable(measured));
            break;
        }

        // Only painting: the program and a screen reader read the number.
        const QModelIndex index = f.list->model()->index(0, ColProgress);
        QCOMPARE(index.data().toString(), progress);
        QCOMPARE(f.list->SubItem(row, ColProgress), progress);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(f.list);
        QVERIFY(list && list->tableInterface());
        QAccessibleInterface *accessibleCell = list->tableInterface()->cellAt(0, ColProgress);
        QVERIFY(accessibleCell);
        QCOMPARE(accessibleCell->text(QAccessible::Name), progress);
    }

    // The bar shows more than the number: a change of the row's size or of
    // its check box alone has the number's cell drawn anew.
    void barIsRedrawnWhenItsRowChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("the size becomes known") << "size";
        QTest::newRow("the download ends: the bar turns grey") << "untick";
    }
    void barIsRedrawnWhenItsRowChanges()
    {
        QFETCH(QString, change);
        Shown f;
        f.handlers().AddDownload("http://host/files/setup.exe");
        const RowId row = f.row(1);
        f.list->SetSubItem(row, ColProgress, "300");
        f.list->SetChecked(row, true);
        if (change == "untick")
            f.list->SetSubItem(row, ColSize, "1000");
        QTest::qWait(50);  // everything drawn

        PaintRecorder painted(f.list->viewport());
        if (change == "size")
            f.list->SetSubItem(row, ColSize, "1000");
        else
            f.list->SetChecked(row, false);
        const QRect cell = f.list->visualRect(f.list->model()->index(0, ColProgress));
        QTRY_VERIFY(painted.region.contains(cell));
    }

    void progressShare_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<double>("share");  // -1: no bar
        QTest::newRow("a quarter") << "4000" << "1000" << 0.25;
        QTest::newRow("capped at full") << "10" << "11" << 1.0;
        QTest::newRow("unknown size") << "<unbekannt>" << "10" << -1.0;
        QTest::newRow("size zero") << "0" << "10" << -1.0;
        QTest::newRow("negative size") << "-100" << "10" << -1.0;
        QTest::newRow("progress no number") << "100" << "x" << -1.0;
        QTest::newRow("beyond 32 bits") << "4294967296" << "2147483648" << 0.5;
    }
    void progressShare()
    {
        QFETCH(QString, size);
        QFETCH(QString, progress);
        QFETCH(double, share);
        const std::optional<double> got = CellDelegate::progressShare(size, progress);
        if (share < 0)
            QVERIFY(!got);
        else
            QCOMPARE(got.value_or(-1), share);
    }

    // The CPS cell holds bytes per second, for the program; the user sees
    // and hears a rate.
    void rateIsShownInWords()
    {
        Shown f;
        addTwoDownloads(f);
        f.list->SetSubItem(f.row(1), ColCPS, "12345678");
        f.list->SetSubItem(f.row(2), ColCPS, "12,3 MB/s");  // no number: shown as it is
        QCoreApplication::processEvents();

        QCOMPARE(f.list->SubItem(f.row(1), ColCPS), QString("12345678"));
        QCOMPARE(f.list->model()->index(0, ColCPS).data().toString(), QString("12345678"));
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(f.list);
        QVERIFY(list && list->tableInterface());
        QAccessibleInterface *cell = list->tableInterface()->cellAt(0, ColCPS);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QString("12,3 MB/s"));
        QCOMPARE(cellImage(f.list, 0, ColCPS), cellImage(f.list, 1, ColCPS));
    }

    // The CPS column is narrow: a rate is painted in the longest of its
    // forms that fits the cell, never cut ("2,0 M…"), and the tool tip
    // holds the long form; a wide column shows the long form itself.
    void rateFitsItsColumn_data()
    {
        QTest::addColumn<qint64>("rate");
        for (const qint64 rate : {qint64(0), qint64(999), qint64(1000), qint64(9949), qint64(9950), qint64(99949),
                                  qint64(99950), qint64(888888), qint64(999499), qint64(999500), qint64(2000000),
                                  qint64(9949999), qint64(45300000), qint64(99949999), qint64(888888888),
                                  qint64(999499999), qint64(999500000), qint64(12345678901), qint64(888888888888),
                                  qint64(999499999999)})
            QTest::newRow(qPrintable(GermanFormat::rate(rate))) << rate;
    }
    void rateFitsItsColumn()
    {
        QFETCH(qint64, rate);
        Shown f;
        f.window->resize(1200, f.window->height());  // every column in sight
        f.handlers().AddDownload("http://host/a.bin");
        f.list->SetSubItem(f.row(1), ColCPS, QString::number(rate));
        QCoreApplication::processEvents();
        QCOMPARE(f.list->columnWidth(ColCPS), 53);
        const QString whole = GermanFormat::rate(rate);

        for (const int width : {53, 200}) {
            f.list->setColumnWidth(ColCPS, width);
            const QModelIndex index = f.list->model()->index(0, ColCPS);
            QStyleOptionViewItem option;
            option.initFrom(f.list);
            option.widget = f.list;
            option.rect = f.list->visualRect(index);
            QVERIFY(f.list->viewport()->rect().contains(option.rect));
            auto *delegate = qobject_cast<CellDelegate *>(f.list->itemDelegate());
            QVERIFY(delegate);
            const QString shown = delegate->shownText(option, index);
            QVERIFY2(GermanFormat::rateForms(rate).contains(shown), qPrintable(shown));
            // Where the style draws the text, and the room it leaves.
            QStyleOptionViewItem cell(option);
            cell.text = shown;
            cell.features |= QStyleOptionViewItem::HasDisplay;
            QStyle *style = f.list->style();
            const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, f.list).width()
                - 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, f.list) + 1);
            QVERIFY2(option.fontMetrics.horizontalAdvance(shown) <= room,
                     qPrintable(QStringLiteral("„%1“ is %2 px wide, the cell has room for %3")
                                    .arg(shown).arg(option.fontMetrics.horizontalAdvance(shown)).arg(room)));
            if (width == 200)
                QCOMPARE(shown, whole);
            const QString tip = toolTipOver(f.list, 0, ColCPS);
            QCOMPARE(readToolTip(tip, whole), shown == whole ? QString() : whole);
        }
    }

    void progressToolTipTellsHowFar_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QString>("cps");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("tip");  // empty: none (the number fits)
        QTest::addColumn<qint64>("continuedFrom");
        QTest::newRow("running") << "4000000000" << "1200000000" << "85300000" << true
                                 << "1,2 GB von 4,0 GB (30 %) · 85,3 MB/s · noch etwa 33 s" << qint64(0);
        QTest::newRow("unknown size") << "<unbekannt>" << "1200000000" << "85300000" << true << "1,2 GB · 85,3 MB/s"
                                      << qint64(0);
        QTest::newRow("finished") << "4000000000" << "4000000000" << "85300000" << false
                                  << "4,0 GB von 4,0 GB (100 %) · 85,3 MB/s" << qint64(0);
        QTest::newRow("before the body") << "<unbekannt>" << "0" << "" << true << "0 Byte" << qint64(0);
        QTest::newRow("a new row") << "<unbekannt>" << "0" << "" << false << "" << qint64(0);
        QTest::newRow("continued") << "4000000000" << "1200000000" << "85300000" << true
                                   << "1,2 GB von 4,0 GB (30 %) · 85,3 MB/s · noch etwa 33 s\n"
                                      "Fortgesetzt: 1,0 GB waren schon da"
                                   << qint64(1000000000);
    }
    void progressToolTipTellsHowFar()
    {
        QFETCH(QString, size);
        QFETCH(QString, progress);
        QFETCH(QString, cps);
        QFETCH(bool, running);
        QFETCH(QString, tip);
        QFETCH(qint64, continuedFrom);
        Shown f;
        f.handlers().AddDownload("http://host/a.bin");
        const RowId row = setProgress(f, 1, size, progress, running);
        f.list->SetSubItem(row, ColCPS, cps);
        f.list->SetContinuedFrom(row, continuedFrom);
        QCoreApplication::processEvents();
        const QString shownTip = toolTipOver(f.list, 0, ColProgress);
        QCOMPARE(readToolTip(shownTip, tip), tip);
    }

    // A tool tip that shows goes on with its cell: it tells what the cell
    // (for Fortschritt, its row) holds now, not what it held when it opened.
    void openToolTipGoesOnWithItsCell_data()
    {
        QTest::addColumn<int>("column");         // the cell of row 1 whose tool tip shows
        QTest::addColumn<int>("changedRow");
        QTest::addColumn<int>("changedColumn");
        QTest::addColumn<QString>("text");       // written there while the tip shows
        QTest::addColumn<QString>("tip");        // what the tip then tells; empty: it is gone
        const QString before = "1,2 GB von 4,0 GB (30 %) · 85,3 MB/s · noch etwa 33 s";
        const QString longStatus = "Fehler bei Empfang: Datei „a.bin“: Kein Speicherplatz mehr auf dem Datenträger";
        QTest::newRow("the bytes received") << int(ColProgress) << 1 << int(ColProgress) << "2000000000"
                                            << "2,0 GB von 4,0 GB (50 %) · 85,3 MB/s · noch etwa 24 s";
        QTest::newRow("the rate") << int(ColProgress) << 1 << int(ColCPS) << "40000000"
                                  << "1,2 GB von 4,0 GB (30 %) · 40,0 MB/s · noch etwa 1 min 10 s";
        QTest::newRow("another row's bytes") << int(ColProgress) << 2 << int(ColProgress) << "2000000000" << before;
        QTest::newRow("a cut status") << int(ColStatus) << 1 << int(ColStatus) << longStatus + " (2)"
                                      << longStatus + " (2)";
        QTest::newRow("a status that fits now") << int(ColStatus) << 1 << int(ColStatus) << "Fertig" << "";
    }
    void openToolTipGoesOnWithItsCell()
    {
        QFETCH(int, column);
        QFETCH(int, changedRow);
        QFETCH(int, changedColumn);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        Shown f;
        addTwoDownloads(f);
        for (int number : {1, 2}) {
            const RowId row = setProgress(f, number, "4000000000", "1200000000", true);
            f.list->SetSubItem(row, ColCPS, "85300000");
            f.list->SetSubItem(row, ColStatus,
                               "Fehler bei Empfang: Datei „a.bin“: Kein Speicherplatz mehr auf dem Datenträger");
        }
        QCoreApplication::processEvents();
        const QString opened = toolTipOver(f.list, 0, column);
        QVERIFY(!opened.isEmpty());

        f.list->SetSubItem(f.row(changedRow), changedColumn, text);
        if (tip.isEmpty()) {
            QTRY_VERIFY(!QToolTip::isVisible());
            return;
        }
        QTRY_COMPARE(readToolTip(QToolTip::text(), tip), tip);
        QTest::qWait(100);  // and it stays so
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(readToolTip(QToolTip::text(), tip), tip);
    }

    // Cells that change while no tool tip shows open none.
    void noToolTipOpensByItself()
    {
        Shown f;
        addTwoDownloads(f);
        setProgress(f, 1, "4000000000", "1200000000", true);
        QCoreApplication::processEvents();
        QVERIFY(!toolTipOver(f.list, 0, ColProgress).isEmpty());
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        f.list->SetSubItem(f.row(1), ColProgress, "2000000000");
        QTest::qWait(100);
        QVERIFY(!QToolTip::isVisible());
    }

    void toolTipShowsACutText_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tip");
        const QString longUrl = "http://host/" + QString(300, 'a') + "/file.bin";
        QTest::newRow("long status") << int(ColStatus)
                                     << "Fehler bei Empfang: Datei „x.bin“: Kein Speicherplatz mehr auf dem Datenträger"
                                     << true;
        QTest::newRow("status that fits") << int(ColStatus) << "Fertig" << false;
        QTest::newRow("long URL beside the check box") << int(ColURL) << longUrl << true;
        QTest::newRow("URL that fits") << int(ColURL) << "http://h/a" << false;
        QTest::newRow("several lines") << int(ColURL) << "http://a/x\nhttp://b/y" << true;
        QTest::newRow("markup is shown as typed") << int(ColName) << "<b>fett</b> und noch viel mehr Text dahinter" << true;
        QTest::newRow("unknown size fits") << int(ColSize) << "<unbekannt>" << false;
        QTest::newRow("long status with blanks") << int(ColStatus) << QString("Wort ").repeated(60).trimmed() << true;
        QTest::newRow("long name of pairs of surrogates") << int(ColName) << QString("a") + QString::fromUtf8("😀").repeated(150)
                                                         << true;
    }
    void toolTipShowsACutText()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, tip);
        Shown f;
        f.handlers().AddDownload("http://h/a");
        const RowId row = f.row(1);
        if (column == ColURL)
            f.list->SetText(row, text);
        else
            f.list->SetSubItem(row, column, text);
        QCoreApplication::processEvents();

        const QString shownTip = toolTipOver(f.list, 0, column);
        if (!tip) {
            QVERIFY2(shownTip.isEmpty(), qPrintable(shownTip));
            return;
        }
        QVERIFY(!shownTip.isEmpty());
        QCOMPARE(readToolTip(shownTip, text), text);
        for (const QString &line : readToolTip(shownTip, QStringLiteral("\n")).split('\n'))
            QVERIFY2(line.size() <= CellDelegate::kToolTipLineLength, qPrintable(line));
    }

    // A tool tip fits on the screen whatever the text: a very long one is
    // shortened in its middle and says how long it is; markup shows as typed.
    void toolTipsFitOnTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("a 40,000-character URL") << "http://host/" + QString(39988, 'u') << true;
        QTest::newRow("a URL that looks like markup")
            << "http://host/<b>fett</b>/<a href='x'>link</a>/&amp;/" + QString(300, 'm') << false;
        QTest::newRow("blanks kept") << "Fehler:  zwei  Blanks   und\tein Tab " + QString(200, 'w') << false;
        QTest::newRow("long markup") << "<i>" + QString("<b>x</b>&lt;").repeated(4000) << true;
        QTest::newRow("a thousand short lines") << QStringLiteral("http://host/line\n").repeated(1000).trimmed() << true;
    }
    void toolTipsFitOnTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(bool, shortened);
        Shown f;
        f.handlers().AddDownload("http://h/a");
        f.list->SetText(f.row(1), text);
        QCoreApplication::processEvents();

        const QString tip = toolTipOver(f.list, 0, ColURL);
        QVERIFY(!tip.isEmpty());
        QWidget *label = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->inherits("QTipLabel") && widget->isVisible())
                label = widget;
        QVERIFY(label);
        const QRect screen = label->screen()->availableGeometry();
        // The offscreen platform gives every window a frame that the tool
        // tip leaves out when it places itself; desktops draw none for it.
        const int frame = label->geometry().top() - label->frameGeometry().top();
        QVERIFY2(screen.adjusted(-frame, -frame, frame, frame).contains(label->geometry()), qPrintable(QStringLiteral("%1x%2+%3+%4 on %5x%6+%7+%8")
                                                                    .arg(label->width()).arg(label->height())
                                                                    .arg(label->x()).arg(label->y())
                                                                    .arg(screen.width()).arg(screen.height()).arg(screen.x()).arg(screen.y())));

        const QString read = readToolTip(tip, shortened ? QStringLiteral("\n") : text);
        if (!shortened) {
            QCOMPARE(read, text);
            return;
        }
        QVERIFY(read.size() < 3000);
        const QStringList lines = read.split('\n');
        QVERIFY(lines.size() <= CellDelegate::kToolTipMostLines);
        QVERIFY2(read.contains(QStringLiteral("der ganze Text hat %1 Zeichen").arg(QLocale(QLocale::German).toString(text.size()))),
                 qPrintable(read));
        // Its beginning and its end, as typed.
        QVERIFY(text.startsWith(lines.first()));
        QVERIFY(text.endsWith(lines.last()));
    }

    void currentRowStaysInSight_data()
    {
        QTest::addColumn<QString>("action");
        // Opening the editor and making a new row current show the first
        // column; rows that only move keep the view's sideways position.
        QTest::addColumn<bool>("keepsSideways");
        QTest::newRow("Neu and Enter: the new row moves to its sorted place") << "edit" << false;
        QTest::newRow("another sort column") << "sort" << true;
        QTest::newRow("rows above it removed") << "remove" << true;
        QTest::newRow("a dropped row") << "drop" << false;
    }
    void currentRowStaysInSight()
    {
        QFETCH(QString, action);
        QFETCH(bool, keepsSideways);
        Shown f;
        for (int i = 0; i < 200; ++i)
            f.handlers().AddDownload(QStringLiteral("http://h/%1").arg(i, 3, 10, QLatin1Char('0')));
        // Each row's Name is its number counted down, for sorting by it.
        for (int i = 0; i < 200; ++i)
            f.list->SetSubItem(f.row(i + 1), ColName, QStringLiteral("%1").arg(199 - i, 3, 10, QLatin1Char('0')));
        f.list->SetSelectedItem(f.row(3));
        f.list->scrollToTop();
        QCoreApplication::processEvents();
        QScrollBar *sideways = f.list->horizontalScrollBar();
        sideways->setValue(sideways->maximum() / 2);
        const int side = sideways->value();
        QVERIFY(side > 0);

        if (action == "edit") {
            QTest::mouseClick(f.window->Add(), Qt::LeftButton);
            QLineEdit *editor = f.list->findChild<QLineEdit *>();
            QVERIFY(editor);
            editor->setText("http://h/999");
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_COMPARE(f.cell(f.list->Count(), ColURL), QString("http://h/999"));
        } else if (action == "sort") {
            f.handlers().columnClick(ColName + 1);
        } else if (action == "remove") {
            f.list->SetSelectedItem(f.row(100));
            f.list->scrollTo(f.list->currentIndex());
            QCoreApplication::processEvents();
            sideways->setValue(side);
            for (int i = 1; i <= 50; ++i)
                f.list->SetSelected(f.row(i), true);
            f.handlers().delClicked();
        } else if (action == "drop") {
            f.handlers().dropped(DropData::fromText("http://h/500"));
        }
        const QModelIndex current = f.list->currentIndex();
        QVERIFY(current.isValid());
        QTRY_VERIFY(fullyVisible(f.list, current));
        if (keepsSideways)
            QCOMPARE(sideways->value(), side);
    }

    // A user who scrolled away from the current row to look at others keeps
    // looking there when the current row moves.
    void aCurrentRowScrolledAwayFromIsNotFollowed_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("another sort column") << "sort";
        QTest::newRow("rows above it removed") << "remove";
        QTest::newRow("its own sort cell changes") << "cell";
    }
    void aCurrentRowScrolledAwayFromIsNotFollowed()
    {
        QFETCH(QString, action);
        Shown f;
        for (int i = 0; i < 200; ++i)
            f.handlers().AddDownload(QStringLiteral("http://h/%1").arg(i, 3, 10, QLatin1Char('0')));
        for (int i = 0; i < 200; ++i)
            f.list->SetSubItem(f.row(i + 1), ColName, QStringLiteral("%1").arg(199 - i, 3, 10, QLatin1Char('0')));
        f.list->SetSelectedItem(f.row(100));
        QCoreApplication::processEvents();
        QScrollBar *scrollBar = f.list->verticalScrollBar();
        f.list->scrollTo(f.list->currentIndex(), QAbstractItemView::PositionAtCenter);
        QVERIFY(fullyVisible(f.list, f.list->currentIndex()));
        scrollBar->setValue(scrollBar->maximum() / 4);  // away from the current row
        QCoreApplication::processEvents();
        QVERIFY(!fullyVisible(f.list, f.list->currentIndex()));
        const int scrolled = scrollBar->value();

        if (action == "sort") {
            f.handlers().columnClick(ColName + 1);
        } else if (action == "remove") {
            for (int i = 1; i <= 20; ++i)
                f.list->SetSelected(f.row(i), true);
            f.handlers().delClicked();
        } else {
            f.handlers().columnClick(ColName + 1);
            QTest::qWait(20);
            scrollBar->setValue(scrolled);
            QTest::qWait(20);
            f.list->SetSubItem(f.list->SelectedItem().value(), ColName, "000a");  // now sorts near the top
        }
        QTest::qWait(20);
        QCOMPARE(scrollBar->value(), scrolled);
    }

    // Rows that come and go elsewhere do not pull the view back to the
    // current row when it has not moved.
    void viewStaysWhereTheUserScrolledIt()
    {
        Shown f;
        for (int i = 0; i < 200; ++i)
            f.handlers().AddDownload(QStringLiteral("http://h/%1").arg(i, 3, 10, QLatin1Char('0')));
        f.list->SetSelectedItem(f.row(1));
        QCoreApplication::processEvents();
        QScrollBar *scrollBar = f.list->verticalScrollBar();
        scrollBar->setValue(scrollBar->maximum());
        const int scrolled = scrollBar->value();
        QVERIFY(scrolled > 0);
        f.list->Add("http://h/999");  // sorts last, below the current row
        f.list->Remove(f.list->Count());
        QTest::qWait(20);
        QCOMPARE(scrollBar->value(), scrolled);
    }

    void palettes_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << lightPalette();
        QTest::newRow("dark") << darkPalette();
    }

    // A dimmed row can be read; the running row's Status stands out in
    // bold, undimmed, among dimmed rows.
    void dimmedTextIsReadableAndTheRunningStatusStandsOut_data() { palettes_data(); }
    void dimmedTextIsReadableAndTheRunningStatusStandsOut()
    {
        QFETCH(QPalette, palette);
        PaletteInUse inUse(palette);
        Shown f;
        addTwoDownloads(f);
        for (int position : {1, 2}) {
            f.list->SetSubItem(f.row(position), ColStatus, "Empfangen");
            f.list->SetGhosted(f.row(position), true);
        }
        f.list->SetChecked(f.row(2), true);  // the running one
        f.list->SetSelectedItem(f.row(1));  // the dimmed one is current: the style tints it
        QTest::qWait(50);

        const QImage dimmed = cellImage(f.list, 0, ColStatus);
        const QImage running = cellImage(f.list, 1, ColStatus);
        // Each against its own background: the style tints the current row.
        const Ink dimmedInk = inkOf(dimmed, backgroundOf(dimmed), CellColours::kTextContrast);
        const Ink runningInk = inkOf(running, backgroundOf(running), CellColours::kTextContrast);
        const QString measured = QStringLiteral("dimmed %1 px (at most %2:1), running %3 px (%4:1)")
                                     .arg(dimmedInk.pixels).arg(dimmedInk.strongest)
                                     .arg(runningInk.pixels).arg(runningInk.strongest);
        // The dimmed text's strokes reach the contrast a reader needs ...
        QVERIFY2(dimmedInk.pixels >= 10, qPrintable(measured));
        // ... and stay dimmer than the running row's bold, full-strength Status.
        QVERIFY2(runningInk.pixels > 2 * dimmedInk.pixels, qPrintable(measured));
        QVERIFY2(runningInk.strongest > 1.5 * dimmedInk.strongest, qPrintable(measured));
    }

    // On a selected row the bar's fill stays apart from the selection's
    // colour, and unticked check boxes show also in a dark palette.
    void barsAndCheckBoxesStayVisible_data() { palettes_data(); }
    void barsAndCheckBoxesStayVisible()
    {
        QFETCH(QPalette, palette);
        PaletteInUse inUse(palette);
        Shown f;
        addTwoDownloads(f);
        const RowId row = setProgress(f, 1, "1000", "500", true);
        f.list->SetSelected(row, true);
        QTest::qWait(50);

        const QImage bar = cellImage(f.list, 0, ColProgress);
        const QColor selection = CellColours::selection(palette);
        int filled = 0;
        for (int x = 3; x <= bar.width() - 4; ++x) {
            const QColor c = bar.pixelColor(x, 4);
            if (CellColours::contrast(c, selection) >= 1.5 && CellColours::contrast(c, palette.color(QPalette::Base)) >= 1.5)
                ++filled;
        }
        const double share = double(filled) / double(bar.width() - 6);
        QVERIFY2(std::abs(share - 0.5) < 0.08, qPrintable(QString::number(share)));

        const QImage box = cellImage(f.list, 1, ColURL);
        const QRect indicator(0, 0, box.height() + 4, box.height());
        const Ink frame = inkOf(box.copy(indicator), backgroundOf(box), CellColours::kShapeContrast);
        QVERIFY2(frame.pixels >= 20, qPrintable(QString::number(frame.pixels)));
    }

    // Down on the bottom row scrolls the list by a row: the rows' pixels
    // move, though the window's buttons lie on the list's bottom edge, and
    // only the rows that change are drawn (the one that comes into sight,
    // the current row and the one before it), not the row under the mouse,
    // which the cells do not show; the headers, which show no selection,
    // are not drawn at all, and the scroll bar only where its slider was
    // and is. The screen then shows what drawing the whole window shows.
    void aStepDownDrawsOnlyWhatChanges()
    {
        Shown f;
        for (int i = 0; i < 200; ++i) {
            f.handlers().AddDownload(QStringLiteral("http://h/%1.bin").arg(i, 3, 10, QLatin1Char('0')));
            f.list->SetSubItem(f.row(i + 1), ColStatus, i % 2 ? "Fertig" : "Abgebrochen");
        }
        QWidget *viewport = f.list->viewport();
        const QRect covered(viewport->mapFrom(f.window.get(), f.window->Add()->pos()), f.window->Add()->size());
        QVERIFY2(covered.intersects(viewport->rect()), "the buttons lie on the list's rows");
        const int rowPixels = f.list->visualRect(f.list->model()->index(0, 0)).height();
        const int fullRows = viewport->height() / rowPixels;
        const int top = 5;  // the list scrolled a little, its bar away from the ends
        f.list->verticalScrollBar()->setValue(top);
        f.list->setCurrentIndex(f.list->model()->index(top + fullRows - 1, ColURL));
        f.list->setFocus();
        QCursor::setPos(viewport->mapToGlobal(viewport->rect().center()));  // the mouse rests on the list
        QTest::qWait(100);  // everything drawn
        QCOMPARE(f.list->verticalScrollBar()->value(), top);

        PaintRecorder rows(viewport);
        PaintRecorder headers(f.list->header()->viewport());
        QScrollBar *bar = f.list->verticalScrollBar();
        PaintRecorder barDrawn(bar);
        QTest::keyClick(f.list, Qt::Key_Down);
        QTRY_VERIFY(!rows.region.isEmpty());
        QTest::qWait(100);
        QCOMPARE(f.list->verticalScrollBar()->value(), top + 1);
        const QRect drawn = rows.region.boundingRect();
        QVERIFY2(drawn.top() >= (fullRows - 2) * rowPixels,
                 qPrintable(QStringLiteral("drew %1 of %2 rows").arg(drawn.height() / double(rowPixels)).arg(fullRows)));
        QVERIFY(headers.region.isEmpty());
        QVERIFY(!barDrawn.region.isEmpty());
        QVERIFY2(barDrawn.region.boundingRect().height() < bar->height() / 3,
                 qPrintable(QStringLiteral("drew %1 of the bar's %2 pixels")
                                .arg(barDrawn.region.boundingRect().height())
                                .arg(bar->height())));

        const QRect list(f.list->mapTo(f.window.get(), QPoint(0, 0)), f.list->size());
        const QImage shown = f.window->screen()->grabWindow(f.window->winId()).toImage().copy(list);
        const QImage whole = f.window->grab().toImage().copy(list);
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), whole.convertToFormat(QImage::Format_RGB32));
    }

    void editorHasAFrameAndKeepsLongTexts()
    {
        Shown f;
        QTest::mouseClick(f.window->Add(), Qt::LeftButton);
        QLineEdit *editor = f.list->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        QVERIFY(editor->hasFrame());
        QVERIFY(editor->height() >= editor->sizeHint().height());
        QCOMPARE(editor->maxLength(), std::numeric_limits<int>::max());

        const QString pasted = "http://host/" + QString(40000, 'p');
        QGuiApplication::clipboard()->setText(pasted);
        if (QGuiApplication::clipboard()->text() == pasted)
            QTest::keySequence(editor, QKeySequence::Paste);
        else
            editor->insert(pasted);  // a platform without a clipboard
        QCOMPARE(editor->text().size(), pasted.size());
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(f.cell(1, ColURL).size(), pasted.size());
        QCOMPARE(f.cell(1, ColURL), pasted);
        QCOMPARE(f.cell(1, ColName), QString(40000, 'p'));
        QVERIFY(f.messages->shown.isEmpty());
    }
};

QTEST_MAIN(ListDisplayTest)
#include "tst_list_display.moc"
