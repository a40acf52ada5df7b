#pragma once

#include "base/failure.h"

#include <QString>
#include <exception>
#include <new>

// Where handlers report to the user: a modal box with the title "Tobrin" and
// an OK button in the program, a recorder in tests.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(const QString &text) = 0;
};

// Runs a handler that has no error handling of its own: a failure ends it
// and is shown with its description, and the program goes on.
template <typename Handler>
void runHandler(MessageSink &messages, Handler &&handler) noexcept
{
    try {
        handler();
    } catch (const Failure &failure) {
        messages.show(failure.description());
    } catch (const std::bad_alloc &) {
        messages.show(QStringLiteral("Nicht genügend Arbeitsspeicher"));
    } catch (const std::exception &error) {
        messages.show(QString::fromLocal8Bit(error.what()));
    }
}
