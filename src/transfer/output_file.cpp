#include "transfer/output_file.h"

#include "base/thread_signals.h"
#include "transfer/file_failure.h"

#include <QAbstractEventDispatcher>
#include <QScopeGuard>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// Writes all of `bytes`; 0 or the errno of the failure.
int writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= size_t(written);
    }
    return 0;
}
}

// Owns the descriptor and the thread that writes the queued blocks to it.
class OutputFile::Writer {
public:
    // `waker` is the main thread's event dispatcher: its wakeUp() may be
    // called from any thread and allocates nothing.
    Writer(int fd, QAbstractEventDispatcher *waker) : fd_(fd), waker_(waker), thread_([this] { run(); }) {}

    ~Writer() { finish(); }

    void push(QByteArray block)
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(block));
        queued_.store(int(queue_.size()), std::memory_order_release);
        work_.notify_one();
    }

    // A written block to fill again, or an empty one: a fresh megabyte
    // would have to be paged in anew for every block.
    QByteArray takeSpare()
    {
        std::lock_guard lock(mutex_);
        if (spare_.empty())
            return {};
        QByteArray block = std::move(spare_.back());
        spare_.pop_back();
        return block;
    }

    // Asked once a chunk: no lock unless there is something to tell.
    std::optional<int> error() const
    {
        if (!failed_.load(std::memory_order_acquire))
            return std::nullopt;
        std::lock_guard lock(mutex_);
        return error_;
    }

    bool backedUp() const
    {
        if (queued_.load(std::memory_order_acquire) < kMaxQueuedBlocks)
            return false;
        std::lock_guard lock(mutex_);
        const bool behind = !error_ && int(queue_.size()) >= kMaxQueuedBlocks;
        waiting_ = waiting_ || behind;
        return behind;
    }

    bool busy() const
    {
        std::lock_guard lock(mutex_);
        const bool busy = !error_ && (writing_ || !queue_.empty());
        waiting_ = waiting_ || busy;
        return busy;
    }

    // Writes what is queued, closes the descriptor; the first failure or 0.
    int finish()
    {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stopping_ = true;
                work_.notify_one();
            }
            thread_.join();
            if (::close(fd_) != 0 && !error_)
                setError(errno);
        }
        return error_.value_or(0);
    }

private:
    void setError(int error)
    {
        error_ = error;
        failed_.store(true, std::memory_order_release);
    }

    void run()
    {
        // A write past the file-size limit (ulimit -f) raises SIGXFSZ; the
        // write then fails with EFBIG instead.
        blockSignalOnThisThread(SIGXFSZ);
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            QByteArray block = std::move(queue_.front());
            queue_.pop_front();
            queued_.store(int(queue_.size()), std::memory_order_release);
            const bool failed = error_.has_value();
            writing_ = true;
            lock.unlock();
            const int error = failed ? 0 : writeAll(fd_, block);
            block.resize(0);  // keeps its storage
            lock.lock();
            writing_ = false;
            if (error && !error_)
                setError(error);
            // Kept for refilling only while the writer keeps up: a writer
            // behind already holds its queue's worth of memory.
            if (spare_.size() < kMostSpare && queue_.empty())
                spare_.push_back(std::move(block));
            if (waiting_) {
                // Ends an event-loop wait on the main thread.
                waiting_ = false;
                if (waker_)
                    waker_->wakeUp();
            }
        }
    }

    const int fd_;
    QAbstractEventDispatcher *const waker_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    static constexpr size_t kMostSpare = 1;
    std::deque<QByteArray> queue_;
    std::vector<QByteArray> spare_;
    std::optional<int> error_;
    std::atomic<bool> failed_ = false;  // error_ is set
    std::atomic<int> queued_ = 0;       // queue_.size()
    bool stopping_ = false;
    bool writing_ = false;
    mutable bool waiting_ = false;
    std::thread thread_;
};

OutputFile::OutputFile()
{
    handOverTimer_.setInterval(kHandOverInterval);
    QObject::connect(&handOverTimer_, &QTimer::timeout, &handOverTimer_, [this] { handOver(); });
}

OutputFile::~OutputFile()
{
    closeQuietly();
}

void OutputFile::open(const QString &name)
{
    closeQuietly();
    target_.emplace(name);
    name_ = name;
    writer_ = std::make_unique<Writer>(target_->takeDescriptor(), QAbstractEventDispatcher::instance());
    handOverTimer_.start();
}

void OutputFile::write(const QByteArray &bytes)
{
    if (!writer_)
        throw Failure(QStringLiteral("Es ist keine Ausgabedatei geöffnet"));
    if (const std::optional<int> error = writer_->error())
        throw fileFailure(name_, *error);
    if (block_.capacity() < kBlockSize)
        block_.reserve(kBlockSize);  // one allocation per block, not one per doubling
    block_.append(bytes);
    if (block_.size() >= kBlockSize)
        handOver();
}

void OutputFile::close()
{
    if (!writer_)
        return;
    const int error = finishWriting();
    // Whatever happens, the slot is empty afterwards; a replacement that was
    // not put in place goes with its target.
    const auto empty = qScopeGuard([this] { target_.reset(); });
    if (error)
        throw fileFailure(name_, error);
    target_->putInPlace();
}

void OutputFile::closeQuietly() noexcept
{
    if (!writer_)
        return;
    finishWriting();
    target_->discard();
    target_.reset();
}

int OutputFile::finishWriting()
{
    handOverTimer_.stop();
    handOver();
    block_ = QByteArray();
    const int error = writer_->finish();
    writer_.reset();
    return error;
}

bool OutputFile::isOpen() const
{
    return writer_ != nullptr;
}

void OutputFile::handOver()
{
    if (!writer_ || block_.isEmpty())
        return;
    writer_->push(std::move(block_));
    block_ = writer_->takeSpare();
}

void OutputFile::waitForRoom(const EventWait &wait)
{
    while (isBackedUp() && wait()) {
    }
}

void OutputFile::waitUntilWritten(const EventWait &wait)
{
    handOver();
    while (isWriting() && wait()) {
    }
}

bool OutputFile::isWriting() const
{
    return writer_ && writer_->busy();
}

bool OutputFile::isBackedUp() const
{
    return writer_ && writer_->backedUp();
}
