/*
 * Tests how rows get into the download list and how their URL is edited: by direct handler calls,
 * the Add button with its in-place editor, drops and pastes. A test builds a WindowFixture, acts
 * on its window, list or handlers, then compares the row texts, the messages shown and, in some
 * tests, the network requests made. Drop and paste cases describe their data as MIME type and byte
 * pairs, which mimeOf turns into a QMimeData object. Where rows may land anywhere in the sorted
 * list, the tests hold on to a RowId rather than a position.
 */
#include "support/window_fixture.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QStringEncoder>
#include <QtTest>
#include <map>

namespace {
QStringList initialTexts(const QString &url, const QString &name)
{
    return {url, name, "<unbekannt>", "Wartet", "0", "0", ""};
}

// Gives null when the list has no line edit below it. A line edit that exists may still be hidden,
// so tests that expect no open editor check isVisible() as well.
QLineEdit *openEditor(ListView *list)
{
    return list->findChild<QLineEdit *>();
}

// The MIME types a drag source offers, with their bytes.
using MimeForms = QList<std::pair<QString, QByteArray>>;

// The caller owns the result: the drop test keeps it alive while the events run, the paste test
// releases it to the clipboard.
std::unique_ptr<QMimeData> mimeOf(const MimeForms &forms)
{
    auto mime = std::make_unique<QMimeData>();
    for (const auto &[type, bytes] : forms)
        mime->setData(type, bytes);
    return mime;
}

// The URLs of the rows other than `before`, in the order they were added
// (the list keeps its rows sorted by URL; rows are made in the order of
// their ids).
QStringList urlsAddedBeside(WindowFixture &f, RowId before)
{
    std::map<RowId, QString> added;
    for (int position = 1; position <= f.list->Count(); ++position)
        if (f.row(position) != before)
            added[f.row(position)] = f.cell(position, ColURL);
    QStringList urls;
    for (const auto &[id, url] : added)
        urls << url;
    return urls;
}

// Drags the data over the list and drops it there, as the window system
// delivers a drag from another program; true when the list took the drop.
bool dropOntoTheList(WindowFixture &f, QMimeData &mime)
{
    // The events only point to the MIME data, so it must outlive both sendEvent calls. They go to
    // the viewport, the widget inside a Qt scroll area that receives its mouse and drag events.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.list->viewport(), &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(f.list->viewport(), &drop);
    return enter.isAccepted() && drop.isAccepted();
}
}

