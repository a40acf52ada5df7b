#pragma once

#include "base/body_storage.h"
#include "base/memory_bounds.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// The response body on its way from the transfer thread to the window
// thread (steps 1 to 3 in base/body_storage.h). Each write is copied once,
// into the tail of the writer's current block, and the reader takes views of
// it: the window thread copies no body bytes. The writer hands its bytes
// over when a block is full and when it calls handOver() (after each round
// of libcurl's work), not for each write: libcurl writes a chunked body
// chunk by chunk, and a lock and a wake of the reader per byte would cost
// many times the copy. At most `maxBlocks` blocks wait, however few bytes
// each holds, so memory stays the same however large the body is and however
// small the pieces in which it comes. A writer that needs a new block while
// the buffer is full waits until a quarter is free again; the reader never
// waits here but is told, through wakeReader, when bytes or the end arrive
// after it found the buffer empty.
class BodyBuffer {
public:
    enum class End {
        Open,      // more may come
        Complete,  // the body is whole
        Broken,    // the body broke off; the reason is kept elsewhere
        Aborted,   // the request was given up
    };
    struct Taken {
        BodyBytes bytes;  // empty: nothing buffered, and `end` says why
        End end;
    };

    // wakeReader is called on the writer's thread, never under the lock.
    explicit BodyBuffer(std::function<void()> wakeReader, int maxBlocks = MemoryBounds::kBufferedBlocks,
                        qsizetype blockBytes = MemoryBounds::kStorageBlockBytes);

    // Writer: appends all of data, waiting for room as needed. False when the
    // buffer was aborted first.
    bool write(const char *data, qsizetype size);
    // Writer: lets the reader take what was written so far. False when the
    // buffer was aborted first.
    bool handOver();
    // Writer: no more bytes come; what was written can still be taken. The
    // writer lets go of its blocks.
    void finish(End end);

    // Reader: up to maxBytes of the oldest bytes, all from one block. With
    // nothing buffered it gives the end state, and while that is Open the
    // reader is woken once something changes.
    Taken take(qsizetype maxBytes);

    // Any thread: wakes a waiting writer, lets go of what is buffered and
    // makes every later call fail.
    void abort();

private:
    bool waitForRoom();
    void queueWritten();
    void wakeReaderIfWaiting(std::unique_lock<std::mutex> &lock);
    // A writer that found the buffer full goes on once this many blocks are
    // free, not for every block the reader takes: a thread woken per block
    // costs more than the copy it makes.
    int resumeRoom() const { return std::max(1, maxBlocks_ / 4); }

    const std::function<void()> wakeReader_;
    const int maxBlocks_;
    std::mutex mutex_;
    std::condition_variable room_;
    // Oldest first; one view per block, since a write that goes on where the
    // last one ended joins its view.
    std::deque<BodyBytes> views_;
    End end_ = End::Open;
    bool readerWaiting_ = false;
    bool writerWaiting_ = false;
    BodyBlocks blocks_;  // the writer's own
    BodyBytes written_;  // the writer's own: written, not handed over yet
};
