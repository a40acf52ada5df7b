// Acting on existing rows: removing the selected ones, the list's keys and
// choosing the sort column.
#include "list/list_handlers.h"
#include "list/local_file_name.h"
#include "base/messages.h"

void ListHandlers::delClicked()
{
    runHandler(messages_, [this] { removeSelected(); });
}

// Walks the list from the top; after a removal the next row has moved up
// into the same position, so the position is examined again. The selected
// rows that follow each other are removed together, which the list does in
// one step rather than once for every row.
void ListHandlers::removeSelected()
{
    int position = 1;
    while (position <= list_.Count()) {
        int run = 0;
        while (position + run <= list_.Count() && list_.Selected(list_.Item(position + run)))
            ++run;
        if (run > 0) {
            list_.RemoveRun(position, run);
            continue;
        }
        if (position == kMaxTextPosition)
            throw Failure::overflow(QStringLiteral("Beim Löschen lassen sich höchstens %1 Zeilen durchsehen; "
                                                   "die Zeilen danach blieben ungeprüft")
                                        .arg(kMaxTextPosition));
        ++position;
    }
}

void ListHandlers::keyDown(ListKey key, Qt::KeyboardModifiers)
{
    // Modifier keys make no difference: Shift+Delete removes like Delete.
    runHandler(messages_, [this, key] {
        if (key == ListKey::Enter)
            list_.StartLabelEdit();
        else if (key == ListKey::Delete)
            removeSelected();
    });
}

void ListHandlers::columnClick(int headerIndex)
{
    // Header positions count from 1, sort keys from 0 (the URL column):
    // a click sorts by the clicked column itself.
    runHandler(messages_, [this, headerIndex] { list_.SetSortKey(headerIndex - 1); });
}
