#include "platform/curl/body_buffer.h"

BodyBuffer::BodyBuffer(std::function<void()> wakeReader, int maxBlocks, qsizetype blockBytes, Pacing pacing)
    : wakeReader_(std::move(wakeReader)), maxBlocks_(maxBlocks), pacing_(pacing), blocks_(blockBytes)
{
}

// The bytes are copied outside the lock, into the tail of the writer's block
// that no view covers yet; a block that is full is handed over at once, and
// a new one is begun only with room for it.
bool BodyBuffer::write(const char *data, qsizetype size)
{
    while (size > 0) {
        if (blocks_.beginsBlock() && !waitForRoom())
            return false;
        const qsizetype copied = blocks_.extend(written_, data, size);
        data += copied;
        size -= copied;
        if (blocks_.beginsBlock() && !handOver())
            return false;
    }
    return true;
}

bool BodyBuffer::handOver()
{
    std::unique_lock lock(mutex_);
    if (end_ != End::Open) {
        written_ = {};
        return false;
    }
    paceReader(lock, queueWritten());
    return true;
}

// Waits, before a new block is begun, until the buffer has room for it. The
// writer has handed over what it wrote: its last block was full.
bool BodyBuffer::waitForRoom()
{
    std::unique_lock lock(mutex_);
    if (qsizetype(views_.size()) >= maxBlocks_) {
        wakeReaderIfWaiting(lock);  // a full buffer is worth a turn, however few bytes it holds
        writerWaiting_ = true;
        room_.wait(lock, [this] {
            return maxBlocks_ - qsizetype(views_.size()) >= resumeRoom() || end_ != End::Open;
        });
        writerWaiting_ = false;
    }
    return end_ == End::Open;
}

// With the lock held. The reader only takes from the front: the view joins
// the last one or takes a place of its own, which the room checked before
// its block was begun keeps free (if the reader took the block's earlier
// view meanwhile, it took a place with it).
qsizetype BodyBuffer::queueWritten()
{
    const qsizetype queued = written_.size();
    if (queued == 0)
        return 0;
    if (views_.empty() || !views_.back().join(written_))
        views_.push_back(std::move(written_));
    written_ = {};
    return queued;
}

void BodyBuffer::finish(End end)
{
    std::unique_lock lock(mutex_);
    if (end_ == End::Open)
        queueWritten();
    written_ = {};
    blocks_.release();
    if (end_ != End::Open)
        return;
    end_ = end;
    wakeReaderIfWaiting(lock);
}

BodyBuffer::Taken BodyBuffer::take(qsizetype maxBytes)
{
    std::unique_lock lock(mutex_);
    if (end_ == End::Aborted)
        return {{}, End::Aborted};
    if (views_.empty()) {
        readerWaiting_ = end_ == End::Open;
        return {{}, end_};
    }
    // Woken or not, the reader takes what is there and waits no longer.
    readerWaiting_ = false;
    untold_ = 0;
    wakeDue_.reset();
    BodyBytes bytes = views_.front().takeFront(maxBytes);
    if (views_.front().isEmpty())
        views_.pop_front();
    const End end = end_;
    const bool wakeWriter = writerWaiting_ && maxBlocks_ - qsizetype(views_.size()) >= resumeRoom();
    lock.unlock();
    if (wakeWriter)
        room_.notify_one();
    return {std::move(bytes), end};
}

void BodyBuffer::abort()
{
    std::deque<BodyBytes> dropped;
    {
        std::lock_guard lock(mutex_);
        end_ = End::Aborted;
        readerWaiting_ = false;
        wakeDue_.reset();
        dropped.swap(views_);
    }
    room_.notify_all();
}

// Called with the lock held; releases it around the call so that the reader's
// thread is never waited on under the lock.
std::optional<BodyBuffer::Clock::time_point> BodyBuffer::readerWakeDue()
{
    std::lock_guard lock(mutex_);
    return wakeDue_;
}

void BodyBuffer::wakeReaderIfDue()
{
    std::unique_lock lock(mutex_);
    if (wakeDue_ && Clock::now() >= *wakeDue_)
        wakeReaderIfWaiting(lock);
}

void BodyBuffer::paceReader(std::unique_lock<std::mutex> &lock, qsizetype queued)
{
    if (!readerWaiting_ || queued == 0)
        return;
    untold_ += queued;
    if (untold_ >= pacing_.wakeBytes)
        wakeReaderIfWaiting(lock);
    else if (!wakeDue_)
        wakeDue_ = Clock::now() + pacing_.wakeDelay;
}

void BodyBuffer::wakeReaderIfWaiting(std::unique_lock<std::mutex> &lock)
{
    if (!readerWaiting_)
        return;
    readerWaiting_ = false;
    untold_ = 0;
    wakeDue_.reset();
    lock.unlock();
    wakeReader_();
    lock.lock();
}
