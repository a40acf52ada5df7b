#pragma once

#include "list/list_handlers.h"
#include "support/fake_list.h"
#include "support/recording_messages.h"
#include "support/row_texts.h"
#include "support/scripted_transfer.h"
#include "transfer/transfers.h"

// The list's and the transfers' handlers without a window: an in-memory list
// sorted by URL, as the window sets it up, a scripted transfer component and
// recorded messages, wired as the window wires them.
struct LogicFixture {
    LogicFixture() : handlers(list, messages), transfers(list, inet, messages)
    {
        list.setSorted(true);
        list.onItemCheck = [this](RowId row) { transfers.itemCheck(row); };
        list.onPositionsChanged = [this] { transfers.positionsChanged(); };
        QObject::connect(&inet, &InternetTransfer::StateChanged, &transfers, &Transfers::stateChanged);
        // Every yield processes events, so a test's posted action lands at
        // the chunk it was posted for.
        transfers.yield().setInterval(std::chrono::microseconds(0));
    }

    RowId row(int position) const { return list.Item(position); }
    QString cell(int position, int column) const { return cellText(list, row(position), column); }
    QStringList texts(int position) const { return rowTexts(list, position); }
    // Ticks or unticks a row's check box as a click on it does.
    void click(int position, bool checked) { list.click(row(position), checked); }

    FakeList list;
    ScriptedTransfer inet;
    RecordingMessages messages;
    ListHandlers handlers;
    Transfers transfers;
};
