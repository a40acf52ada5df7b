/*
 * Checks a Qt main window whose layout is kept in twips, at 15 to the pixel in these tests. The
 * resize arithmetic is tested first on plain ResizeLayout values, without a window. The later
 * tests drive a real window through WindowFixture: they show it, wait until it is exposed, and
 * then read geometry, focus, headers, icons and accessible texts. Each test builds its own
 * fixture, so downloads added or sizes set in one do not reach the next.
 */
#include "support/window_fixture.h"
#include "window/program_icon.h"
#include "window/geometry.h"
#include "window/resize_rule.h"

#include <QHeaderView>
#include <QIcon>
#include <QScrollBar>
#include <QtTest>

namespace {
// Starting point for the rule tests: when the height is too small, the list height 3735 and the
// button tops 4080 must come back unchanged.
const ResizeLayout kStart{12375, 3735, 4080, 255, 4080, 255};

// Converts each of the four values by itself, so a width is rounded from its own twips and not
// from the difference of two rounded edges. At 15 twips to the pixel, 240 becomes 16 and 12390
// becomes 826.
QRect pixels(float left, float top, float width, float height)
{
    return {Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width), Twips::toPixels(height)};
}
}

class WindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs resizeRule once per row here. The values need the f suffix because the type
    // streamed into a row must match its column, and the columns are float.
    void resizeRule_data()
    {
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<float>("listWidth");
        QTest::addColumn<float>("listHeight");
        QTest::addColumn<float>("buttonTop");
        // Above 255 twips, the list height and both button tops become height minus 255: 4710 -
        // 255 = 4455.
        QTest::newRow("start size") << 12390.f << 4710.f << 12390.f << 4455.f << 4455.f;
        QTest::newRow("height equal to the buttons: only the width") << 9000.f << 255.f << 9000.f << 3735.f << 4080.f;
        QTest::newRow("lower than the buttons") << 9000.f << 100.f << 9000.f << 3735.f << 4080.f;
        QTest::newRow("0 x 0: width 0, the rest kept") << 0.f << 0.f << 0.f << 3735.f << 4080.f;
        // Smallest height that still moves things: 256 - 255 leaves a list 1 twip high, with the
        // buttons at top 1.
        QTest::newRow("one twip above the buttons") << 5000.f << 256.f << 5000.f << 1.f << 1.f;
        QTest::newRow("wider") << 20000.f << 4710.f << 20000.f << 4455.f << 4455.f;
    }
    void resizeRule()
    {
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(float, listWidth);
        QFETCH(float, listHeight);
        QFETCH(float, buttonTop);
        // Each row starts again from kStart, so a row that expects 3735 and 4080 proves that the
        // old values were kept.
        const ResizeLayout after = applyResizeRule(kStart, width, height);
        QCOMPARE(after.listWidth, listWidth);
        QCOMPARE(after.listHeight, listHeight);
        QCOMPARE(after.addTop, buttonTop);
        QCOMPARE(after.delTop, buttonTop);
        QCOMPARE(after.addHeight, 255.f);
        // Heights up to 255 leave the list height at its old 3735, so it has no fixed relation to
        // the new height and these sums would not hold.
        if (height > 255) {
            // The list ends 15 twips above the bottom, 240 under the buttons' top.
            QCOMPARE(height - (240 + after.listHeight), 15.f);
            QCOMPARE(240 + after.listHeight - after.addTop, 240.f);
        }
    }

    // Feeds one result into the next call. The first gives 3000 - 255 = 2745; the second, with
    // height 200, must keep that 2745 and not fall back to kStart's values, while the width still
    // drops to 100.
    void smallSizesKeepThePreviousTops()
    {
        ResizeLayout layout = applyResizeRule(kStart, 8000, 3000);
        layout = applyResizeRule(layout, 100, 200);
        QCOMPARE(layout.addTop, 2745.f);
        QCOMPARE(layout.listHeight, 2745.f);
        QCOMPARE(layout.listWidth, 100.f);
    }

    void startGeometry()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(f.window->windowTitle(), QString("Download Varkel"));
        // 826 x 314 pixels are 12390 x 4710 twips, the "start size" row of the rule test, which is
        // why the list and buttons below use 4455.
        QCOMPARE(f.window->size(), QSize(826, 314));
        QCOMPARE(f.window->Label1()->geometry(), pixels(0, 0, 6495, 255));
        QCOMPARE(f.window->Label1()->text(), QString("https://tobrin.example.org"));
        QCOMPARE(f.list->geometry(), pixels(0, 240, 12390, 4455));
        QCOMPARE(f.window->Add()->geometry(), pixels(0, 4455, 975, 255));
        QCOMPARE(f.window->Del()->geometry(), pixels(1080, 4455, 975, 255));
        QCOMPARE(f.window->Add()->text(), QString("Neu"));
        QCOMPARE(f.window->Del()->text(), QString("Löschen"));
        QVERIFY(f.list->hasFocus());
        QVERIFY(!f.window->Add()->isDefault() && !f.window->Del()->isDefault());
    }

    void buttonsStayOnTopOfTheListAndReceiveClicks()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QPushButton *add = f.window->Add();
        // The list spans 240 to 4695 twips and the buttons start at 4455, so they overlap. childAt
        // returns the topmost child, and would give the list here if the stacking order were
        // wrong.
        QCOMPARE(f.window->childAt(add->geometry().center()), add);
        QCOMPARE(f.window->childAt(f.window->Del()->geometry().center()), f.window->Del());
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(f.list->Count(), 1);
    }

    void windowFollowsResizing()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.window->resize(1200, 500);
        // The resize may arrive later through the event loop, so this waits for the list width;
        // the plain comparisons after it rely on that wait.
        QTRY_COMPARE(f.list->width(), 1200);
        QCOMPARE(f.list->height(), Twips::toPixels(500 * 15 - 255));
        QCOMPARE(f.window->Add()->y(), Twips::toPixels(500 * 15 - 255));
        QCOMPARE(f.window->Label1()->width(), Twips::toPixels(6495));
        QCOMPARE(f.window->Add()->x(), 0);

        // 10 pixels are 150 twips, below the 255 limit, so the width follows but the button stays
        // at 7245 twips, or 483 pixels. Waiting for the width first matters: the unchanged top
        // would also match before the resize was handled.
        f.window->resize(300, 10);
        QTRY_COMPARE(f.list->width(), 300);
        QCOMPARE(f.window->Add()->y(), Twips::toPixels(500 * 15 - 255));
    }

    void columns()
    {
        WindowFixture f;
        const QStringList headers{"URL", "Name", "Größe", "Status", "Fortschritt", "Priorität", "CPS"};
        // The widths add up to 13500 twips, about 900 pixels, against a window 826 pixels wide;
        // the scrolling checks at the end depend on this. All three lists are indexed by column
        // and need at least kColumnCount entries.
        const QList<float> twips{4000, 3000, 1400, 2500, 1000, 800, 800};
        const QList<bool> right{false, false, true, false, true, true, true};
        QHeaderView *header = f.list->header();
        QVERIFY(!header->isHidden());
        int total = 0;
        for (int column = 0; column < kColumnCount; ++column) {
            QCOMPARE(f.list->model()->headerData(column, Qt::Horizontal).toString(), headers[column]);
            QCOMPARE(header->sectionSize(column), Twips::toPixels(twips[column]));
            const auto alignment = Qt::Alignment(
                f.list->model()->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
            QCOMPARE(bool(alignment & Qt::AlignRight), right[column]);
            total += header->sectionSize(column);
        }
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QVERIFY(total > f.list->viewport()->width());  // scrolls sideways from the start
        QVERIFY(f.list->horizontalScrollBar()->maximum() > 0);
    }

    void tabOrderSkipsTheLabel()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // Without an active window QApplication::focusWidget() is null, and the key clicks below
        // would have no target.
        QApplication::setActiveWindow(f.window.get());
        QTRY_VERIFY(f.list->hasFocus());
        QWidget *expected[] = {f.window->Add(), f.window->Del(), f.list};
        for (QWidget *next : expected) {
            // Focus moves with each Tab, so the target is looked up again every time. The last
            // step returns to the list, which shows that the cycle closes without stopping at the
            // label.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), next);
        }
    }

    // The hand-drawn 16 and 32 px images, and every size that docks ask a
    // window for, each the desktop icon's own image rather than one scaled.
    void iconHasItsImagesInEverySize()
    {
        WindowFixture f;
        const QIcon icon = f.window->windowIcon();
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        for (const int size : {16, 32, 48, 64, 128, 256})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        // The order matters to the checks below: two 32 pixel images, one of 16, then 48, 64, 128
        // and 256 from index 3 on.
        const QList<QImage> images = programIconImages();
        QCOMPARE(images.size(), 7);
        const QList<int> larger{48, 64, 128, 256};
        for (qsizetype i = 0; i < larger.size(); ++i) {
            const QString png = QStringLiteral(TOBRIN_ICONS "/org.example.Tobrin-%1.png").arg(larger[i]);
            // QImage comparison takes the pixel format into account, so both sides are brought to
            // the same one first.
            const QImage theme = QImage(png).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QVERIFY2(!theme.isNull(), qPrintable(png));
            QCOMPARE(images[3 + i].convertToFormat(QImage::Format_ARGB32_Premultiplied), theme);
            const QSize size(larger[i], larger[i]);
            QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), theme);
        }
        const QImage &mono = images[0];
        QCOMPARE(mono.size(), QSize(32, 32));
        // Collects the distinct colours of the visible pixels; fully transparent ones are skipped
        // so that the background does not count towards the limit of two.
        QSet<QRgb> colours;
        for (int y = 0; y < mono.height(); ++y)
            for (int x = 0; x < mono.width(); ++x)
                if (qAlpha(mono.pixel(x, y)) != 0)
                    colours.insert(mono.pixel(x, y));
        QVERIFY(colours.size() <= 2);
        QCOMPARE(images[1].size(), QSize(32, 32));
        QCOMPARE(images[2].size(), QSize(16, 16));
    }

    void accessibleNames()
    {
        WindowFixture f;
        QCOMPARE(f.list->accessibleName(), QString("Downloads"));
        QCOMPARE(f.window->Add()->accessibleName(), QString("Neu"));
        QCOMPARE(f.window->Del()->accessibleName(), QString("Löschen"));
        f.handlers().AddDownload("host/dir/file.bin");
        QCOMPARE(f.list->model()->index(0, ColStatus).data(Qt::AccessibleTextRole).toString(), QString("Wartet"));
        QCOMPARE(f.list->model()->headerData(2, Qt::Horizontal, Qt::AccessibleTextRole).toString(), QString("Größe"));
    }

    void handlerFailureIsShownAndTheProgramGoesOn()
    {
        WindowFixture f;
        f.handlers().AddDownload("host/a.bin");
        f.list->SetSelectedItem(f.row(1));
        bool cancel = false;
        // The slash follows 33000 characters, so its position counted from 1 is 33001, beyond the
        // 32766 named in the message. Comparing the whole list also proves that exactly one
        // message was shown.
        f.handlers().afterLabelEdit(cancel, QString(33000, 'x') + "/b");
        QCOMPARE(f.messages->shown, QStringList{"Überlauf: Die Adresse ist zu lang, um daraus einen Dateinamen zu bilden "
                                                "(ihr letzter „/“ steht an Position 33001, möglich sind höchstens 32766)"});
        // A further download must still be accepted after the failure, bringing the count to two.
        f.handlers().AddDownload("host/c.bin");
        QCOMPARE(f.list->Count(), 2);
    }
};

// Supplies main(), which creates the application object and runs the test slots. The moc include
// has to follow the class, since Q_OBJECT is used in a source file here.
QTEST_MAIN(WindowTest)
#include "tst_window.moc"
