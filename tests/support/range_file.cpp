/*
 * Answers requests for one in-memory file, with the ways a server may treat a range request
 * selectable by the test. The constructor registers serve() as a handler, and the setters change
 * what the next call of it will do. Since serve() takes a descriptor and may run beside the test,
 * the settings and the log of requests share one mutex. serve() builds its answer under that lock,
 * then releases it and sends.
 */
#include "support/range_file.h"

#include "support/loopback_listener.h"

#include <QRegularExpression>
#include <thread>

RangeFile::RangeFile(HttpFixture &server, QByteArray bytes) : bytes_(std::move(bytes))
{
    // The handler holds a bare this pointer, so the object has to outlive the requests the server
    // passes to it.
    url_ = server.url(server.addHandler([this](int fd, const HttpFixture::Request &request) { serve(fd, request); }));
}

QByteArray RangeFile::bytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

void RangeFile::setBytes(QByteArray bytes)
{
    std::lock_guard lock(mutex_);
    bytes_ = std::move(bytes);
}

void RangeFile::setValidators(QByteArray etag, QByteArray lastModified)
{
    std::lock_guard lock(mutex_);
    etag_ = std::move(etag);
    lastModified_ = std::move(lastModified);
}

void RangeFile::setAcceptRanges(QByteArray value)
{
    std::lock_guard lock(mutex_);
    acceptRanges_ = std::move(value);
}

void RangeFile::setAnswer(Answer answer)
{
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

void RangeFile::setRedirectTarget(QString url)
{
    std::lock_guard lock(mutex_);
    redirectTarget_ = url.toUtf8();
}

void RangeFile::breakNextAfter(qint64 bodyBytes)
{
    std::lock_guard lock(mutex_);
    // Good for one answer: serve() puts the value back to -1 when it uses it, and 0 sends the head
    // alone.
    breakAfter_ = bodyBytes;
}

void RangeFile::setPace(qint64 piece, std::chrono::milliseconds pause)
{
    std::lock_guard lock(mutex_);
    piece_ = piece;
    pause_ = pause;
}

std::vector<std::pair<QByteArray, QByteArray>> RangeFile::asked() const
{
    std::lock_guard lock(mutex_);
    return asked_;
}

void RangeFile::serve(int fd, const HttpFixture::Request &request)
{
    std::unique_lock lock(mutex_);
    const QByteArray range = request.header("Range");
    const QByteArray ifRange = request.header("If-Range");
    asked_.emplace_back(range, ifRange);
    // This copy keeps the answer consistent if setBytes() swaps the file while the body is still
    // being sent.
    const QByteArray bytes = bytes_;
    const qint64 total = bytes.size();
    // Only an open-ended range matches: "bytes=500-" does, while "bytes=0-99" and "bytes=-5" get
    // the whole file.
    static const QRegularExpression fromOn(QStringLiteral("^bytes=([0-9]+)-$"));
    const QRegularExpressionMatch match = fromOn.match(QString::fromLatin1(range));
    // The emptiness checks keep a validator that is not sent from matching an empty If-Range.
    const bool stillTheFile = ifRange.isNull() || (!etag_.isEmpty() && ifRange == etag_) ||
                              (!lastModified_.isEmpty() && ifRange == lastModified_);
    // -1 stands for no usable range and leads to the 200 branch below, whatever the answer mode.
    qint64 start = match.hasMatch() && stillTheFile ? match.captured(1).toLongLong() : -1;

    QByteArray head;
    QByteArray extra;  // sent after the file's bytes
    QByteArray validators;
    if (!etag_.isEmpty())
        validators += "ETag: " + etag_ + "\r\n";
    if (!lastModified_.isEmpty())
        validators += "Last-Modified: " + lastModified_ + "\r\n";
    if (!acceptRanges_.isEmpty())
        validators += "Accept-Ranges: " + acceptRanges_ + "\r\n";
    if (start >= 0 && answer_ == Answer::Redirected) {
        head = "HTTP/1.1 302 Found\r\nLocation: " + redirectTarget_ + "\r\nContent-Length: 0\r\n\r\n";
        start = total;  // no body
    } else if (start >= 0 && answer_ == Answer::NotSatisfiable) {
        head = "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */" + QByteArray::number(total) +
               "\r\nContent-Length: 0\r\n\r\n";
        start = total;  // no body
    } else if (start >= 0 && start < total && answer_ != Answer::Whole) {
        // Asked from 100, this mode sends from 101, and Content-Range says 101 as well.
        if (answer_ == Answer::OtherStart)
            ++start;
        // A file a byte longer than before, its rest sent as asked.
        const qint64 end = answer_ == Answer::OtherTotal ? total + 1 : total;
        const QByteArray partValidators = answer_ == Answer::NoValidatorInPart ? QByteArray()
                                          : answer_ == Answer::OtherEtagInPart
                                              ? QByteArray(validators).replace(etag_, "\"other\"")
                                              : validators;
        // With 1000 bytes asked from 400, OtherTotal gives "bytes 400-1000/1001" and a length of
        // 601: the 600 real bytes and one 'x'.
        head = "HTTP/1.1 206 Partial Content\r\n" + partValidators + "Content-Range: bytes " +
               QByteArray::number(start) + '-' + QByteArray::number(end - 1) + '/' + QByteArray::number(end) +
               (answer_ == Answer::PartWithoutLength ? QByteArray("\r\n\r\n")
                                                     : "\r\nContent-Length: " + QByteArray::number(end - start) +
                                                           "\r\n\r\n");
        extra = QByteArray(end - total, 'x');
    } else {
        start = 0;
        head = "HTTP/1.1 200 OK\r\n" + validators + "Content-Length: " + QByteArray::number(total) + "\r\n\r\n";
    }
    QByteArray body = bytes.mid(start) + extra;
    // The head is already built, so its Content-Length still promises the full body and the client
    // can notice the shortfall.
    if (breakAfter_ >= 0)
        body.truncate(std::exchange(breakAfter_, -1));
    const qint64 piece = piece_ > 0 ? piece_ : std::max<qint64>(body.size(), 1);
    const std::chrono::milliseconds pause = pause_;
    // Sending and pausing with the mutex held would block the setters and asked() until the body
    // is out.
    lock.unlock();
    if (!sendAll(fd, head))
        return;
    // A body of 2500 bytes in pieces of 1000 goes out as 1000, 1000 and 500, with two pauses
    // between them.
    for (qint64 at = 0; at < body.size(); at += piece) {
        if (at > 0)
            std::this_thread::sleep_for(pause);
        if (!sendAll(fd, QByteArrayView(body).sliced(at, std::min(piece, body.size() - at))))
            return;
    }
}
