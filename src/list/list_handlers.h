#pragma once

#include "list/download_list.h"
#include "list/drop_data.h"

#include <QObject>

class MessageSink;

// The download list's own handlers: adding rows (the `Add` button, the end
// of an in-place edit, drops) and removing, editing and sorting them (the
// `Del` button, keys, header clicks).
class ListHandlers : public QObject {
    Q_OBJECT
public:
    ListHandlers(DownloadList &list, MessageSink &messages, QObject *parent = nullptr);

    // Appends a download row for url; failures reach the caller.
    void AddDownload(const QString &url);

public Q_SLOTS:
    void addClicked();
    void afterLabelEdit(bool &cancel, const QString &newString);
    void dropped(const DropData &data);
    void delClicked();
    void keyDown(ListKey key, Qt::KeyboardModifiers shift);
    void columnClick(int headerIndex);

private:
    void removeSelected();

    DownloadList &list_;
    MessageSink &messages_;
};
