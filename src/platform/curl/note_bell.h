#pragma once

#include <QObject>
#include <functional>

// Rings the owner's thread once for each ring(), from any thread: a queued
// signal of an object that has no other connection and is never
// disconnected. A signal of the transfer component itself would not do: its
// emission on a transfer thread also frees there the connections to the
// component that the owner's thread has dropped meanwhile. Nor would a
// functor posted per ring, which the ringing thread frees after the owner's
// thread has run it.
class NoteBell : public QObject {
    Q_OBJECT
public:
    explicit NoteBell(std::function<void()> answer)
    {
        connect(this, &NoteBell::rung, this, std::move(answer), Qt::QueuedConnection);
    }

    void ring() { Q_EMIT rung(QPrivateSignal()); }

Q_SIGNALS:
    void rung(QPrivateSignal);
};
