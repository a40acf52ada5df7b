#include "transfer/output_file.h"

#include "base/shared_bytes.h"
#include "base/thread_signals.h"
#include "transfer/file_failure.h"

#include <QAbstractEventDispatcher>
#include <QScopeGuard>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// Writes all of `pieces`, in order; 0 or the errno of the failure.
int writeAll(int fd, const std::vector<QByteArray> &pieces)
{
    size_t next = 0;      // the first piece not wholly written
    qsizetype done = 0;  // bytes of it already written
    while (next < pieces.size()) {
        std::array<iovec, 64> iov;
        size_t count = 0;
        for (size_t i = next; i < pieces.size() && count < iov.size(); ++i, ++count) {
            const qsizetype skip = i == next ? done : 0;
            iov[count].iov_base = const_cast<char *>(pieces[i].constData() + skip);
            iov[count].iov_len = size_t(pieces[i].size() - skip);
        }
        ssize_t written = ::writev(fd, iov.data(), int(count));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Past the pieces written whole, then into the one written in part.
        for (qsizetype left; next < pieces.size() && written >= (left = pieces[next].size() - done); ++next) {
            written -= ssize_t(left);
            done = 0;
        }
        done += qsizetype(written);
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

    void push(std::vector<QByteArray> block)
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(block));
        queued_.store(int(queue_.size()), std::memory_order_release);
        work_.notify_one();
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
            std::vector<QByteArray> block = std::move(queue_.front());
            queue_.pop_front();
            queued_.store(int(queue_.size()), std::memory_order_release);
            const bool failed = error_.has_value();
            writing_ = true;
            lock.unlock();
            const int error = failed ? 0 : writeAll(fd_, block);
            block.clear();  // lets go of the storage outside the lock
            lock.lock();
            writing_ = false;
            if (error && !error_)
                setError(error);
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
    std::deque<std::vector<QByteArray>> queue_;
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
    if (bytes.isEmpty())
        return;
    // The bytes are kept as they are, not copied: a chunk that goes on where
    // the last one ended, in the same storage, only lengthens it.
    QByteArray piece = bytes;
    if (piece.data_ptr().d_ptr() == nullptr)
        piece = QByteArray(bytes.constData(), bytes.size());  // raw data stays the caller's
    if (!block_.empty() && SharedBytes::continues(block_.back(), piece))
        SharedBytes::extend(block_.back(), piece);
    else
        block_.push_back(std::move(piece));
    blockSize_ += bytes.size();
    if (blockSize_ >= kBlockSize)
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
    if (!writer_ || block_.empty())
        return;
    writer_->push(std::exchange(block_, {}));
    blockSize_ = 0;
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
