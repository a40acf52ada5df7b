#include "transfer/output_file.h"

#include "base/kept_thread.h"
#include "base/memory_bounds.h"
#include "base/thread_signals.h"
#include "transfer/file_failure.h"

#include <QAbstractEventDispatcher>
#include <QScopeGuard>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// Writes all of `pieces`, in order; 0 or the errno of the failure.
int writeAll(int fd, const std::vector<BodyBytes> &pieces)
{
    size_t next = 0;      // the first piece not wholly written
    qsizetype done = 0;  // bytes of it already written
    while (next < pieces.size()) {
        std::array<iovec, 64> iov;
        size_t count = 0;
        for (size_t i = next; i < pieces.size() && count < iov.size(); ++i, ++count) {
            const qsizetype skip = i == next ? done : 0;
            iov[count].iov_base = const_cast<char *>(pieces[i].data() + skip);
            iov[count].iov_len = size_t(pieces[i].size() - skip);
        }
        const ssize_t written = ::writev(fd, iov.data(), int(count));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Past the pieces written whole, then into the one written in part.
        done += qsizetype(written);
        while (next < pieces.size() && done >= pieces[next].size()) {
            done -= pieces[next].size();
            ++next;
        }
    }
    return 0;
}
}

// Writes the blocks handed over, in order, to the open file's descriptor,
// on a thread that lives as long as the slot, from the first file on:
// starting a thread for every file cost a small download a fifth of a
// millisecond.
class OutputFile::Writer {
public:
    Writer()
    {
        // A write past the file-size limit (ulimit -f) raises SIGXFSZ; the
        // write then fails with EFBIG instead.
        thread_.run([] { blockSignalOnThisThread(SIGXFSZ); });
    }

    // Takes over `fd` for the next file. `waker` is the main thread's event
    // dispatcher: its wakeUp() may be called from any thread and allocates
    // nothing.
    void begin(int fd, QAbstractEventDispatcher *waker)
    {
        std::lock_guard lock(mutex_);
        fd_ = fd;
        waker_ = waker;
        error_.reset();
        failed_.store(false, std::memory_order_release);
    }

    void push(std::vector<BodyBytes> block)
    {
        {
            std::lock_guard lock(mutex_);
            ++waiting_;
            queued_.store(waiting_, std::memory_order_release);
        }
        thread_.run([this, block = std::move(block)]() mutable { write(std::move(block)); });
    }

    // Asked once a chunk: no lock unless there is something to tell.
    std::optional<int> error() const
    {
        if (!failed_.load(std::memory_order_acquire))
            return std::nullopt;
        std::lock_guard lock(mutex_);
        return error_;
    }

    // Whether as many blocks wait as may; the window thread is woken once
    // the writer has written one of them (see write()).
    bool backedUp() const
    {
        if (queued_.load(std::memory_order_acquire) < MemoryBounds::kFileBlocksQueued)
            return false;
        std::lock_guard lock(mutex_);
        return !error_ && waiting_ >= MemoryBounds::kFileBlocksQueued;
    }

    // Waits up to `limit` until nothing waits and nothing is being written.
    void waitUntilIdle(std::chrono::microseconds limit)
    {
        std::unique_lock lock(mutex_);
        idle_.wait_for(lock, limit, [this] { return waiting_ == 0 && !writing_; });
    }

    // Whether anything waits or is being written.
    bool busy() const
    {
        std::lock_guard lock(mutex_);
        return !error_ && (writing_ || waiting_ > 0);
    }

    // Waits until what is queued is written, closes the descriptor; the
    // first failure or 0.
    int finish()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return waiting_ == 0 && !writing_; });
        int error = error_.value_or(0);
        const int fd = std::exchange(fd_, -1);
        lock.unlock();
        if (fd >= 0 && ::close(fd) != 0 && !error)
            error = errno;
        return error;
    }

