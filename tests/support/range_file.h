#pragma once

#include "support/http_fixture.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <mutex>
#include <vector>

// A file that the tests' server hands out whole or in parts, as a server
// that honours Range and If-Range does (206 for a range whose If-Range still
// names the file, 200 with the whole file otherwise), with a mode for each
// other way a server may answer a request for the rest, and a break-off for
// the next answer.
class RangeFile {
public:
    enum class Answer {
        AsAsked,
        Whole,              // 200 with the whole file, whatever was asked
        NotSatisfiable,     // 416 to every range
        OtherStart,         // 206 from one byte later than asked
        OtherTotal,         // 206 that says the file is a byte longer
        NoValidatorInPart,  // 206 without ETag and Last-Modified
        PartWithoutLength,  // 206 without Content-Length, ended by closing
        OtherEtagInPart,    // 206 whose ETag is another
        Redirected,         // a 302 to the redirect target for every range
    };

    RangeFile(HttpFixture &server, QByteArray bytes);
    RangeFile(const RangeFile &) = delete;
    RangeFile &operator=(const RangeFile &) = delete;

    QString url() const { return url_; }
    QByteArray bytes() const;
    // Another file under the address, of the same length or not.
    void setBytes(QByteArray bytes);
    // The ETag and Last-Modified sent; an empty one is not sent.
    void setValidators(QByteArray etag, QByteArray lastModified);
    // The Accept-Ranges sent; none when empty.
    void setAcceptRanges(QByteArray value);
    void setAnswer(Answer answer);
    // Where Answer::Redirected sends a request for a range.
    void setRedirectTarget(QString url);
    // The next answer sends this many bytes of its body, then closes.
    void breakNextAfter(qint64 bodyBytes);
    // Every answer's body goes out in pieces of `piece` bytes, `pause` apart.
    void setPace(qint64 piece, std::chrono::milliseconds pause);

    // Of every request so far: its Range and If-Range, null when it had none.
    std::vector<std::pair<QByteArray, QByteArray>> asked() const;

private:
    void serve(int fd, const HttpFixture::Request &request);

    mutable std::mutex mutex_;
    QByteArray bytes_;
    QByteArray etag_ = "\"v1\"";
    QByteArray lastModified_ = "Mon, 04 Jan 2027 07:00:00 GMT";
    QByteArray acceptRanges_ = "bytes";
    Answer answer_ = Answer::AsAsked;
    QByteArray redirectTarget_;
    qint64 breakAfter_ = -1;
    qint64 piece_ = 0;
    std::chrono::milliseconds pause_{0};
    std::vector<std::pair<QByteArray, QByteArray>> asked_;
    QString url_;  // last: the server may call serve() once it is set
};