// QtTest runs the private slots as tests, and a slot with the suffix _data supplies the rows for
// the slot of the same name. A fresh WindowFixture per run keeps rows and messages from leaking
// between tests; the clipboard, however, belongs to the whole process.
class AddingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addDownloadWritesTheInitialRow()
    {
        WindowFixture f;
        f.handlers().AddDownload("http://host/files/setup.exe");
        QCOMPARE(f.list->Count(), 1);
        QCOMPARE(f.texts(1), initialTexts("http://host/files/setup.exe", "files_setup.exe"));
        const RowId row = f.row(1);
        QVERIFY(!f.list->Checked(row));
        QVERIFY(!f.list->Ghosted(row));
        QVERIFY(!f.list->Selected(row));
        // The current row and the selected flag are separate things: the new row is current
        // although Selected() is false for it.
        QCOMPARE(f.list->SelectedItem(), std::optional<RowId>(row));
        // Adding a row must not start a transfer.
        QVERIFY(f.inet->requests.empty());
    }

    void newerRowBecomesCurrentAndOthersKeepTheirSelection()
    {
        WindowFixture f;
        f.handlers().AddDownload("a/first.bin");
        // Selects the first row explicitly, since adding it only made it current. Without this the
        // last check could not show that a later add leaves other rows' selection alone.
        f.list->SetSelected(f.row(1), true);
        f.handlers().AddDownload("b/second.bin");
        // Position 2 is the newer row because b/second.bin sorts after a/first.bin.
        const RowId second = f.list->Item(2);
        QCOMPARE(f.list->Text(second), QString("b/second.bin"));
        QCOMPARE(f.list->SelectedItem(), std::optional<RowId>(second));
        QVERIFY(!f.list->Selected(second));
        QVERIFY(f.list->Selected(f.row(1)));
    }

    // The Add button opens the editor on a new, empty row; the key that ends
    // the edit decides whether the typed URL is kept.
    void addButtonOpensTheEditorOnAnEmptyRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("Return keeps the URL")
            << int(Qt::Key_Return) << initialTexts("http://host/pub/tool.tar.gz", "pub_tool.tar.gz");
        QTest::newRow("Escape leaves the row empty") << int(Qt::Key_Escape) << initialTexts("", "");
    }
    void addButtonOpensTheEditorOnAnEmptyRow()
    {
        QFETCH(int, key);
        QFETCH(QStringList, texts);
        WindowFixture f;
        // The window must really be on screen, because the editor can only get the keyboard focus
        // in an exposed window.
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QTest::mouseClick(f.window->Add(), Qt::LeftButton);
        QCOMPARE(f.list->Count(), 1);
        // The row exists with its initial texts while the editor is still open, so Escape has a
        // row to leave behind, not one to remove.
        QCOMPARE(f.texts(1), initialTexts("", ""));
        QLineEdit *editor = openEditor(f.list);
        QVERIFY(editor);
        // Focus may arrive only after some event processing, hence the polling form of the check.
        QTRY_VERIFY(editor->hasFocus());

        QTest::keyClicks(editor, "http://host/pub/tool.tar.gz");
        QTest::keyClick(editor, Qt::Key(key));
        QTRY_COMPARE(f.texts(1), texts);
        QCOMPARE(f.list->Count(), 1);
        QVERIFY(f.messages->shown.isEmpty());
    }

    void editChangesOnlyUrlAndName()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.handlers().AddDownload("host/old/file.bin");
        const RowId row = f.row(1);
        // Values that differ from those of a new row, so that an edit which wrongly reset the row
        // would show up in the comparison below.
        f.list->SetSubItem(row, ColSize, "1234");
        f.list->SetSubItem(row, ColStatus, "Fertig");
        f.list->SetSubItem(row, ColProgress, "1234");
        f.list->SetChecked(row, true);
        f.list->SetGhosted(row, true);

        f.list->SetFocus();
        QTest::keyClick(f.list, Qt::Key_Return);
        QLineEdit *editor = openEditor(f.list);
        QVERIFY(editor);
        // Selects the old URL so that the typed text replaces it instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, "host/new/other-name.iso");
        QTest::keyClick(editor, Qt::Key_Return);

        QTRY_COMPARE(f.texts(1), (QStringList{"host/new/other-name.iso", "other-name.iso", "1234", "Fertig",
                                          "1234", "0", ""}));
        // The id taken before the edit still names the row, and both flags outlive the change of
        // URL.
        QVERIFY(f.list->Checked(row));
        QVERIFY(f.list->Ghosted(row));
        QVERIFY(f.inet->requests.empty());
    }

    // The click that ends the edit also goes to another row. The derived name must go to the row
    // that was edited, not to the one just clicked, so both names are checked.
    void editEndedByClickingAnotherRowNamesTheEditedRow()
    {
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.handlers().AddDownload("h/a/one.bin");
        f.handlers().AddDownload("h/b/two.bin");
        f.list->SetSelectedItem(f.row(1));
        f.list->SetFocus();
        QTest::keyClick(f.list, Qt::Key_Return);
        QLineEdit *editor = openEditor(f.list);
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "h/a/renamed.bin");
        // Model rows count from 0, so index 1 is the row at list position 2.
        const QRect second = f.list->visualRect(f.list->rows().index(1, ColStatus));
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, second.center());
        // Positions stay valid after the edit because h/a/renamed.bin still sorts before
        // h/b/two.bin.
        QTRY_COMPARE(f.cell(1, ColURL), QString("h/a/renamed.bin"));
        QCOMPARE(f.cell(1, ColName), QString("a_renamed.bin"));
        QCOMPARE(f.cell(2, ColName), QString("b_two.bin"));
    }

    void editWithOverflowingUrlIsReported()
    {
        WindowFixture f;
        f.handlers().AddDownload("host/a.bin");
        bool cancel = false;
        // The smallest length that fails: 32766 characters put the slash at position 32767,
        // counted from 1, one beyond the limit named in the message.
        const QString tooLong = QString(32766, 'x') + "/a.bin";
        f.handlers().afterLabelEdit(cancel, tooLong);
        // The overflow is reported but does not cancel the edit, and the name cell keeps the value
        // it had from host/a.bin.
        QVERIFY(!cancel);
        QCOMPARE(f.messages->shown, QStringList{"Überlauf: Die Adresse ist zu lang, um daraus einen Dateinamen "
                                                "zu bilden (ihr letzter „/“ steht an Position 32767, möglich sind höchstens 32766)"});
        QCOMPARE(f.cell(1, ColName), QString("a.bin"));
    }

    void dropAddsOneRowWithTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("a link") << "http://host/files/setup.exe" << "files_setup.exe";
        // The name comes from the end of the whole text, so the second line supplies both parts of
        // b_y.bin.
        QTest::newRow("several lines stay one URL") << "http://a/x.bin\nhttp://b/y.bin" << "b_y.bin";
        QTest::newRow("blanks are kept") << "  http://host/f.zip " << "host_f.zip ";
    }
    void dropAddsOneRowWithTheWholeText()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // Puts the focus somewhere other than the list, so that the last check can prove that a
        // drop does not take it away.
        f.window->Add()->setFocus();
        QMimeData mime;
        mime.setText(text);
        QVERIFY(dropOntoTheList(f, mime));
        QTRY_COMPARE(f.list->Count(), 1);
        QCOMPARE(f.texts(1), initialTexts(text, name));
        QVERIFY(f.messages->shown.isEmpty());
        // Either no editor was ever created or the existing one is hidden; both count as not open.
        QVERIFY(!openEditor(f.list) || !openEditor(f.list)->isVisible());
        QVERIFY(f.window->Add()->hasFocus());
    }

    // Drags as browsers, file managers and Qt programs make them: a real
    // text is taken whole; a text that is just the dragged links, or an
    // empty or missing one, gives way to the links, a row for each; an empty
    // text without links is an empty row.
    void dropOfLinks_data()
    {
        QTest::addColumn<MimeForms>("forms");
        // With no URLs expected, the drop events are still accepted; the refusal shows as a
        // message and as no added row. An empty list therefore differs from a list holding one
        // empty string, which stands for one added empty row.
        QTest::addColumn<QStringList>("urls");  // the rows added, in their order; none: the drop is refused
        const QByteArray tool = "http://host/pub/tool.tar.gz";
        const QByteArray mozUrl = tool + "\nTool for everything";
        const QStringList toolOnly{QString(tool)};
        QTest::newRow("uri-list with comment lines")
            << MimeForms{{"text/uri-list", "# dragged from the file manager\r\n" + tool + "\r\n"}} << toolOnly;
        QTest::newRow("uri-list with several links: a row each, in order")
            << MimeForms{{"text/uri-list", "http://b/y.bin\r\n# second\r\nhttp://a/x.bin\r\n"}}
            << QStringList{"http://b/y.bin", "http://a/x.bin"};
        // The encoder writes no byte order mark by default, so the reader has to tell this form
        // from the UTF-8 one below by the bytes alone.
        QTest::newRow("moz-url in UTF-16 as Firefox makes it")
            << MimeForms{{"text/x-moz-url", QStringEncoder(QStringConverter::Utf16LE)(QString(mozUrl))}} << toolOnly;
        QTest::newRow("moz-url in UTF-16 with byte order mark")
            << MimeForms{{"text/x-moz-url", QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(
                                                QString(mozUrl))}}
            << toolOnly;
        QTest::newRow("moz-url in UTF-8") << MimeForms{{"text/x-moz-url", mozUrl}} << toolOnly;
        QTest::newRow("moz-url beside the uri-list the window system made of it")
            << MimeForms{{"text/x-moz-url", mozUrl}, {"text/uri-list", tool + "\r\nTool for everything\r\n"}}
            << toolOnly;
        // Links and titles alternate line by line, so only the first and third lines become rows.
        QTest::newRow("moz-url with several links")
            << MimeForms{{"text/x-moz-url", "http://b/y.bin\nWhy\nhttp://a/x.bin\nEx"}}
            << QStringList{"http://b/y.bin", "http://a/x.bin"};
        QTest::newRow("uri-list made of a moz-url in UTF-8: the title is no URI")
            << MimeForms{{"text/uri-list", tool + "\nTool for everything\n"}} << toolOnly;
        QTest::newRow("uri-list made of a moz-url: a one-word title")
            << MimeForms{{"text/uri-list", tool + "\nTool"}} << toolOnly;
        // The title has the shape of a URI with the scheme "Datei", so looking for a colon would
        // not be enough to tell a title from a link.
        QTest::newRow("uri-list made of a moz-url: a title with a colon, as a wiki names its pages")
            << MimeForms{{"text/uri-list", "http://host/wiki/Datei:Beispiel.jpg\nDatei:Beispiel.jpg\n"}}
            << QStringList{"http://host/wiki/Datei:Beispiel.jpg"};
        // Two equal lines must give one row, not two.
        QTest::newRow("uri-list made of a moz-url: the title is the link")
            << MimeForms{{"text/uri-list", tool + "\n" + tool + "\n"}} << toolOnly;
        QTest::newRow("Qt's drag of links: the text is the links")
            << MimeForms{{"text/plain", "http://a/1.bin\nhttp://b/2.bin\nhttp://c/3.bin\n"},
                         {"text/uri-list", "http://a/1.bin\r\nhttp://b/2.bin\r\nhttp://c/3.bin\r\n"}}
            << QStringList{"http://a/1.bin", "http://b/2.bin", "http://c/3.bin"};
        // %C3%A4 is the UTF-8 form of ä and %20 a blank, so text and links match only after
        // percent-decoding. The rows take the readable spelling from the text.
        QTest::newRow("the text is the links in their readable form")
            << MimeForms{{"text/plain", "http://host/\u00e4 b.bin\r\nhttp://x/y.bin"},
                         {"text/uri-list", "http://host/%C3%A4%20b.bin\r\nhttp://x/y.bin\r\n"}}
            << QStringList{"http://host/\u00e4 b.bin", "http://x/y.bin"};
        QTest::newRow("the text is the one link and a line break")
            << MimeForms{{"text/plain", tool + "\n"}, {"text/uri-list", tool + "\r\n"}} << toolOnly;
        // Blank lines, including one that holds just a space, neither break the match with the
        // links nor become rows.
        QTest::newRow("the text is the links with blank lines between and after")
            << MimeForms{{"text/plain", "http://a/1.bin\r\n\r\nhttp://b/2.bin\n \n\n"},
                         {"text/uri-list", "http://a/1.bin\r\nhttp://b/2.bin\r\n"}}
            << QStringList{"http://a/1.bin", "http://b/2.bin"};
        QTest::newRow("a text that is more than its links stays whole")
            << MimeForms{{"text/plain", "http://a/1.bin\nhttp://b/2.bin\nboth"},
                         {"text/uri-list", "http://a/1.bin\r\nhttp://b/2.bin\r\n"}}
            << QStringList{"http://a/1.bin\nhttp://b/2.bin\nboth"};
        // The comparison respects order: the same two links swapped count as a real text and give
        // a single row.
        QTest::newRow("a text with the links in another order stays whole")
            << MimeForms{{"text/plain", "http://b/2.bin\nhttp://a/1.bin"},
                         {"text/uri-list", "http://a/1.bin\r\nhttp://b/2.bin\r\n"}}
            << QStringList{"http://b/2.bin\nhttp://a/1.bin"};
        QTest::newRow("empty text beside a uri-list")
            << MimeForms{{"text/plain", ""}, {"text/uri-list", tool + "\r\n"}} << toolOnly;
        QTest::newRow("empty text beside a moz-url")
            << MimeForms{{"text/plain", ""}, {"text/x-moz-url", mozUrl}} << toolOnly;
        QTest::newRow("a real text wins over the links")
            << MimeForms{{"text/plain", "http://other/file.iso"}, {"text/uri-list", tool + "\r\n"}}
            << QStringList{"http://other/file.iso"};
        QTest::newRow("empty text alone: an empty row") << MimeForms{{"text/plain", ""}} << QStringList{""};
        // The moz-url holds only an empty line and so no link, which leaves the empty text to
        // decide.
        QTest::newRow("empty text, empty moz-url: an empty row")
            << MimeForms{{"text/plain", ""}, {"text/x-moz-url", "\n"}} << QStringList{""};
        QTest::newRow("only comment lines") << MimeForms{{"text/uri-list", "# nothing here\r\n"}} << QStringList();
        QTest::newRow("no text form at all")
            << MimeForms{{"application/octet-stream", QByteArray("\x01\x02", 2)}} << QStringList();
    }
    void dropOfLinks()
    {
        QFETCH(MimeForms, forms);
        QFETCH(QStringList, urls);
        WindowFixture f;
        f.handlers().AddDownload("http://host/before.bin");
        const RowId before = f.row(1);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const std::unique_ptr<QMimeData> mime = mimeOf(forms);
        QVERIFY(dropOntoTheList(f, *mime));
        if (urls.isEmpty()) {
            QTRY_COMPARE(f.messages->shown, QStringList{"Drop error: Die abgelegten Daten enthalten keinen Text"});
            QCOMPARE(f.list->Count(), 1);
        } else {
            // The earlier row counts too, hence the 1. Polling allows for rows that appear only
            // after the drop event has returned.
            QTRY_COMPARE(f.list->Count(), 1 + int(urls.size()));
            QVERIFY(f.messages->shown.isEmpty());
        }
        QCOMPARE(urlsAddedBeside(f, before), urls);
        QCOMPARE(f.texts(f.list->Index(before)), initialTexts("http://host/before.bin", "host_before.bin"));
    }

    // Ctrl+V (and Shift+Insert) on the list adds what dropping the
    // clipboard's data would: the same rules, the same error.
    void pasteIsADropOfTheClipboard_data()
    {
        QTest::addColumn<MimeForms>("forms");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("urls");     // the rows added, in their order
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        QTest::newRow("a link")
            << MimeForms{{"text/plain", "http://host/files/setup.exe"}} << "Ctrl+V"
            << QStringList{"http://host/files/setup.exe"} << none;
        QTest::newRow("a link, Shift+Insert")
            << MimeForms{{"text/plain", "http://host/files/setup.exe"}} << "Shift+Ins"
            << QStringList{"http://host/files/setup.exe"} << none;
        QTest::newRow("links copied in a Qt program: a row each")
            << MimeForms{{"text/plain", "http://a/1.bin\nhttp://b/2.bin\n"},
                         {"text/uri-list", "http://a/1.bin\r\nhttp://b/2.bin\r\n"}}
            << "Ctrl+V" << QStringList{"http://a/1.bin", "http://b/2.bin"} << none;
        QTest::newRow("a text of several lines stays one row")
            << MimeForms{{"text/plain", "http://a/1.bin\nhttp://b/2.bin"}} << "Ctrl+V"
            << QStringList{"http://a/1.bin\nhttp://b/2.bin"} << none;
        QTest::newRow("no text form")
            << MimeForms{{"application/octet-stream", QByteArray("\x01\x02", 2)}} << "Ctrl+V" << QStringList()
            << QStringList{"Drop error: Die abgelegten Daten enthalten keinen Text"};
        // Unlike data without a text form, a clipboard with no formats gives no error message.
        QTest::newRow("an empty clipboard pastes nothing") << MimeForms{} << "Ctrl+V" << QStringList() << none;
    }
    void pasteIsADropOfTheClipboard()
    {
        QFETCH(MimeForms, forms);
        QFETCH(QString, keys);
        QFETCH(QStringList, urls);
        QFETCH(QStringList, messages);
        WindowFixture f;
        f.handlers().AddDownload("http://host/before.bin");
        const RowId before = f.row(1);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        // The clipboard takes ownership of the data, hence release().
        QGuiApplication::clipboard()->setMimeData(mimeOf(forms).release());
        // Reads the formats back, because on a platform that does not keep the data the checks
        // below would fail for reasons unrelated to pasting.
        if (QGuiApplication::clipboard()->mimeData()->formats().size() != forms.size())
            QSKIP("this platform has no clipboard");
        f.list->setFocus();
        QTest::keySequence(f.list, QKeySequence(keys));
        // Compared without polling: the paste must be finished by the time the key event has been
        // handled.
        QCOMPARE(f.messages->shown, messages);
        QCOMPARE(urlsAddedBeside(f, before), urls);
        QCOMPARE(f.texts(f.list->Index(before)), initialTexts("http://host/before.bin", "host_before.bin"));
        // Like a drop, a paste opens no editor.
        QVERIFY(!openEditor(f.list) || !openEditor(f.list)->isVisible());
    }

    // The URL is written before the name is derived, so a failure in that step leaves a row with
    // just its URL; the status and number cells stay empty instead of getting their initial texts.
    // The message is the one an overlong edit gives, with "Drop error: " in front.
    void dropFailingInsideAddDownloadKeepsTheRow()
    {
        WindowFixture f;
        const QString tooLong = QString(40000, 'x') + "/a.bin";
        // Calls the handler directly, so neither a visible window nor drag events are needed.
        f.handlers().dropped(DropData::fromText(tooLong));
        QCOMPARE(f.messages->shown, QStringList{"Drop error: Überlauf: Die Adresse ist zu lang, um daraus einen Dateinamen "
                                                "zu bilden (ihr letzter „/“ steht an Position 40001, möglich sind höchstens 32766)"});
        QCOMPARE(f.list->Count(), 1);
        QCOMPARE(f.texts(1), (QStringList{tooLong, "", "", "", "", "", ""}));
    }
};

// Supplies main() with an application object, which the widgets need. The moc include must follow
// the class, as the generated code refers to its full definition.
QTEST_MAIN(AddingTest)
#include "tst_adding.moc"