private:
    void setError(int error)
    {
        error_ = error;
        failed_.store(true, std::memory_order_release);
    }

    // On the writer's thread, for each block in turn.
    void write(std::vector<BodyBytes> block)
    {
        std::unique_lock lock(mutex_);
        --waiting_;
        queued_.store(waiting_, std::memory_order_release);
        const bool failed = error_.has_value();
        const int fd = fd_;
        writing_ = true;
        lock.unlock();
        const int error = failed ? 0 : writeAll(fd, block);
        block.clear();  // lets go of the storage outside the lock
        lock.lock();
        writing_ = false;
        if (error && !error_)
            setError(error);
        if (waiting_ == 0)
            idle_.notify_all();
        // Ends an event-loop wait on the main thread, for room or for the
        // end of the writing: one wake-up per block written costs nothing
        // beside writing it, and nothing has to be arranged beforehand.
        if (waker_)
            waker_->wakeUp();
    }

    mutable std::mutex mutex_;
    std::condition_variable idle_;  // nothing waits and nothing is being written
    int waiting_ = 0;               // blocks handed over, not yet begun
    int fd_ = -1;
    QAbstractEventDispatcher *waker_ = nullptr;
    std::optional<int> error_;
    std::atomic<bool> failed_ = false;  // error_ is set
    std::atomic<int> queued_ = 0;       // waiting_
    bool writing_ = false;
    KeptThread thread_;  // last: it goes first, once every block handed over is written
};

OutputFile::OutputFile(OutputTarget::Ways ways) : ways_(ways)
{
    handOverTimer_.setInterval(MemoryBounds::kFileHandOverInterval);
    QObject::connect(&handOverTimer_, &QTimer::timeout, &handOverTimer_, [this] { handOver(); });
}

OutputFile::~OutputFile()
{
    closeQuietly();
}

void OutputFile::open(const QString &name)
{
    closeQuietly();  // a body that close() could not finish goes
    target_ = std::make_unique<OutputTarget>(name, ways_);
    begin();
}

void OutputFile::open(std::unique_ptr<OutputTarget> kept)
{
    closeQuietly();
    target_ = std::move(kept);
    begin();
}

void OutputFile::begin()
{
    name_ = target_->name();
    int fd = -1;
    try {
        fd = target_->newDescriptor();
        if (!writer_)
            writer_ = std::make_unique<Writer>();
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        target_.reset();
        throw;
    }
    writer_->begin(fd, QAbstractEventDispatcher::instance());
    open_ = true;
    handOverTimer_.start();
}

void OutputFile::write(const BodyBytes &bytes)
{
    if (!open_)
        throw Failure(QStringLiteral("Es ist keine Ausgabedatei geöffnet"));
    if (const std::optional<int> error = writer_->error())
        throw fileFailure(name_, *error);
    if (bytes.isEmpty())
        return;
    // The bytes are kept as they are, not copied: a chunk that goes on where
    // the last one ended, in the same block, only lengthens it, and what the
    // pieces keep alive is counted by their blocks.
    if (block_.empty() || !block_.back().join(bytes)) {
        block_.push_back(bytes);
        blockStorage_ += bytes.storageBytes();
    }
    if (blockStorage_ >= MemoryBounds::kFileBlockBytes)
        handOver();
}

void OutputFile::close()
{
    if (!open_)
        return;
    // A write that failed leaves the body as far as it was written, which
    // closeKeeping() can still hand back; otherwise the slot is empty
    // afterwards, and a body that was not put in place goes with its target.
    if (const int error = finishWriting())
        throw fileFailure(name_, error);
    const auto empty = qScopeGuard([this] { target_.reset(); });
    target_->putInPlace();
}

void OutputFile::closeQuietly() noexcept
{
    closeKeeping().reset();  // the body goes with its target
}

std::unique_ptr<OutputTarget> OutputFile::closeKeeping() noexcept
{
    if (open_)
        finishWriting();
    return std::move(target_);
}

int OutputFile::finishWriting()
{
    handOverTimer_.stop();
    handOver();
    open_ = false;
    return writer_->finish();
}

bool OutputFile::isOpen() const
{
    return open_;
}

void OutputFile::handOver()
{
    if (!open_ || block_.empty())
        return;
    writer_->push(std::exchange(block_, {}));
    blockStorage_ = 0;
}

void OutputFile::waitForRoom(const EventWait &wait)
{
    while (isBackedUp() && wait()) {
    }
}

void OutputFile::waitUntilWritten(const EventWait &wait, std::chrono::microseconds quietly)
{
    handOver();
    if (open_ && quietly.count() > 0)
        writer_->waitUntilIdle(quietly);
    while (isWriting() && wait()) {
    }
}

bool OutputFile::isWriting() const
{
    return open_ && writer_->busy();
}

bool OutputFile::isBackedUp() const
{
    return open_ && writer_->backedUp();
}
