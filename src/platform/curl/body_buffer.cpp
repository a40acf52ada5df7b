#include "platform/curl/body_buffer.h"

BodyBuffer::BodyBuffer(std::function<void()> wakeReader, int maxBlocks, qsizetype blockBytes)
    : wakeReader_(std::move(wakeReader)), maxBlocks_(maxBlocks), blocks_(blockBytes)
{
}

// The bytes are copied outside the lock, into the tail of the writer's block
// that no view covers yet; only handing their view over is under it.
bool BodyBuffer::write(const char *data, qsizetype size)
{
    std::unique_lock lock(mutex_);
    while (size > 0) {
        if (qsizetype(views_.size()) >= maxBlocks_ && !blocks_.continues(views_.back())) {
            writerWaiting_ = true;
            room_.wait(lock, [this] {
                return maxBlocks_ - qsizetype(views_.size()) >= resumeRoom() || end_ != End::Open;
            });
            writerWaiting_ = false;
        }
        if (end_ != End::Open)
            return false;
        lock.unlock();
        BodyBytes bytes = blocks_.append(data, size);
        lock.lock();
        if (end_ == End::Aborted)
            return false;
        data += bytes.size();
        size -= bytes.size();
        // The reader only takes from the front, so the room checked above is
        // still there: the view joins the last one or takes a free place (if
        // the reader took the last one meanwhile, it took a place with it).
        if (views_.empty() || !views_.back().join(bytes))
            views_.push_back(std::move(bytes));
        wakeReaderIfWaiting(lock);
    }
    return true;
}

void BodyBuffer::finish(End end)
{
    std::unique_lock lock(mutex_);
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
        dropped.swap(views_);
    }
    room_.notify_all();
}

// Called with the lock held; releases it around the call so that the reader's
// thread is never waited on under the lock.
void BodyBuffer::wakeReaderIfWaiting(std::unique_lock<std::mutex> &lock)
{
    if (!readerWaiting_)
        return;
    readerWaiting_ = false;
    lock.unlock();
    wakeReader_();
    lock.lock();
}
