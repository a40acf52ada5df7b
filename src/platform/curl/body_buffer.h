#pragma once

#include "base/body_storage.h"
#include "base/memory_bounds.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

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
//
// A wake costs the reader a turn of its thread's event loop, and the writer
// the hand-over. On a link slower than the disk each round of libcurl's work
// brings a few kilobytes, so a waiting reader is woken only once enough has
// gathered to be worth a turn (wakeBytes), or once the first of it has
// waited wakeDelay, or at the end, whichever comes first. The writer's
// thread looks at the clock for the delay (readerWakeDue, wakeReaderIfDue).
class BodyBuffer {
public:
    using Clock = std::chrono::steady_clock;
    struct Pacing {
        qsizetype wakeBytes;
        std::chrono::milliseconds wakeDelay;
    };
    // As much as one of libcurl's reads takes in at full speed, or a tenth
    // of a second: the Progress cell still moves ten times a second on the
    // slowest link, and as often as the list shows it on a fast one.
    static constexpr Pacing kReaderPacing{MemoryBounds::kNetworkReadBytes, std::chrono::milliseconds(100)};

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
                        qsizetype blockBytes = MemoryBounds::kStorageBlockBytes, Pacing pacing = kReaderPacing);

    // Writer: appends all of data, waiting for room as needed. False when the
    // buffer was aborted first.
    bool write(const char *data, qsizetype size);
    // Writer: lets the reader take what was written so far. False when the
    // buffer was aborted first.
    bool handOver();
    // Writer: no more bytes come; what was written can still be taken. The
    // writer lets go of its blocks.
    void finish(End end);
    // Writer: when a waiting reader is to be woken for the bytes handed over
    // that it has not been told of; none when no such wake is pending.
    std::optional<Clock::time_point> readerWakeDue();
    // Writer: wakes the reader once that time has come.
    void wakeReaderIfDue();

    // Reader: up to maxBytes of the oldest bytes, all from one block. With
    // nothing buffered it gives the end state, and while that is Open the
    // reader is woken once something changes.
    Taken take(qsizetype maxBytes);

    // Any thread: wakes a waiting writer, lets go of what is buffered and
    // makes every later call fail.
    void abort();

private:
    bool waitForRoom();
    qsizetype queueWritten();
    void wakeReaderIfWaiting(std::unique_lock<std::mutex> &lock);
    // After a hand-over: wakes a waiting reader for what it has not been
    // told of once that is worth it, or sets the time by which it is told.
    void paceReader(std::unique_lock<std::mutex> &lock, qsizetype queued);
    // A writer that found the buffer full goes on once this many blocks are
    // free, not for every block the reader takes: a thread woken per block
    // costs more than the copy it makes.
    int resumeRoom() const { return std::max(1, maxBlocks_ / 4); }

    const std::function<void()> wakeReader_;
    const int maxBlocks_;
    const Pacing pacing_;
    std::mutex mutex_;
    std::condition_variable room_;
    // Oldest first; one view per block, since a write that goes on where the
    // last one ended joins its view.
    std::deque<BodyBytes> views_;
    End end_ = End::Open;
    bool readerWaiting_ = false;
    qsizetype untold_ = 0;  // bytes handed over since the reader began to wait
    std::optional<Clock::time_point> wakeDue_;  // for those bytes
    bool writerWaiting_ = false;
    BodyBlocks blocks_;  // the writer's own
    BodyBytes written_;  // the writer's own: written, not handed over yet
};
