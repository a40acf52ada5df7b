#include "platform/curl/body_buffer.h"

#include <algorithm>
#include <cstring>

BodyBuffer::BodyBuffer(std::function<void()> wakeReader, qsizetype capacity)
    : wakeReader_(std::move(wakeReader)),
      capacity_(capacity),
      ring_(std::make_unique_for_overwrite<char[]>(size_t(capacity)))
{
}

// There is one writer and one reader: the bytes between head and tail are
// the reader's, the room after the tail the writer's, so each copies
// outside the lock and only moves the boundary under it.
bool BodyBuffer::write(const char *data, qsizetype size)
{
    std::unique_lock lock(mutex_);
    while (size > 0) {
        if (size_ == capacity_) {
            writerWaiting_ = true;
            room_.wait(lock, [this] { return capacity_ - size_ >= resumeRoom() || end_ != End::Open; });
            writerWaiting_ = false;
        }
        if (end_ != End::Open)
            return false;
        const qsizetype tail = (head_ + size_) % capacity_;
        const qsizetype n = std::min({size, capacity_ - size_, capacity_ - tail});
        lock.unlock();
        std::memcpy(ring_.get() + tail, data, size_t(n));
        lock.lock();
        if (end_ == End::Aborted)
            return false;
        size_ += n;
        data += n;
        size -= n;
        wakeReaderIfWaiting(lock);
    }
    return true;
}

void BodyBuffer::finish(End end)
{
    std::unique_lock lock(mutex_);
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
    if (size_ == 0) {
        readerWaiting_ = end_ == End::Open;
        return {{}, end_};
    }
    const qsizetype n = std::min(maxBytes, size_);
    const qsizetype head = head_;
    lock.unlock();
    QByteArray bytes(n, Qt::Uninitialized);
    const qsizetype first = std::min(n, capacity_ - head);
    std::memcpy(bytes.data(), ring_.get() + head, size_t(first));
    std::memcpy(bytes.data() + first, ring_.get(), size_t(n - first));
    lock.lock();
    head_ = (head_ + n) % capacity_;
    size_ -= n;
    const End end = end_;
    const bool wakeWriter = writerWaiting_ && capacity_ - size_ >= resumeRoom();
    lock.unlock();
    if (wakeWriter)
        room_.notify_one();
    if (end == End::Aborted)
        return {{}, End::Aborted};
    return {std::move(bytes), end};
}

void BodyBuffer::abort()
{
    {
        std::lock_guard lock(mutex_);
        end_ = End::Aborted;
        readerWaiting_ = false;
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
