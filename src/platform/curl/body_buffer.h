#pragma once

#include <QByteArray>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// The response body on its way from the transfer thread to the window
// thread: a fixed ring, so memory stays the same however large the body is.
// A writer that fills the ring waits until a quarter of it is free again;
// the reader never waits here but is told, through wakeReader, when bytes or
// the end arrive after it found the ring empty.
class BodyBuffer {
public:
    enum class End {
        Open,      // more may come
        Complete,  // the body is whole
        Broken,    // the body broke off; the reason is kept elsewhere
        Aborted,   // the request was given up
    };
    struct Taken {
        QByteArray bytes;  // empty: nothing buffered, and `end` says why
        End end;
    };

    static constexpr qsizetype kDefaultCapacity = qsizetype(4) << 20;

    // wakeReader is called on the writer's thread, never under the lock.
    explicit BodyBuffer(std::function<void()> wakeReader, qsizetype capacity = kDefaultCapacity);

    // Writer: appends all of data, waiting for room as needed. False when the
    // buffer was aborted first.
    bool write(const char *data, qsizetype size);
    // Writer: no more bytes come; what is buffered can still be taken.
    void finish(End end);

    // Reader: up to maxBytes of the oldest bytes. With nothing buffered it
    // gives the end state, and while that is Open the reader is woken once
    // something changes.
    Taken take(qsizetype maxBytes);

    // Any thread: wakes a waiting writer and makes every later call fail.
    void abort();

private:
    void wakeReaderIfWaiting(std::unique_lock<std::mutex> &lock);
    // A writer that found the ring full goes on once this much is free, not
    // for every block the reader takes: a thread woken per block costs more
    // than the copy it makes.
    qsizetype resumeRoom() const { return std::max<qsizetype>(1, capacity_ / 4); }

    const std::function<void()> wakeReader_;
    const qsizetype capacity_;
    const std::unique_ptr<char[]> ring_;
    std::mutex mutex_;
    std::condition_variable room_;
    qsizetype head_ = 0;  // position of the oldest byte
    qsizetype size_ = 0;
    End end_ = End::Open;
    bool readerWaiting_ = false;
    bool writerWaiting_ = false;
};
