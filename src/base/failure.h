#pragma once

#include <QString>
#include <exception>

// A failed operation of the list, the transfer component or the runtime.
// It carries the description that the user is shown.
class Failure : public std::exception {
public:
    explicit Failure(QString description) : description_(std::move(description)) {}

    const QString &description() const noexcept { return description_; }
    const char *what() const noexcept override { return "Failure"; }

    // A number that does not fit the integer type that must hold it; `what`
    // tells the user in a sentence what was too big.
    static Failure overflow(const QString &what) { return Failure(QStringLiteral("Überlauf: ") + what); }

private:
    QString description_;
};
