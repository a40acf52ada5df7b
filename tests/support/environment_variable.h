#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

// One environment variable set (or, for no value, unset) for the object's
// lifetime, and then as it was; nothing is done for an empty name. The
// programs the test starts see it.
class EnvironmentVariable {
public:
    EnvironmentVariable(QByteArray name, const std::optional<QByteArray> &value) : name_(std::move(name))
    {
        if (name_.isEmpty())
            return;
        if (qEnvironmentVariableIsSet(name_.constData()))
            previous_ = qgetenv(name_.constData());
        set(value);
    }
    ~EnvironmentVariable()
    {
        if (!name_.isEmpty())
            set(previous_);
    }
    EnvironmentVariable(const EnvironmentVariable &) = delete;
    EnvironmentVariable &operator=(const EnvironmentVariable &) = delete;

private:
    void set(const std::optional<QByteArray> &value)
    {
        if (value)
            qputenv(name_.constData(), *value);
        else
            qunsetenv(name_.constData());
    }

    QByteArray name_;
    std::optional<QByteArray> previous_;
};
