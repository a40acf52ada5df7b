// A row's context menu: open the finished file or its folder through the
// desktop, copy the address of any row; and how the user opens it.
#include "support/context_menu.h"
#include "support/fake_desktop_shell.h"
#include "support/window_fixture.h"
#include "support/work_dir.h"
#include "window/row_menu.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

namespace {
// Marks disabled entries with " (aus)" and leaves out separators, so that one list comparison
// covers the wording, the order and the enabled state.
QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions())
        if (!action->isSeparator())
            texts << action->text() + (action->isEnabled() ? "" : " (aus)");
    return texts;
}

// Gives nullptr when no entry has exactly this text. The tests use the result unchecked, so they
// may ask only for entries the menu has.
QAction *action(const QMenu &menu, const QString &text)
{
    for (QAction *a : menu.actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The members are built in this order and destroyed in reverse: the working directory is there
// before the window and outlasts it.
struct MenuFixture {
    WorkDir dir;
    WindowFixture f;
    // Not owned here: setShell takes the object over, and this pointer stays behind to read what
    // was opened and to switch hasPrograms.
    FakeDesktopShell *desktop = nullptr;
    MenuFixture()
    {
        auto shell = std::make_unique<FakeDesktopShell>();
        desktop = shell.get();
        f.window->setShell(std::move(shell));
        f.window->show();
        // qFatal ends the program. A failed QVERIFY would only leave the constructor, and the test
        // would go on with a window that is not shown.
        if (!QTest::qWaitForWindowExposed(f.window.get()))
            qFatal("the window was not shown");
        // Text left by an earlier test or another program would change whether "Einfügen" is
        // enabled.
        QGuiApplication::clipboard()->clear();
    }
    // A row whose download ended with `status`; its file is there when
    // `withFile`.
    RowId rowThatEnded(const QString &url, const QString &status, bool withFile)
    {
        f.handlers().AddDownload(url);
        // The new row is taken to be the last one, so a test that adds several must add their URLs
        // in the list's order, as a before b.
        const RowId row = f.list->Item(f.list->Count());
        // No transfer runs; the status is written straight into the cell.
        f.list->SetSubItem(row, ColStatus, status);
        if (withFile) {
            // The name comes from the row's own cell, so "/d/file.bin" gives d_file.bin. The file
            // stays empty, as only its presence matters.
            QFile file(dir.path() + "/" + f.list->SubItem(row, ColName));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("no file");
        }
        return row;
    }
};
}

// Some tests ask menuFor for a menu and trigger its entries without showing it; the others send
// the events of a mouse or keyboard user and wait for the popup.
class RowMenuTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whatTheMenuOffers_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<QStringList>("actions");
        const QStringList finished{"Fortsetzen (aus)", "Datei öffnen", "Ordner öffnen", "Adresse kopieren",
                                   "Einfügen (aus)"};
        // Only the two entries that open something differ from the finished list. "Einfügen" is
        // off in both because the fixture emptied the clipboard.
        const QStringList notFinished{"Fortsetzen (aus)", "Datei öffnen (aus)", "Ordner öffnen (aus)", "Adresse kopieren",
                                      "Einfügen (aus)"};
        QTest::newRow("finished") << "Fertig" << true << finished;
        QTest::newRow("waiting") << "Wartet" << false << notFinished;
        QTest::newRow("receiving") << "Empfangen" << true << notFinished;
        // This case and the last one separate the two conditions: a file without the status
        // "Fertig" is not enough, nor is the status without the file.
        QTest::newRow("broken off") << "Fehler bei Empfang" << true << notFinished;
        QTest::newRow("finished, but the file is gone") << "Fertig" << false << notFinished;
    }
    void whatTheMenuOffers()
    {
        QFETCH(QString, status);
        QFETCH(bool, withFile);
        QFETCH(QStringList, actions);
        MenuFixture m;
        const RowId row = m.rowThatEnded("http://host/d/file.bin", status, withFile);
        const std::unique_ptr<QMenu> menu = m.f.window->rowMenu().menuFor(row);
        QCOMPARE(actionTexts(*menu), actions);
    }

    void openingGoesToTheDesktop()
    {
        MenuFixture m;
        const RowId row = m.rowThatEnded("http://host/d/file.bin", "Fertig", true);
        std::unique_ptr<QMenu> menu = m.f.window->rowMenu().menuFor(row);
        action(*menu, "Datei öffnen")->trigger();
        action(*menu, "Ordner öffnen")->trigger();
        const QString folder = QDir::currentPath();
        // The list is compared in order: first the file, then its folder.
        QCOMPARE(m.desktop->opened, (QList<QUrl>{QUrl::fromLocalFile(folder + "/d_file.bin"), QUrl::fromLocalFile(folder)}));
        QVERIFY(m.f.messages->shown.isEmpty());

        // No program for it: the user is told.
        m.desktop->hasPrograms = false;
        action(*menu, "Datei öffnen")->trigger();
        QCOMPARE(m.f.messages->shown.size(), 1);
        QVERIFY2(m.f.messages->shown[0].contains("d_file.bin") && m.f.messages->shown[0].contains("nicht öffnen"),
                 qPrintable(m.f.messages->shown[0]));
    }

    void copyingTheAddress()
    {
        MenuFixture m;
        // The markup and the ampersand would show any escaping or any reading as rich text; the
        // address has to arrive character for character.
        const QString url = "http://host/d/<b>file</b>.bin?a=1&b=2";
        const RowId row = m.rowThatEnded(url, "Wartet", false);
        std::unique_ptr<QMenu> menu = m.f.window->rowMenu().menuFor(row);
        // A known text is written and read back first. This finds platforms without a working
        // clipboard, and a copy that did nothing would leave "vorher" behind and fail.
        QGuiApplication::clipboard()->setText("vorher");
        if (QGuiApplication::clipboard()->text() != "vorher")
            QSKIP("this platform has no clipboard");
        action(*menu, "Adresse kopieren")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), url);
        QVERIFY(m.desktop->opened.isEmpty());
    }

    // A right click on a row, the menu key and Shift+F10 open the menu of
    // the row clicked or the current row; nothing else changes.
    void theUserOpensTheMenu_data() { addContextMenuWays(); }
    void theUserOpensTheMenu()
    {
        QFETCH(QString, how);
        MenuFixture m;
        m.rowThatEnded("http://a/one.bin", "Wartet", false);
        // Only this row is finished, so the enabled open entries below prove that the menu belongs
        // to row 2 and not to row 1.
        const RowId second = m.rowThatEnded("http://b/two.bin", "Fertig", true);
        m.f.list->setFocus();
        m.f.list->SetSelectedItem(second);
        QCoreApplication::processEvents();
        // Taken after the selection is set and pending events are handled, so that any later
        // difference comes from opening or closing the menu.
        const QStringList before = m.f.texts(1) + m.f.texts(2);
        QSignalSpy checks(m.f.list, &ListView::ItemCheck);

        requestContextMenu(*m.f.list, how, 2);
        QTRY_VERIFY(openMenu());
        QMenu *menu = openMenu();
        QCOMPARE(actionTexts(*menu),
                 (QStringList{"Fortsetzen (aus)", "Datei öffnen", "Ordner öffnen", "Adresse kopieren",
                              "Einfügen (aus)"}));
        // Its first item that can be chosen is active from the start (the
        // disabled "Fortsetzen" is passed over), however it was opened.
        QVERIFY(menu->activeAction());
        QCOMPARE(menu->activeAction()->text(), QString("Datei öffnen"));
        if (how != "mouse") {
            // Below the current row, where the keyboard user looks.
            const QRect row = m.f.list->visualRect(m.f.list->model()->index(1, 0));
            // One row height of tolerance leaves room for the menu's exact placement.
            QVERIFY(qAbs(menu->pos().y() - m.f.list->viewport()->mapToGlobal(row.bottomLeft()).y()) <= row.height());
        }
        menu->close();
        QTRY_VERIFY(!openMenu());
        QCOMPARE(m.f.texts(1) + m.f.texts(2), before);
        QCOMPARE(checks.count(), 0);
        QVERIFY(m.desktop->opened.isEmpty());
        QVERIFY(m.f.messages->shown.isEmpty());
    }

    // The row's menu and that of the list's empty space (a right click
    // below the rows, the menu key on a list without a current row) end in
    // "Einfügen", which adds the clipboard's text as Ctrl+V does.
    void pastingFromTheMenus_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("a row's menu") << "row";
        QTest::newRow("right click below the rows") << "below";
        QTest::newRow("menu key on an empty list") << "empty";
    }
    void pastingFromTheMenus()
    {
        QFETCH(QString, where);
        MenuFixture m;
        if (where != "empty")
            m.rowThatEnded("http://a/one.bin", "Wartet", false);
        const int before = m.f.list->Count();
        const QString pasted = "http://host/files/setup.exe";
        QGuiApplication::clipboard()->setText(pasted);
        if (QGuiApplication::clipboard()->text() != pasted)
            QSKIP("this platform has no clipboard");

        QWidget *viewport = m.f.list->viewport();
        m.f.list->setFocus();
        if (where == "row") {
            // Mouse events go to the viewport, whose coordinates visualRect uses; the keyboard
            // event further down goes to the list itself, which has the focus.
            const QPoint inRow = m.f.list->visualRect(m.f.list->model()->index(0, ColStatus)).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, inRow, viewport->mapToGlobal(inRow));
            QCoreApplication::sendEvent(viewport, &event);
        } else if (where == "below") {
            // With a single row in the list, a point 5 pixels above the lower edge lies in the
            // empty space.
            const QPoint below(20, viewport->height() - 5);
            QContextMenuEvent event(QContextMenuEvent::Mouse, below, viewport->mapToGlobal(below));
            QCoreApplication::sendEvent(viewport, &event);
        } else {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), m.f.list->mapToGlobal(QPoint(5, 5)));
            QCoreApplication::sendEvent(m.f.list, &event);
        }
        QTRY_VERIFY(openMenu());
        QMenu *menu = openMenu();
        QCOMPARE(actionTexts(*menu).constLast(), QString("Einfügen"));
        // Without a row there is nothing to open, resume or copy, so pasting is the only entry.
        if (where != "row")
            QCOMPARE(actionTexts(*menu), QStringList{"Einfügen"});
        QCOMPARE(action(*menu, "Einfügen")->shortcut(), QKeySequence(QKeySequence::Paste));
        action(*menu, "Einfügen")->trigger();
        // Triggering the action from code does not close the popup, so it is closed here.
        menu->close();
        QTRY_VERIFY(!openMenu());
        QCOMPARE(m.f.list->Count(), before + 1);
        QCOMPARE(m.f.cell(m.f.list->Count(), ColURL), pasted);
        QVERIFY(m.f.messages->shown.isEmpty());
    }
};

QTEST_MAIN(RowMenuTest)
#include "tst_row_menu.moc"
