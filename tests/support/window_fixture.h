#pragma once

#include "list/download_row.h"
#include "list/list_handlers.h"
#include "platform/listview/list_view.h"
#include "support/check_box.h"
#include "support/recording_messages.h"
#include "support/row_texts.h"
#include "support/scripted_transfer.h"
#include "transfer/transfers.h"
#include "window/varkel.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <memory>

// The main window with a scripted transfer component and the messages it
// would show recorded instead of shown in boxes.
struct WindowFixture {
    WindowFixture()
    {
        auto scripted = std::make_unique<ScriptedTransfer>();
        auto recorder = std::make_unique<RecordingMessages>();
        inet = scripted.get();
        messages = recorder.get();
        window = std::make_unique<Varkel>(std::move(scripted), std::move(recorder));
        list = window->List();
        // Every yield processes events, so a test's posted action lands at
        // the chunk it was posted for.
        window->transfers().yield().setInterval(std::chrono::microseconds(0));
    }

    ListHandlers &handlers() { return window->listHandlers(); }
    Transfers &transfers() { return window->transfers(); }

    RowId row(int position) const { return list->Item(position); }
    QString cell(int position, int column) const { return cellText(*list, row(position), column); }
    QStringList texts(int position) const { return rowTexts(*list, position); }
    // Ticks or unticks a row's check box as a click on it does.
    void click(int position, bool checked)
    {
        clickCheckBox(*list, row(position), checked);
    }

    std::unique_ptr<Varkel> window;
    ListView *list = nullptr;
    ScriptedTransfer *inet = nullptr;
    RecordingMessages *messages = nullptr;
};
