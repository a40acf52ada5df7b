// The window as a screen reader sees it through Qt's accessibility
// interface: what each cell of the list is and offers, the window and the
// in-place editor, and what is told while downloads run and end.
#include "platform/listview/accessible_list.h"
#include "support/context_menu.h"
#include "support/patterns.h"
#include "support/window_fixture.h"
#include "support/work_dir.h"
#include "window/accessible_menu.h"
#include "window/download_announcer.h"
#include "window/message_box_sink.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QtTest>
#include <atomic>
#include <thread>

// Qt switches accessibility on only when a desktop bridge connects, which
// does not happen offscreen; its own accessibility tests switch it on so.
#include <private/qaccessiblebridgeutils_p.h>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>

namespace {
// An accessibility event as it was when it was sent.
struct Told {
    QAccessible::Event type;
    QAccessible::Id object;  // 0 for none
    QString name;
    QVariant value;
    QAccessible::State changed;
    int child = -1;
    qint64 at = 0;  // ms on the test's clock
};

qint64 now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

std::vector<Told> &told()
{
    static std::vector<Told> events;
    return events;
}

void record(QAccessibleEvent *event)
{
    QAccessibleInterface *object = event->accessibleInterface();
    Told t{event->type(), object ? QAccessible::uniqueId(object) : 0,
           object ? object->text(QAccessible::Name) : QString(), {}, {}, event->child(), now()};
    if (event->type() == QAccessible::ValueChanged)
        t.value = static_cast<QAccessibleValueChangeEvent *>(event)->value();
    if (event->type() == QAccessible::StateChanged)
        t.changed = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
    told().push_back(t);
}

std::vector<Told> toldAbout(QAccessibleInterface *object, QAccessible::Event type)
{
    std::vector<Told> found;
    const QAccessible::Id id = QAccessible::uniqueId(object);
    for (const Told &t : told())
        if (t.object == id && t.type == type)
            found.push_back(t);
    return found;
}

QAccessibleInterface *cellOf(ListView *list, int position, int column)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(list);
    return table && table->tableInterface() ? table->tableInterface()->cellAt(position - 1, column) : nullptr;
}

// An object's name as a screen reader takes it: that of its label, where
// it has one.
QString heardName(QAccessibleInterface *object)
{
    const auto labels = object->relations(QAccessible::Label);
    return labels.isEmpty() ? object->text(QAccessible::Name) : labels.front().first->text(QAccessible::Name);
}

// The objects below `object` that say they have the focus, by name.
QStringList focusedBelow(QAccessibleInterface *object, int depth = 0)
{
    QStringList found;
    if (!object || depth > 8)
        return found;
    if (object->state().focused)
        found << heardName(object);
    for (int i = 0; i < object->childCount(); ++i)
        found << focusedBelow(object->child(i), depth + 1);
    return found;
}

// The actions below `object` that do nothing, as "name (role): action":
// what the desktop bridge offers beyond an object's own actions is
// "Increase" and "Decrease" of its value, which must then change it.
QStringList actionsForNothing(QAccessibleInterface *object, int depth = 0)
{
    QStringList found;
    if (!object || depth > 8)
        return found;
    const QStringList own = object->actionInterface() ? object->actionInterface()->actionNames() : QStringList();
    for (const QString &action : QAccessibleBridgeUtils::effectiveActionNames(object)) {
        if (own.contains(action))
            continue;
        QAccessibleValueInterface *value = object->valueInterface();
        const QVariant before = value ? value->currentValue() : QVariant();
        QAccessibleBridgeUtils::performEffectiveAction(object, action);
        if (!value || value->currentValue() == before)
            found << QStringLiteral("%1 (%2): %3").arg(object->text(QAccessible::Name)).arg(object->role()).arg(action);
    }
    for (int i = 0; i < object->childCount(); ++i)
        found << actionsForNothing(object->child(i), depth + 1);
    return found;
}

// Shows the window and makes it the active one, as the keyboard focus needs.
bool shownActive(WindowFixture &f)
{
    f.window->show();
    f.window->activateWindow();
    return QTest::qWaitForWindowActive(f.window.get());
}

// The window active with one row, current in the focused list: where the
// row's context menu opens.
bool oneRowCurrentInTheFocusedList(WindowFixture &f)
{
    if (!shownActive(f))
        return false;
    f.handlers().AddDownload("http://host/eins.bin");
    f.list->setFocus();
    f.list->SetSelectedItem(f.row(1));
    return QTest::qWaitFor([&] { return f.list->hasFocus() && f.list->currentIndex().isValid(); });
}

// Answers a started transfer with a body of `size` bytes, its length announced.
void answer(WindowFixture &f, qsizetype size, bool announced = true)
{
    f.inet->setBody(patternBytes(size));
    f.inet->headers.clear();
    if (announced)
        f.inet->headers[QStringLiteral("Content-Length")] = QString::number(size);
    f.inet->report(icResponseCompleted);
}
}

class AccessibilityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QAccessible::installUpdateHandler(record);
    }
    void init() { told().clear(); }

    void cellsAnswerAsTheirColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("size");
        QTest::newRow("URL: the check box") << int(ColURL) << "5000";
        QTest::newRow("Name") << int(ColName) << "5000";
        QTest::newRow("Größe") << int(ColSize) << "5000";
        QTest::newRow("Status") << int(ColStatus) << "5000";
        QTest::newRow("Fortschritt, size known") << int(ColProgress) << "5000";
        QTest::newRow("Fortschritt, size unknown") << int(ColProgress) << "<unbekannt>";
        QTest::newRow("rate") << int(ColCPS) << "5000";
    }
    void cellsAnswerAsTheirColumn()
    {
        QFETCH(int, column);
        QFETCH(QString, size);
        WindowFixture f;
        f.handlers().AddDownload("http://host/eins.bin");
        f.list->SetSubItem(f.row(1), ColSize, size);
        f.list->SetSubItem(f.row(1), ColProgress, "1250");
        f.list->SetChecked(f.row(1), true);

        QAccessibleInterface *cell = cellOf(f.list, 1, column);
        QVERIFY(cell && cell->isValid());
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(heardName(cell), f.cell(1, column));
        QCOMPARE(cell->childCount(), 0);
        QCOMPARE(cell->tableCellInterface()->columnIndex(), column);
        QCOMPARE(cell->tableCellInterface()->rowIndex(), 0);
        const QList<QAccessibleInterface *> headers = cell->tableCellInterface()->columnHeaderCells();
        QCOMPARE(headers.size(), 1);
        QCOMPARE(headers[0]->role(), QAccessible::ColumnHeader);
        QCOMPARE(headers[0]->text(QAccessible::Name), f.list->model()->headerData(column, Qt::Horizontal).toString());

        // Only the check box cell is checkable, and its one action is the
        // toggle that screen readers look for. The desktop bridge offers
        // "Increase" and "Decrease" for any value, which no cell can do.
        const bool box = column == ColURL;
        QCOMPARE(bool(cell->state().checkable), box);
        QCOMPARE(bool(cell->state().checked), box);
        QCOMPARE(cell->actionInterface() != nullptr, box);
        QCOMPARE(QAccessibleBridgeUtils::effectiveActionNames(cell), box ? QStringList{"toggle"} : QStringList{});
        QVERIFY(!cell->valueInterface());
    }

    // The check box cell has no name of its own and no parts: its text (the
    // URL) labels it, from outside the tree of the list's objects. A screen
    // reader then says the URL once, with the box's state; a cell named by
    // its URL is heard with the URL twice, a box beside a text part with the
    // state apart from the URL. The label follows the URL as it is edited.
    void theCheckBoxCellIsLabelledByItsURL()
    {
        WindowFixture f;
        f.handlers().AddDownload("http://host/eins.bin");
        QAccessibleInterface *cell = cellOf(f.list, 1, ColURL);
        QVERIFY(cell);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->text(QAccessible::Name), QString());
        QCOMPARE(cell->childCount(), 0);
        QVERIFY(cell->state().checkable && !cell->state().checked);
        QCOMPARE(QAccessibleBridgeUtils::effectiveActionNames(cell), QStringList{"toggle"});

        const auto labels = cell->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(cell->relations(QAccessible::AllRelations), labels);
        QAccessibleInterface *label = labels.front().first;
        QCOMPARE(label->role(), QAccessible::StaticText);
        QCOMPARE(label->text(QAccessible::Name), QString("http://host/eins.bin"));
        QCOMPARE(label->childCount(), 0);
        QVERIFY(!label->state().checkable && label->state().readOnly);
        QVERIFY(QAccessibleBridgeUtils::effectiveActionNames(label).isEmpty());
        QCOMPARE(label->relations(QAccessible::Labelled),
                 (QList<QPair<QAccessibleInterface *, QAccessible::Relation>>{{cell, QAccessible::Labelled}}));
        QCOMPARE(label->rect(), cell->rect());
        // The same object each time it is asked for.
        QCOMPARE(cell->relations(QAccessible::Label).front().first, label);
        // Not one of the list's objects: the URL is in the tree no more.
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(f.list);
        QCOMPARE(table->indexOfChild(label), -1);
        for (int i = 0; i < table->childCount(); ++i)
            QVERIFY(table->child(i)->text(QAccessible::Name) != "http://host/eins.bin");
        // The other cells are named by their text, without labels.
        QVERIFY(cellOf(f.list, 1, ColName)->relations().isEmpty());

        f.list->SetText(f.row(1), "http://host/zwei.bin");
        QCOMPARE(label->text(QAccessible::Name), QString("http://host/zwei.bin"));
        QTRY_VERIFY(!toldAbout(label, QAccessible::NameChanged).empty());
        QCOMPARE(toldAbout(label, QAccessible::NameChanged).back().name, QString("http://host/zwei.bin"));
        QVERIFY(toldAbout(cell, QAccessible::NameChanged).empty());

        // A removed row's label is gone with its cell.
        const QAccessible::Id id = QAccessible::uniqueId(label);
        f.list->SetSelected(f.row(1), true);
        f.handlers().delClicked();
        QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
    }

    // The toggle goes the way of a click on the box: it starts the row's
    // download, and once more cancels it.
    void toggleStartsAndCancelsTheDownload()
    {
        WindowFixture f;
        f.handlers().AddDownload("http://host/eins.bin");
        QAccessibleInterface *box = cellOf(f.list, 1, ColURL);
        QVERIFY(box);
        box->actionInterface()->doAction("toggle");
        QVERIFY(f.list->Checked(f.row(1)));
        QCOMPARE(f.inet->requests.size(), size_t(1));
        QVERIFY(box->state().checked);
        box->actionInterface()->doAction("toggle");
        QCOMPARE(f.inet->cancels, 1);
        QTRY_VERIFY(!f.list->Checked(f.row(1)));
        QVERIFY(!box->state().checked);
        // Qt's selection toggle is not offered, nor done.
        box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(f.inet->requests.size(), size_t(1));
    }

    // A cell is one object for as long as its row lives, wherever the row
    // moves, so that a screen reader keeps what it has found.
    void cellObjectFollowsItsRow()
    {
        WindowFixture f;
        f.handlers().AddDownload("http://host/b.bin");
        f.handlers().AddDownload("http://host/c.bin");
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(f.list);
        QAccessibleInterface *status = cellOf(f.list, 1, ColStatus);
        QCOMPARE(cellOf(f.list, 1, ColStatus), status);
        f.handlers().AddDownload("http://host/a.bin");  // sorted by URL: first
        QCOMPARE(status->tableCellInterface()->rowIndex(), 1);
        QCOMPARE(table->indexOfChild(status), 2 * kColumnCount + ColStatus);
        QCOMPARE(table->child(2 * kColumnCount + ColStatus), status);
        QCOMPARE(status->parent(), table);

        // A removed row's cells are gone with it.
        const QAccessible::Id id = QAccessible::uniqueId(status);
        f.list->SetSelected(f.row(2), true);
        QVERIFY(status->state().selected);
        f.handlers().delClicked();
        QCOMPARE(f.list->Count(), 2);
        QCOMPARE(QAccessible::accessibleInterface(id), nullptr);
        QVERIFY(QAccessible::uniqueId(cellOf(f.list, 2, ColStatus)) != id);
        QCOMPARE(table->childCount(), 3 * kColumnCount);  // the headers and two rows
    }

    // The window is an application window named by its title, and what the
    // download announcer shows are its children.
    void windowIsAnApplicationWindow()
    {
        WindowFixture f;
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(f.window.get());
        QVERIFY(window);
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QString("Download Varkel"));
        QList<QAccessible::Role> roles;
        for (int i = 0; i < window->childCount(); ++i) {
            QAccessibleInterface *child = window->child(i);
            QVERIFY(child);
            QCOMPARE(child->parent(), window);
            QCOMPARE(window->indexOfChild(child), i);
            roles << child->role();
        }
        for (const QAccessible::Role role : {QAccessible::Table, QAccessible::Button, QAccessible::StatusBar,
                                             QAccessible::Notification})
            QVERIFY2(roles.contains(role), qPrintable(QString::number(role)));
    }

    // The open editor is named and lies inside the list: up from it, and
    // down again, every step agrees.
    void editorHasItsNameAndPlace()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.handlers().addClicked();
        auto *editor = f.list->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor && editor->isVisible());
        QAccessibleInterface *text = QAccessible::queryAccessibleInterface(editor);
        QCOMPARE(text->role(), QAccessible::EditableText);
        QCOMPARE(text->text(QAccessible::Name), QString("URL"));

        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(f.list);
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(f.window.get());
        QAccessibleInterface *step = text;
        while (step != table) {
            QAccessibleInterface *up = step->parent();
            QVERIFY(up);
            QVERIFY2(up->indexOfChild(step) >= 0, qPrintable(up->text(QAccessible::Name)));
            QCOMPARE(up->child(up->indexOfChild(step)), step);
            step = up;
        }
        QCOMPARE(table->parent(), window);
        editor->setFocus();
        QTRY_COMPARE(table->focusChild(), text);
    }

    // Exactly one object says it has the focus, the one with the keyboard
    // focus: the empty list itself, then its current cell, then the button
    // or the editor, and the list's cell no more.
    void oneObjectHasTheFocus()
    {
        WindowFixture f;
        QVERIFY(shownActive(f));
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(f.window.get());
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(f.list);
        f.list->setFocus();
        QTRY_VERIFY(f.list->hasFocus());
        QVERIFY(table->state().focusable);
        QCOMPARE(focusedBelow(window), QStringList{table->text(QAccessible::Name)});

        f.handlers().AddDownload("http://host/eins.bin");
        f.list->SetSelectedItem(f.row(1));
        QTRY_VERIFY(f.list->currentIndex().isValid());
        QVERIFY(table->state().focusable);
        QCOMPARE(focusedBelow(window), QStringList{"http://host/eins.bin"});

        f.window->Add()->setFocus();
        QTRY_VERIFY(f.window->Add()->hasFocus());
        QCOMPARE(focusedBelow(window), QStringList{f.window->Add()->text()});

        f.handlers().addClicked();
        auto *editor = f.list->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        QCOMPARE(focusedBelow(window), QStringList{"URL"});
    }

    // Removing rows with the Delete key moves the focus with the current
    // row: onto the row that takes its place, or, once the list is empty,
    // onto the list itself, told once and after the rows went, so that a
    // screen reader says what is left rather than nothing.
    void removingRowsTellsWhereTheFocusWent_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("removed");  // 1-based positions
        QTest::addColumn<QString>("focus");       // the name heard; empty: the list
        QTest::newRow("the only row") << 1 << QList<int>{1} << QString();
        QTest::newRow("every row") << 3 << QList<int>{1, 2, 3} << QString();
        QTest::newRow("the first of two") << 2 << QList<int>{1} << "http://host/2.bin";
        QTest::newRow("the last of two") << 2 << QList<int>{2} << "http://host/1.bin";
    }
    void removingRowsTellsWhereTheFocusWent()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, removed);
        QFETCH(QString, focus);
        WindowFixture f;
        QVERIFY(shownActive(f));
        for (int i = 1; i <= rows; ++i)
            f.handlers().AddDownload(QStringLiteral("http://host/%1.bin").arg(i));
        f.list->SetSelectedItem(f.row(removed.front()));
        for (const int position : removed)
            f.list->SetSelected(f.row(position), true);
        f.list->setFocus();
        QTRY_VERIFY(f.list->hasFocus());
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(f.window.get());
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(f.list);
        QTRY_COMPARE(focusedBelow(window).size(), 1);
        told().clear();
        QTest::keyClick(f.list, Qt::Key_Delete);
        QCOMPARE(f.list->Count(), rows - int(removed.size()));
        const QString heard = focus.isEmpty() ? table->text(QAccessible::Name) : focus;
        QCOMPARE(focusedBelow(window), QStringList{heard});
        const auto lastFocus = [] {
            for (auto t = told().rbegin(); t != told().rend(); ++t)
                if (t->type == QAccessible::Focus)
                    return *t;
            return Told{};
        };
        QTRY_COMPARE(lastFocus().type, QAccessible::Focus);
        QTest::qWait(50);  // a late report would come now
        const Told last = lastFocus();
        if (focus.isEmpty()) {
            QCOMPARE(last.object, QAccessible::uniqueId(table));
            QCOMPARE(last.child, -1);
            QCOMPARE(toldAbout(table, QAccessible::Focus).size(), size_t(1));
        } else {
            QCOMPARE(last.child, kColumnCount + f.list->currentIndex().column());
            QCOMPARE(heardName(cellOf(f.list, 1, f.list->currentIndex().column())), heard);
        }
    }

    // In the program's message box the OK button has the focus, and only it:
    // Qt's button box, whose focus proxy the button is, said so too.
    void aMessageBoxHasOneObjectFocused()
    {
        WindowFixture f;
        QVERIFY(shownActive(f));
        QStringList focused{"(the box did not get the focus)"};
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            const QWidget *focus = QApplication::focusWidget();
            if (focus && focus->window() == box)
                focused = focusedBelow(QAccessible::queryAccessibleInterface(box));
            else if (!waited.hasExpired(5000))
                return;
            box->accept();
        });
        poll.start(10);
        MessageBoxSink(f.window.get()).show(QStringLiteral("Drop error: Die abgelegten Daten enthalten keinen Text"));
        QCOMPARE(focused, QStringList{"OK"});
    }

    // A screen reader asks for the word or the sentence at the caret, at
    // the end of the text once the URL is typed: it gets the last one, and
    // the program goes on (Qt's own answer loops for ever there).
    void theEditorAnswersForTheEndOfItsText_data()
    {
        QTest::addColumn<int>("boundary");
        QTest::addColumn<int>("offset");  // -1: the end, -2: the caret, at the end
        QTest::addColumn<QString>("said");
        const QString url = "http://host/eins.bin";
        for (const int offset : {-1, -2, int(url.size())}) {
            const QByteArray at = QByteArray::number(offset);
            QTest::newRow("word at " + at) << int(QAccessible::WordBoundary) << offset << QString("bin");
            QTest::newRow("sentence at " + at) << int(QAccessible::SentenceBoundary) << offset << url;
        }
        QTest::newRow("word in the middle") << int(QAccessible::WordBoundary) << 8 << QString("host");
        QTest::newRow("line at the end") << int(QAccessible::LineBoundary) << -1 << url;
    }
    void theEditorAnswersForTheEndOfItsText()
    {
        QFETCH(int, boundary);
        QFETCH(int, offset);
        QFETCH(QString, said);
        WindowFixture f;
        QVERIFY(shownActive(f));
        f.handlers().AddDownload("http://host/eins.bin");
        f.list->SetSelectedItem(f.row(1));
        f.list->setFocus();
        QTest::keyClick(f.list, Qt::Key_Return);
        auto *editor = f.list->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        editor->end(false);
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(editor)->textInterface();
        QVERIFY(text);
        QCOMPARE(text->cursorPosition(), text->characterCount());
        // A hang would otherwise hold the whole test run.
        std::atomic<bool> answered{false};
        std::thread watchdog([&answered] {
            for (int i = 0; i < 100 && !answered; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!answered)
                qFatal("the editor did not answer within 5 s");
        });
        int start = -1, end = -1;
        const QString got = text->textAtOffset(offset, QAccessible::TextBoundaryType(boundary), &start, &end);
        answered = true;
        watchdog.join();
        QCOMPARE(got.trimmed(), said);
        QCOMPARE(text->text(start, end), got);
    }

    // The editor is first told as the focus: a screen reader that heard of
    // its text and caret before would move onto it silently and then
    // ignore the focus. It holds what the row holds.
    void theEditorIsFirstToldAsTheFocus_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("Neu") << false;
        QTest::newRow("Enter on a row") << true;
    }
    void theEditorIsFirstToldAsTheFocus()
    {
        QFETCH(bool, existing);
        WindowFixture f;
        QVERIFY(shownActive(f));
        QString url;
        if (existing) {
            url = "http://host/eins.bin";
            f.handlers().AddDownload(url);
            f.list->SetSelectedItem(f.row(1));
            f.list->setFocus();
            QTRY_VERIFY(f.list->hasFocus());
            told().clear();
            QTest::keyClick(f.list, Qt::Key_Return);
        } else {
            told().clear();
            f.handlers().addClicked();
        }
        auto *editor = f.list->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        QCOMPARE(editor->text(), url);
        QAccessibleInterface *text = QAccessible::queryAccessibleInterface(editor);
        QVERIFY(!toldAbout(text, QAccessible::Focus).empty());
        const QAccessible::Id id = QAccessible::uniqueId(text);
        const auto first = std::find_if(told().begin(), told().end(), [id](const Told &t) { return t.object == id; });
        QCOMPARE(first->type, QAccessible::Focus);
        QCOMPARE(first->name, QString("URL"));
    }

    // Changes that follow each other within the spacing are told together
    // at its end: the first at once, then only the last of the rest.
    void quickChangesAreToldTogether()
    {
        WindowFixture f;
        f.handlers().AddDownload("http://host/eins.bin");
        QAccessibleInterface *status = cellOf(f.list, 1, ColStatus);
        QTest::qWait(4 * int(ListAccessibility::kSpacing.count()));  // quiet, after the row was added
        told().clear();
        const QStringList texts{"Verbindung ist aufgebaut", "Sendeanforderung verschickt", "Empfange", "Fertig"};
        QElapsedTimer took;
        took.start();
        for (const QString &text : texts) {
            f.list->SetSubItem(f.row(1), ColStatus, text);
            QTest::qWait(2);  // each its own change of the model
        }
        // One more telling for every spacing that a slow machine took.
        const size_t most = 2 + size_t(took.elapsed() / ListAccessibility::kSpacing.count());
        QCOMPARE(toldAbout(status, QAccessible::NameChanged).front().name, texts.front());
        QTRY_COMPARE(toldAbout(status, QAccessible::NameChanged).back().name, texts.back());
        QVERIFY2(toldAbout(status, QAccessible::NameChanged).size() <= most,
                 qPrintable(QString::number(toldAbout(status, QAccessible::NameChanged).size())));
    }

    // A row's status and check box are told at once; the progress of a
    // running download at most every interval, and its last value in the end.
    void changedCellsAreTold()
    {
        WorkDir dir;
        WindowFixture f;
        f.handlers().AddDownload("http://host/eins.bin");
        QAccessibleInterface *box = cellOf(f.list, 1, ColURL);
        QAccessibleInterface *status = cellOf(f.list, 1, ColStatus);
        QAccessibleInterface *progress = cellOf(f.list, 1, ColProgress);

        f.click(1, true);
        QVERIFY(QTest::qWaitFor([&] { return !toldAbout(box, QAccessible::StateChanged).empty(); }, 100));
        QVERIFY(toldAbout(box, QAccessible::StateChanged).back().changed.checked);
        f.inet->report(icConnecting);
        QVERIFY(QTest::qWaitFor([&] { return !toldAbout(status, QAccessible::NameChanged).empty(); }, 100));
        QCOMPARE(toldAbout(status, QAccessible::NameChanged).back().name, f.cell(1, ColStatus));

        // About 0.8 s of chunks, each seen by the window.
        const int chunks = 400;
        f.inet->onChunkRequest = [](int) { QTest::qSleep(2); };
        QElapsedTimer took;
        took.start();
        answer(f, chunks * 1024);
        const double seconds = took.elapsed() / 1000.0;
        QCOMPARE(f.cell(1, ColStatus), QString("Fertig"));
        QTRY_COMPARE(toldAbout(progress, QAccessible::NameChanged).back().name, QString::number(chunks * 1024));
        const auto names = toldAbout(progress, QAccessible::NameChanged);
        const qsizetype most = qsizetype(seconds / 0.25) + 2;
        QVERIFY2(qsizetype(names.size()) <= most,
                 qPrintable(QString("%1 names in %2 s").arg(names.size()).arg(seconds)));
        QVERIFY(names.size() >= 2);  // also while it ran
        QTRY_VERIFY(!toldAbout(box, QAccessible::StateChanged).empty()
                    && !toldAbout(status, QAccessible::NameChanged).empty()
                    && toldAbout(status, QAccessible::NameChanged).back().name == "Fertig");
    }

    // Wherever the focus is, a download that runs for more than a moment
    // tells its file's name with its share in a status bar, and its end as
    // a notification.
    void downloadsAreAnnounced()
    {
        WorkDir dir;
        WindowFixture f;
        QVERIFY(shownActive(f));
        f.handlers().AddDownload("http://host/eins.bin");
        f.handlers().AddDownload("http://host/zwei.bin");
        QAccessibleInterface *bar = f.window->announcer().statusBar();
        QAccessibleInterface *progress = f.window->announcer().progressNotice();
        QAccessibleInterface *notice = f.window->announcer().notification();
        QCOMPARE(bar->child(0), progress);
        QCOMPARE(progress->parent(), bar);
        QVERIFY(bar->state().invisible);
        QVERIFY(progress->state().invisible);
        QVERIFY(notice->state().invisible);

        const QString name = f.cell(1, ColName);
        const QRegularExpression share("^" + QRegularExpression::escape(name) + ": ([0-9]+) %$");
        bool seenShown = false;
        QString seenText;
        f.inet->onChunkRequest = [&](int n) {
            QTest::qSleep(1);
            if (n == 300) {
                seenShown = !bar->state().invisible && !progress->state().invisible;
                seenText = progress->text(QAccessible::Name);
            }
        };
        QElapsedTimer took;
        took.start();
        f.click(1, true);
        answer(f, 600 * 1024);
        QVERIFY(seenShown);
        const QRegularExpressionMatch seen = share.match(seenText);
        QVERIFY2(seen.hasMatch() && seen.captured(1).toInt() > 0 && seen.captured(1).toInt() < 50, qPrintable(seenText));
        // Told once in a spacing (more only on a machine that took longer),
        // never as a value, nor the whole: the end says that.
        const auto tells = toldAbout(progress, QAccessible::ObjectShow);
        QVERIFY(!tells.empty());
        QVERIFY(qint64(tells.size()) <= 1 + took.elapsed() / DownloadAnnouncer::kProgressSpacing.count());
        for (const Told &t : tells)
            QVERIFY2(share.match(t.name).hasMatch() && !t.name.endsWith(" 100 %"), qPrintable(t.name));
        QVERIFY(toldAbout(progress, QAccessible::ValueChanged).empty());
        QVERIFY(!toldAbout(progress, QAccessible::ObjectHide).empty());
        QVERIFY(bar->state().invisible);
        QVERIFY(progress->state().invisible);
        QVERIFY(!notice->state().invisible);
        QCOMPARE(toldAbout(notice, QAccessible::ObjectShow).back().name, name + ": Fertig");

        // A failure before any body: no progress, the error as the notice.
        told().clear();
        f.inet->onChunkRequest = nullptr;
        f.click(2, true);
        f.inet->report(icError);
        QTRY_VERIFY(!f.list->Checked(f.row(2)));
        QVERIFY(toldAbout(progress, QAccessible::ObjectShow).empty());
        QCOMPARE(toldAbout(notice, QAccessible::ObjectHide).size(), size_t(1));
        QCOMPARE(toldAbout(notice, QAccessible::ObjectShow).back().name,
                 f.cell(2, ColName) + ": " + f.inet->responseInfo);
        QCOMPARE(notice->text(QAccessible::Name), f.cell(2, ColName) + ": " + f.inet->responseInfo);

        // Without a size, the bytes received.
        told().clear();
        seenText.clear();
        const int before = f.inet->chunkRequests;
        f.inet->onChunkRequest = [&](int n) {
            QTest::qSleep(1);
            if (n == before + 300)
                seenText = progress->text(QAccessible::Name);
        };
        f.click(1, true);
        answer(f, 600 * 1024, false);
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(name) + ": [0-9]+(,[0-9])? kB$").match(seenText).hasMatch(),
                 qPrintable(seenText));
        QVERIFY(!toldAbout(progress, QAccessible::ObjectShow).empty());

        // A body that is over at once tells no progress: its end is the notice.
        told().clear();
        f.inet->onChunkRequest = nullptr;
        f.click(1, true);
        answer(f, 4096);
        QTRY_COMPARE(notice->text(QAccessible::Name), name + ": Fertig");
        QVERIFY(toldAbout(progress, QAccessible::ObjectShow).empty());
    }

    // While the program is active, the progress is told anew after every
    // spacing, each time further; while another program is, only the end.
    void progressIsToldNowAndThen()
    {
        WorkDir dir;
        WindowFixture f;
        QVERIFY(shownActive(f));
        DownloadAnnouncer &announcer = f.window->announcer();
        const std::chrono::milliseconds spacing{600};
        announcer.setProgressSpacing(spacing);
        f.handlers().AddDownload("http://host/eins.bin");
        QAccessibleInterface *progress = announcer.progressNotice();
        QAccessibleInterface *notice = announcer.notification();
        const QRegularExpression share("^" + QRegularExpression::escape(f.cell(1, ColName)) + ": ([0-9]+) %$");

        // About 2.5 s of chunks.
        f.inet->onChunkRequest = [](int) { QTest::qSleep(2); };
        f.click(1, true);
        answer(f, 1200 * 1024);
        const auto tells = toldAbout(progress, QAccessible::ObjectShow);
        QVERIFY2(tells.size() >= 2, qPrintable(QString::number(tells.size())));
        int last = 0;
        for (size_t i = 0; i < tells.size(); ++i) {
            const QRegularExpressionMatch m = share.match(tells[i].name);
            QVERIFY2(m.hasMatch() && m.captured(1).toInt() > last && m.captured(1).toInt() < 100,
                     qPrintable(tells[i].name));
            last = m.captured(1).toInt();
            if (i > 0)
                QVERIFY2(tells[i].at - tells[i - 1].at >= spacing.count(),
                         qPrintable(QString::number(tells[i].at - tells[i - 1].at)));
        }
        QCOMPARE(toldAbout(notice, QAccessible::ObjectShow).back().name, f.cell(1, ColName) + ": Fertig");

        // Another program has the focus.
        QWindowSystemInterface::handleApplicationStateChanged<QWindowSystemInterface::SynchronousDelivery>(
            Qt::ApplicationInactive);
        QCOMPARE(QGuiApplication::applicationState(), Qt::ApplicationInactive);
        told().clear();
        f.inet->onChunkRequest = [](int) { QTest::qSleep(1); };
        f.click(1, true);
        answer(f, 600 * 1024);
        QVERIFY(toldAbout(progress, QAccessible::ObjectShow).empty());
        QTRY_COMPARE(toldAbout(notice, QAccessible::ObjectShow).back().name, f.cell(1, ColName) + ": Fertig");
    }

    // No object offers an action that does nothing: the desktop bridge
    // gives every object with a value "Increase" and "Decrease", which
    // only a value the user can set may offer. Asked of the whole window
    // while nothing runs, while a download runs and after it ended.
    void noObjectOffersAnActionForNothing()
    {
        WorkDir dir;
        WindowFixture f;
        QVERIFY(shownActive(f));
        f.handlers().AddDownload("http://host/eins.bin");
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(f.window.get());
        QStringList idle = actionsForNothing(window);
        QStringList running;
        f.inet->onChunkRequest = [&](int n) {
            QTest::qSleep(1);
            if (n == 400)
                running = actionsForNothing(window);
        };
        f.click(1, true);
        answer(f, 600 * 1024);
        QVERIFY(f.window->announcer().noticeShown());
        QVERIFY2(idle.isEmpty(), qPrintable(idle.join("; ")));
        QVERIFY2(running.isEmpty(), qPrintable(running.join("; ")));
        const QStringList ended = actionsForNothing(window);
        QVERIFY2(ended.isEmpty(), qPrintable(ended.join("; ")));
    }

    // Downloads done one right after another are told as one notice, the
    // last one's, at the end of the spacing; a failure among them at once,
    // after the end that was waiting.
    void quickEndsAreToldTogether()
    {
        WorkDir dir;
        WindowFixture f;
        for (const char *url : {"http://host/eins.bin", "http://host/zwei.bin", "http://host/drei.bin",
                                "http://host/vier.bin", "http://host/fuenf.bin", "http://host/sechs.bin"})
            f.handlers().AddDownload(url);
        QAccessibleInterface *notice = f.window->announcer().notification();
        const auto shown = [&] {
            QStringList names;
            for (const Told &t : toldAbout(notice, QAccessible::ObjectShow))
                names << t.name;
            return names;
        };
        const auto done = [&](int row) { return f.cell(row, ColName) + ": Fertig"; };

        // The three end within one spacing, however slow the machine: it
        // is stretched for them, then ends as long after as the program's.
        DownloadAnnouncer &announcer = f.window->announcer();
        announcer.setNoticeSpacing(std::chrono::hours(1));
        for (int row = 1; row <= 3; ++row) {
            f.click(row, true);
            answer(f, 1024, false);
            QCOMPARE(shown(), QStringList{done(1)});  // the first at once, the others held
        }
        QCOMPARE(f.cell(3, ColStatus), QString("Fertig"));
        announcer.setNoticeSpacing(DownloadAnnouncer::kNoticeSpacing);
        QTRY_COMPARE(shown(), (QStringList{done(1), done(3)}));
        QCOMPARE(notice->text(QAccessible::Name), done(3));

        // A failure right after done downloads: the one waiting is told
        // first, then the failure at once.
        QTest::qWait(int(DownloadAnnouncer::kNoticeSpacing.count()) * 2);
        told().clear();
        for (int row = 4; row <= 5; ++row) {
            f.click(row, true);
            answer(f, 1024, false);
        }
        f.click(6, true);
        f.inet->report(icError);
        QTRY_VERIFY(!f.list->Checked(f.row(6)));
        const QString failed = f.cell(6, ColName) + ": " + f.inet->responseInfo;
        QCOMPARE(shown(), (QStringList{done(4), done(5), failed}));
        QCOMPARE(notice->text(QAccessible::Name), failed);
        QTest::qWait(int(DownloadAnnouncer::kNoticeSpacing.count()) * 2);
        QCOMPARE(shown(), (QStringList{done(4), done(5), failed}));  // nothing older comes after it
    }

    // When the list gets the focus back, the current cell is told as the
    // focus, so that a screen reader reports its check box.
    // A row's context menu, however it opens, is a menu in a popup window
    // of its own that the screen reader can go to (it finds the menu among
    // its parent's children), the menu first told as the focus and then
    // its first item, with the main window no longer the active one.
    void theContextMenuIsToldAsItOpens_data() { addContextMenuWays(); }
    void theContextMenuIsToldAsItOpens()
    {
        QFETCH(QString, how);
        WindowFixture f;
        QVERIFY(oneRowCurrentInTheFocusedList(f));
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(f.window.get());
        QVERIFY(window->state().active);
        told().clear();

        requestContextMenu(*f.list, how, 1);
        QTRY_VERIFY(openMenu());
        QMenu *menu = openMenu();

        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(menu);
        QCOMPARE(shown->role(), QAccessible::PopupMenu);
        QAccessibleInterface *popup = shown->parent();
        QVERIFY(popup);
        QCOMPARE(popup->role(), QAccessible::Window);
        QVERIFY(popup->state().active);
        QCOMPARE(popup->childCount(), 1);
        QCOMPARE(popup->indexOfChild(shown), 0);
        QCOMPARE(popup->parent(), QAccessible::queryAccessibleInterface(qApp));
        QVERIFY(!window->state().active);

        // Its items as the menu shows them, the active one focused.
        QCOMPARE(shown->childCount(), int(menu->actions().size()));
        QAccessibleInterface *active = nullptr;
        for (int i = 0; i < shown->childCount(); ++i) {
            QAccessibleInterface *item = shown->child(i);
            const QAction *action = menu->actions()[i];
            QCOMPARE(item->role(), action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem);
            QCOMPARE(item->parent(), shown);
            QCOMPARE(shown->indexOfChild(item), i);
            if (action->isSeparator())
                continue;
            QCOMPARE(item->text(QAccessible::Name), action->text());
            QCOMPARE(item->state().disabled, !action->isEnabled());
            QCOMPARE(item->state().focused, action == menu->activeAction());
            if (item->state().focused)
                active = item;
        }
        QVERIFY(active);
        QCOMPARE(active->text(QAccessible::Name), QString("Adresse kopieren"));

        // The menu is told as the focus, and then, apart, its item.
        const auto focusTold = [] {
            std::vector<Told> found;
            for (const Told &t : told())
                if (t.type == QAccessible::Focus)
                    found.push_back(t);
            return found;
        };
        QTRY_VERIFY(!focusTold().empty() && focusTold().back().object == QAccessible::uniqueId(active));
        const std::vector<Told> focus = focusTold();
        const auto toMenu = std::find_if(focus.begin(), focus.end(), [&](const Told &t) {
            return t.object == QAccessible::uniqueId(shown);
        });
        QVERIFY(toMenu != focus.end());
        QVERIFY(focus.back().at - toMenu->at >= MenuAccessibility::kItemAfterMenu.count() - 1);

        menu->close();
        QTRY_VERIFY(!openMenu());
        QVERIFY(window->state().active);
    }

    // Down before the menu has told its first item: the user hears where
    // the key took them, once, and nothing after it.
    void aMoveBeforeTheItemIsToldIsHeardOnce()
    {
        WindowFixture f;
        QVERIFY(oneRowCurrentInTheFocusedList(f));
        QGuiApplication::clipboard()->setText(QStringLiteral("http://host/zwei.bin"));  // "Einfügen" below
        requestContextMenu(*f.list, QStringLiteral("menu key"), 1);
        QTRY_VERIFY(openMenu());
        QMenu *menu = openMenu();
        QAction *first = menu->activeAction();
        QVERIFY(first);
        told().clear();
        QTest::keyClick(menu, Qt::Key_Down);
        QAction *second = menu->activeAction();
        QVERIFY(second && second != first);
        QTest::qWait(int(MenuAccessibility::kItemAfterMenu.count()) * 2);

        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(menu);
        QAccessibleInterface *firstItem = shown->child(int(menu->actions().indexOf(first)));
        QAccessibleInterface *secondItem = shown->child(int(menu->actions().indexOf(second)));
        QVERIFY(toldAbout(firstItem, QAccessible::Focus).empty());
        QCOMPARE(toldAbout(secondItem, QAccessible::Focus).size(), size_t(1));
        menu->close();
        QTRY_VERIFY(!openMenu());
    }

    void focusBackOnTheListTellsTheCurrentCell()
    {
        WindowFixture f;
        QVERIFY(shownActive(f));
        f.handlers().AddDownload("http://host/eins.bin");
        f.list->SetSelectedItem(f.row(1));
        QTRY_VERIFY(f.list->currentIndex().isValid());
        f.window->Add()->setFocus();
        QTRY_VERIFY(f.window->Add()->hasFocus());
        told().clear();
        f.list->setFocus();
        QAccessibleInterface *box = cellOf(f.list, 1, ColURL);
        const auto lastFocus = [] {
            for (auto t = told().rbegin(); t != told().rend(); ++t)
                if (t->type == QAccessible::Focus)
                    return t->object;
            return QAccessible::Id(0);
        };
        // After the list's own report, which would leave the screen reader on it.
        QTRY_COMPARE(lastFocus(), QAccessible::uniqueId(box));
        QCOMPARE(toldAbout(box, QAccessible::Focus).back().child, kColumnCount + ColURL);
        QCOMPARE(toldAbout(QAccessible::queryAccessibleInterface(f.list), QAccessible::Focus).size(), size_t(1));
    }
};

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
