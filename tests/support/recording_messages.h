#pragma once

#include "base/messages.h"

#include <QStringList>

// Keeps the messages a handler would have shown in a box.
class RecordingMessages : public MessageSink {
public:
    void show(const QString &text) override { shown << text; }
    QStringList shown;
};
