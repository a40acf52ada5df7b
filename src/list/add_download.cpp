// Creating download rows: AddDownload, the `Add` button, the end of an
// in-place edit and drops onto the list.
#include "list/download_row.h"
#include "list/list_handlers.h"
#include "list/local_file_name.h"
#include "base/messages.h"

// Creates download rows from a click or a drop and fills in the name once an edit ends. Both ways
// of creating go through AddDownload, which makes the new row current; the edit handler later
// finds its row by that. Failures end in the message sink.
ListHandlers::ListHandlers(DownloadList &list, MessageSink &messages, QObject *parent)
    : QObject(parent), list_(list), messages_(messages)
{
}

void ListHandlers::AddDownload(const QString &url)
{
    // The sort order may place the row anywhere, so the cells are filled through its RowId, not a
    // position.
    const RowId row = list_.Add(url);
    const QString name = LocalFileName(url);
    list_.SetSubItem(row, ColName, name);
    list_.SetSubItem(row, ColSize, CellText::UnknownSize);
    list_.SetSubItem(row, ColStatus, InitialText::Status);
    list_.SetSubItem(row, ColProgress, InitialText::Progress);
    list_.SetSubItem(row, ColPriority, InitialText::Priority);
    list_.SetSelectedItem(row);
    list_.SetSelected(row, false);
}

void ListHandlers::addClicked()
{
    runHandler(messages_, [this] {
        // The row starts with an empty URL; its name is worked out again in afterLabelEdit. It
        // must exist and be current before the edit starts.
        AddDownload(QString());
        list_.SetFocus();
        list_.StartLabelEdit();
    });
}

void ListHandlers::afterLabelEdit(bool &, const QString &newString)
{
    runHandler(messages_, [this, &newString] {
        const std::optional<RowId> row = list_.SelectedItem();
        if (!row)
            throw Failure(QStringLiteral("Es ist keine Zeile ausgewählt"));
        const QString name = LocalFileName(newString);
        list_.SetSubItem(*row, ColName, name);
    });
}

void ListHandlers::dropped(const DropData &data)
{
    try {
        // A drag of several links gives a row for each, in their order.
        if (data.Links().size() > 1) {
            // A failure ends the loop, and rows already added stay.
            for (const QString &link : data.Links())
                AddDownload(link);
            return;
        }
        AddDownload(data.GetData(DropData::vbCFText));
    } catch (const Failure &failure) {
        // Failure must be caught before its base class, whose what() would show only "Failure".
        messages_.show(QStringLiteral("Drop error: ") + failure.description());
    } catch (const std::exception &error) {
        messages_.show(QStringLiteral("Drop error: ") + QString::fromLocal8Bit(error.what()));
    }
}
