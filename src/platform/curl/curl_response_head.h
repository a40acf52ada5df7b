#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The status line and header fields of one HTTP response, built line by line
// as libcurl hands them over. Only lines that read one way are taken: where
// this libcurl and another reader (a proxy, a cache, the server's own
// framework) could read a line differently, the answer cannot be verified
// and the line is refused.
class ResponseHead {
public:
    // What is wrong with a refused line.
    enum class Fault {
        None,
        NotAStatusLine,  // not "HTTP/1.0", "HTTP/1.1" or "HTTP/2", a space, the code libcurl read, text
        NotAField,       // no "name: value" with a name of token characters
        FoldedFirst,     // begins with a blank, but there is no field before it to continue
        FoldedFraming,   // continues a field that decides how the answer is read (see addLine)
        BadCharacter,    // a control character (a lone CR, NUL, ...) in the line
    };

    // A status line ("HTTP/1.1 404 Not Found") with the status code that
    // libcurl read from it: a new response begins. Only a code of 100 to
    // 599 written as three digits, and equal to libcurl's, is accepted; a
    // phrase after it is optional.
    Fault begin(QByteArrayView statusLine, int status);
    // A header field line of the head begun last. A line that begins with
    // a blank continues the field before it (obsolete line folding), which
    // HTTP says to read as one blank: it is joined to that field's value.
    // libcurl acts on the first line of a field alone, so a fold of a field
    // that it and this program both act on (the length, the transfer coding,
    // the range, a redirect's target) would be read two ways, and is refused.
    // Elsewhere a target is read by nobody, and joined like any field.
    Fault addLine(QByteArrayView line);
    // The name of the last field taken: the one that a fold continues.
    QByteArray lastFieldName() const;

    int status() const { return status_; }
    qsizetype fieldCount() const { return qsizetype(fields_.size()); }
    // What follows the code, as sent; empty for HTTP/2 and later.
    const QByteArray &reason() const { return reason_; }
    // The trimmed value of the first field of that name, compared without
    // regard to case; nullopt when the response has none.
    std::optional<QString> field(const QString &name) const;
    // The values of every field of that name, in order.
    std::vector<QByteArray> values(QByteArrayView name) const;
    // Replaces every field of that name by one with `value`; none when nullopt.
    void replaceField(QByteArrayView name, const std::optional<QByteArray> &value);

    // A line as libcurl hands it over, without its line end (LF or CR LF).
    static QByteArrayView withoutLineEnd(QByteArrayView line);

private:
    Fault addFold(QByteArrayView line);

    int status_ = 0;
    QByteArray reason_;
    std::vector<std::pair<QByteArray, QByteArray>> fields_;
};
