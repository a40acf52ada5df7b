#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The status line and header fields of one HTTP response, built line by line
// as libcurl hands them over.
class ResponseHead {
public:
    // A status line ("HTTP/1.1 404 Not Found") with the status code that
    // libcurl read from it: a new response begins.
    void begin(QByteArrayView statusLine, int status);
    // A header field line, or the continuation of the previous one.
    void addLine(QByteArrayView line);

    int status() const { return status_; }
    // What follows the code, as sent; empty for HTTP/2 and later.
    const QByteArray &reason() const { return reason_; }
    // The trimmed value of the first field of that name, compared without
    // regard to case; nullopt when the response has none.
    std::optional<QString> field(const QString &name) const;
    // The values of every field of that name, in order.
    std::vector<QByteArray> values(QByteArrayView name) const;
    // Replaces every field of that name by one with `value`; none when nullopt.
    void replaceField(QByteArrayView name, const std::optional<QByteArray> &value);

private:
    int status_ = 0;
    QByteArray reason_;
    std::vector<std::pair<QByteArray, QByteArray>> fields_;
};
