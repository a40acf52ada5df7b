#include "platform/curl/body_buffer.h"

#include "base/shared_bytes.h"

#include <cstring>

BodyBuffer::BodyBuffer(std::function<void()> wakeReader, qsizetype capacity)
    : wakeReader_(std::move(wakeReader)), capacity_(capacity)
{
}

// A block is made and filled outside the lock; only handing it over, and
// the count of waiting bytes, are under it.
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
        const qsizetype n = std::min({size, capacity_ - size_, kBlockSize});
        lock.unlock();
        QByteArray block = filledBlock(data, n);
        lock.lock();
        if (end_ == End::Aborted)
            return false;
        blocks_.push_back(std::move(block));
        size_ += n;
        data += n;
        size -= n;
        wakeReaderIfWaiting(lock);
    }
    return true;
}

// A pooled block that only the pool holds any more, refilled, or a new one.
QByteArray BodyBuffer::filledBlock(const char *data, qsizetype size)
{
    // The pool grows only while all its blocks are in use, so it holds what
    // is under way at most: the buffer's bytes, and what the output file has
    // not written yet. The bound is for a reader that holds blocks back.
    constexpr size_t kMostPooled = size_t((qsizetype(16) << 20) / kBlockSize);
    QByteArray *free = nullptr;
    for (size_t tried = 0; tried < pool_.size() && !free; ++tried) {
        QByteArray &block = pool_[(poolNext_ + tried) % pool_.size()];
        // Acquire: the last holder's reads of the bytes come before this
        // thread writes them again.
        if (block.data_ptr().d_ptr()->ref_.loadAcquire() == 1) {
            free = &block;
            poolNext_ = (poolNext_ + tried + 1) % pool_.size();
        }
    }
    QByteArray fresh;
    if (!free) {
        fresh = QByteArray(kBlockSize, Qt::Uninitialized);
        free = &fresh;
    }
    free->resize(size);  // within its storage: nothing is copied or allocated
    std::memcpy(free->data(), data, size_t(size));
    if (free == &fresh && pool_.size() < kMostPooled)
        pool_.push_back(fresh);
    return *free;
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
    QByteArray &front = blocks_.front();
    const qsizetype n = std::min(maxBytes, front.size() - frontTaken_);
    QByteArray bytes;
    if (frontTaken_ == 0 && n == front.size()) {
        bytes = std::move(front);
        blocks_.pop_front();
    } else {
        bytes = SharedBytes::slice(front, frontTaken_, n);
        frontTaken_ += n;
        if (frontTaken_ == front.size()) {
            blocks_.pop_front();
            frontTaken_ = 0;
        }
    }
    size_ -= n;
    const End end = end_;
    const bool wakeWriter = writerWaiting_ && capacity_ - size_ >= resumeRoom();
    lock.unlock();
    if (wakeWriter)
        room_.notify_one();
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
