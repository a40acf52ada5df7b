#pragma once

#include "list/download_row.h"
#include "list/list_handlers.h"
#include "platform/curl/curl_transfer.h"
#include "platform/listview/list_view.h"
#include "support/check_box.h"
#include "support/recording_messages.h"
#include "window/varkel.h"

#include <QtTest>
#include <chrono>
#include <memory>

namespace HttpWindowWait {
inline constexpr int kWaitMs = 20000;   // bounds every wait for a transfer's end
inline constexpr int kSettleMs = 150;   // time for a late report to spoil the row
}

// The main window with the real transfer component, its messages recorded.
struct HttpWindow {
    explicit HttpWindow(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        auto curl = std::make_unique<CurlTransfer>();
        curl->setRequestTimeout(timeout);
        auto recorder = std::make_unique<RecordingMessages>();
        messages = recorder.get();
        window = std::make_unique<Varkel>(std::move(curl), std::move(recorder));
        list = window->List();
        QObject::connect(&window->Inet1(), &InternetTransfer::StateChanged, [this](int) { ++reports; });
    }

    RowId add(const QString &url)
    {
        window->listHandlers().AddDownload(url);
        return *list->SelectedItem();
    }
    // Ticks or unticks the row's check box as a click does.
    void click(RowId row, bool checked)
    {
        clickCheckBox(*list, row, checked);
    }
    // The end of an in-place edit of the row's URL, as the list reports it.
    void edit(RowId row, const QString &url)
    {
        list->SetSelectedItem(row);
        bool cancel = false;
        Q_EMIT list->AfterLabelEdit(cancel, url);
        if (!cancel)
            list->SetText(row, url);
    }
    bool idle() const { return window->Inet1().Tag().isEmpty(); }
    // Runs the events until the row is unticked and the slot free.
    bool waitForEnd(RowId row, int ms = HttpWindowWait::kWaitMs)
    {
        return QTest::qWaitFor([&] { return idle() && !list->Checked(row); }, ms);
    }
    // Ticks the row and runs the events until its transfer is over: the row
    // unticked and the slot free, and no late report left to change it.
    bool download(RowId row)
    {
        click(row, true);
        const bool ended = QTest::qWaitFor([&] { return !list->Checked(row) && idle(); }, HttpWindowWait::kWaitMs);
        QTest::qWait(HttpWindowWait::kSettleMs);
        return ended && !list->Checked(row) && idle();
    }
    QString cell(RowId row, int column) const { return list->SubItem(row, column); }
    QString status(RowId row) const { return cell(row, ColStatus); }

    std::unique_ptr<Varkel> window;
    ListView *list = nullptr;
    RecordingMessages *messages = nullptr;
    int reports = 0;  // state notifications of Inet1
};
