#pragma once

#include <QByteArray>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// The response body on its way from the transfer thread to the window
// thread. Each write is copied once, into a block of its own, which the
// reader then takes as it is: the window thread copies no body bytes. At
// most `capacity` bytes wait, so memory stays the same however large the
// body is. A writer that finds it full waits until a quarter is free again;
// the reader never waits here but is told, through wakeReader, when bytes or
// the end arrive after it found the buffer empty.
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

    // With the output file's blocks this is what a download holds under way
    // at most; blocks are made as they are needed, so a bigger buffer only
    // made long downloads take more memory than short ones (4 MiB: 6 MiB more
    // at 1 GiB than at 16 MiB), for little speed.
    static constexpr qsizetype kDefaultCapacity = qsizetype(2) << 20;
    // The largest block, and the size in which blocks are kept for reuse.
    static constexpr qsizetype kBlockSize = qsizetype(64) << 10;

    // wakeReader is called on the writer's thread, never under the lock.
    explicit BodyBuffer(std::function<void()> wakeReader, qsizetype capacity = kDefaultCapacity);

    // Writer: appends all of data, waiting for room as needed. False when the
    // buffer was aborted first.
    bool write(const char *data, qsizetype size);
    // Writer: no more bytes come; what is buffered can still be taken.
    void finish(End end);

    // Reader: up to maxBytes of the oldest bytes, from one block and sharing
    // its storage. With nothing buffered it gives the end state, and while
    // that is Open the reader is woken once something changes.
    Taken take(qsizetype maxBytes);

    // Any thread: wakes a waiting writer and makes every later call fail.
    void abort();

private:
    void wakeReaderIfWaiting(std::unique_lock<std::mutex> &lock);
    QByteArray filledBlock(const char *data, qsizetype size);
    // A writer that found the buffer full goes on once this much is free,
    // not for every block the reader takes: a thread woken per block costs
    // more than the copy it makes.
    qsizetype resumeRoom() const { return std::max<qsizetype>(1, capacity_ / 4); }

    const std::function<void()> wakeReader_;
    const qsizetype capacity_;
    std::mutex mutex_;
    std::condition_variable room_;
    std::deque<QByteArray> blocks_;  // oldest first
    qsizetype frontTaken_ = 0;       // bytes of the oldest block already taken
    qsizetype size_ = 0;             // bytes waiting, in all blocks
    End end_ = End::Open;
    bool readerWaiting_ = false;
    bool writerWaiting_ = false;
    // The writer's own: blocks it fills again once nobody else holds them
    // (the output file lets go of them on its writer thread). A block freed
    // there would go back to the allocator, which returns its pages to the
    // system and faults them in anew for the next one.
    std::vector<QByteArray> pool_;
    size_t poolNext_ = 0;  // blocks come back in about the order they went
};
