#pragma once

#include "base/memory_bounds.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// The response body's storage, from the socket to the disk.
//
//  1. The transfer thread (platform/curl/body_buffer) copies each of
//     libcurl's writes, however small, into the tail of its current block
//     (BodyBlocks::append): consecutive writes lie side by side.
//  2. It queues a view of the new bytes (BodyBytes), joined to the view
//     before it where that ends where the new one begins, and counts the
//     blocks it holds, not the bytes. Writes that follow each other grow one
//     view that is queued once a block is full or libcurl's round of work is
//     over, so that a body of tiny pieces costs no lock per piece.
//  3. The window thread takes a queued view whole and GetChunk hands out
//     views of at most 1024 bytes of it, one after the other.
//  4. The output file (transfer/output_file) joins the chunks again where
//     they meet, collects 512 KiB worth of blocks and hands them to its
//     writer thread, which writes them with writev and lets go of them.
//  5. A block that nobody holds any more is filled anew from its beginning.
//
// The bytes are copied once, in step 1. A view only ever covers bytes that
// its block's writer has finished with: the writer appends past the end of
// every view it has made, and goes back to a block's beginning only once no
// view of it is left (step 5), so nobody reads what is being written. The
// sizes involved are in base/memory_bounds.h.

class BodyBlocks;

// A view of bytes in a block, the form in which the body is passed on.
// Copying a view copies no bytes; the block lives as long as a view of it.
class BodyBytes {
public:
    BodyBytes() = default;
    // A copy of `bytes` in storage of its own, for bodies that do not come
    // from a BodyBlocks (scripted components, tests).
    static BodyBytes copyOf(QByteArrayView bytes);

    const char *data() const { return block_ ? block_->bytes.get() + offset_ : nullptr; }
    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    QByteArrayView view() const { return {data(), size_}; }
    QByteArray toByteArray() const { return QByteArray(data(), size_); }

    // The storage that this view keeps alive: its whole block.
    qsizetype storageBytes() const { return block_ ? block_->capacity : 0; }
    bool sharesStorageWith(const BodyBytes &other) const { return block_ && block_ == other.block_; }

    // Hands out the first `n` bytes (at most all) and views only the rest.
    BodyBytes takeFront(qsizetype n);
    // Views `next` too when it begins in the same block exactly where this
    // view ends; otherwise changes nothing and says so.
    bool join(const BodyBytes &next);

    // Storage of all blocks alive in the process, in bytes, now and at most
    // since the last reset.
    static qsizetype storageAlive() { return Block::alive.load(std::memory_order_relaxed); }
    static qsizetype storagePeak() { return Block::peak.load(std::memory_order_relaxed); }
    static void resetStoragePeak() { Block::peak.store(storageAlive(), std::memory_order_relaxed); }

private:
    friend class BodyBlocks;

    struct Block {
        explicit Block(qsizetype capacity)
            : capacity(capacity), bytes(std::make_unique_for_overwrite<char[]>(size_t(capacity)))
        {
            const qsizetype now = alive.fetch_add(capacity, std::memory_order_relaxed) + capacity;
            qsizetype most = peak.load(std::memory_order_relaxed);
            while (most < now) {
                if (peak.compare_exchange_weak(most, now, std::memory_order_relaxed))
                    break;
            }
        }
        ~Block() { alive.fetch_sub(capacity, std::memory_order_relaxed); }

        inline static std::atomic<qsizetype> alive{0};
        inline static std::atomic<qsizetype> peak{0};
        std::atomic<int> holders{0};
        const qsizetype capacity;
        const std::unique_ptr<char[]> bytes;
    };

    // A counted hold on a block. Letting go releases, and the acquire before
    // a block is freed or refilled orders every earlier holder's reads of it
    // before that (see BodyBlocks::freeBlock).
    class Hold {
    public:
        Hold() = default;
        explicit Hold(Block *block) : block_(block) { retain(); }
        Hold(const Hold &other) : block_(other.block_) { retain(); }
        Hold(Hold &&other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
        Hold &operator=(Hold other) noexcept
        {
            std::swap(block_, other.block_);
            return *this;
        }
        ~Hold() { release(); }

        Block *operator->() const { return block_; }
        Block *get() const { return block_; }
        explicit operator bool() const { return block_ != nullptr; }
        bool operator==(const Hold &other) const { return block_ == other.block_; }
        // Whether this is the only hold left: the acquire makes every other
        // holder's use of the bytes come before what this thread does next.
        bool sole() const { return block_->holders.load(std::memory_order_acquire) == 1; }

    private:
        void retain()
        {
            if (block_)
                block_->holders.fetch_add(1, std::memory_order_relaxed);
        }
        void release()
        {
            if (block_ && block_->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
                delete block_;
            block_ = nullptr;
        }

        Block *block_ = nullptr;
    };

    BodyBytes(Hold block, qsizetype offset, qsizetype size) : block_(std::move(block)), offset_(offset), size_(size) {}

    Hold block_;
    qsizetype offset_ = 0;
    qsizetype size_ = 0;
};

// The writing side: one thread appends into blocks of a fixed size, and takes
// a block again once nobody else holds it. The check that nobody does decides
// when a block is filled from its beginning again, and so is what keeps the
// bytes that others still read from being overwritten.
class BodyBlocks {
public:
    explicit BodyBlocks(qsizetype blockBytes = MemoryBounds::kStorageBlockBytes,
                        qsizetype pooledBytes = MemoryBounds::kPooledBytes)
        : blockBytes_(blockBytes), mostPooled_(size_t(pooledBytes / blockBytes))
    {
    }

