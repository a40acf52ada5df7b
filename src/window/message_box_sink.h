#pragma once

#include "base/messages.h"

class QWidget;

// The program's messages: a modal box titled "Tobrin" with an OK button.
class MessageBoxSink : public MessageSink {
public:
    explicit MessageBoxSink(QWidget *parent) : parent_(parent) {}
    void show(const QString &text) override;

private:
    QWidget *parent_;
};