    // Copies as much of `data` as fits into the current block (at least one
    // byte when size > 0) and gives a view of the bytes copied.
    BodyBytes append(const char *data, qsizetype size);
    // Copies as much of `data` as fits into the current block (at least one
    // byte when size > 0) and adds it to `bytes`, which is empty or ends
    // where the next append lands: the same as joining append's view to it,
    // without making one. Gives the number of bytes copied.
    qsizetype extend(BodyBytes &bytes, const char *data, qsizetype size);
    // Whether the next append begins a block (the last one is full).
    bool beginsBlock() const { return !current_; }
    // Whether the next append lands right after `bytes`, so that its view
    // joins them.
    bool continues(const BodyBytes &bytes) const
    {
        return current_ && bytes.block_ == current_ && bytes.offset_ + bytes.size_ == fill_;
    }
    // Lets go of every block it holds (the current one and the pool's).
    void release()
    {
        current_ = {};
        pool_.clear();
        poolNext_ = 0;
    }

private:
    using Hold = BodyBytes::Hold;
    Hold freeBlock();

    const qsizetype blockBytes_;
    const size_t mostPooled_;
    Hold current_;       // being filled; empty when full
    qsizetype fill_ = 0;  // bytes of current_ that views may cover
    // Blocks filled again once only the pool holds them (the output file lets
    // go of them on its writer thread). A block freed there would go back to
    // the allocator, which returns its pages to the system and faults them in
    // anew for the next one.
    std::vector<Hold> pool_;
    size_t poolNext_ = 0;  // blocks come back in about the order they went
};

inline BodyBytes BodyBytes::copyOf(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    Hold block(new Block(bytes.size()));
    std::memcpy(block->bytes.get(), bytes.data(), size_t(bytes.size()));
    return BodyBytes(std::move(block), 0, bytes.size());
}

inline BodyBytes BodyBytes::takeFront(qsizetype n)
{
    if (n >= size_)
        return std::exchange(*this, BodyBytes());
    BodyBytes front(block_, offset_, n);
    offset_ += n;
    size_ -= n;
    return front;
}

inline bool BodyBytes::join(const BodyBytes &next)
{
    if (!block_ || block_ != next.block_ || offset_ + size_ != next.offset_)
        return false;
    size_ += next.size_;
    return true;
}

inline BodyBytes BodyBlocks::append(const char *data, qsizetype size)
{
    if (size <= 0)
        return {};
    if (!current_) {
        current_ = freeBlock();
        fill_ = 0;
    }
    const qsizetype n = std::min(size, blockBytes_ - fill_);
    std::memcpy(current_->bytes.get() + fill_, data, size_t(n));
    BodyBytes bytes(current_, fill_, n);
    fill_ += n;
    if (fill_ == blockBytes_)
        current_ = {};  // full: only its views and the pool hold it now
    return bytes;
}

inline qsizetype BodyBlocks::extend(BodyBytes &bytes, const char *data, qsizetype size)
{
    if (!continues(bytes)) {
        bytes = append(data, size);
        return bytes.size();
    }
    const qsizetype n = std::min(size, blockBytes_ - fill_);
    std::memcpy(current_->bytes.get() + fill_, data, size_t(n));
    fill_ += n;
    bytes.size_ += n;
    if (fill_ == blockBytes_)
        current_ = {};
    return n;
}

// A pooled block that only the pool holds any more, or a new one.
inline BodyBytes::Hold BodyBlocks::freeBlock()
{
    for (size_t tried = 0; tried < pool_.size(); ++tried) {
        const size_t at = (poolNext_ + tried) % pool_.size();
        if (pool_[at].sole()) {
            poolNext_ = (at + 1) % pool_.size();
            return pool_[at];
        }
    }
    Hold fresh(new BodyBytes::Block(blockBytes_));
    if (pool_.size() < mostPooled_)
        pool_.push_back(fresh);
    return fresh;
}
