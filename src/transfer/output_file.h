#pragma once

#include "base/body_storage.h"
#include "transfer/output_target.h"

#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The single output-file slot: at most one file open at a time, named by a
// plain file name in the working directory. close() is the verified end of
// the body: only then does the file get the name, and a file that had the
// name before give way to it; closeQuietly() ends otherwise and lets the
// body go, closeKeeping() hands it back to be continued later. A file that
// had the name stays as it was either way (OutputTarget says where the body
// is written).
//
// Writes are collected, without copying them, into large blocks that a
// writer thread of the slot hands to the operating system (steps 4 and 5 in
// base/body_storage.h), so a disk that stalls (the kernel throttles writers
// when too much is waiting for the disk) never holds up the window. A block
// is handed over once the storage that its pieces keep alive reaches
// MemoryBounds::kFileBlockBytes, however few bytes they view. A failure of
// the writer surfaces at the next write or at close. What has been collected
// goes to the writer at least every MemoryBounds::kFileHandOverInterval, also
// while the network stalls, so that the file on disk is never much behind the
// byte count the row shows (a crash or a kill then loses little); the
// hand-over runs from the event loop, which the receive loop keeps turning.
// At most MemoryBounds::kFileBlocksQueued blocks wait for the writer; the
// caller waits for room before it writes more, running the window's events
// meanwhile.
class OutputFile {
public:
    // Runs the window's events until at least one has arrived (the writer
    // wakes the window thread's event loop when it has written a block), and
    // says whether to go on waiting.
    using EventWait = std::function<bool()>;

    explicit OutputFile(OutputTarget::Ways ways = OutputTarget::Ways::UnnamedWherePossible);
    ~OutputFile();  // hands over what was written and closes
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void open(const QString &name);         // throws Failure
    // Goes on writing a body that closeKeeping() handed back, after its end.
    void open(std::unique_ptr<OutputTarget> kept);  // throws Failure
    void write(const BodyBytes &bytes);      // throws Failure, also when closed
    void write(QByteArrayView bytes) { write(BodyBytes::copyOf(bytes)); }
    // The verified end; throws Failure, nothing when closed. After a failed
    // write the body stays as far as it was written, for closeKeeping().
    void close();
    void closeQuietly() noexcept;            // for the other ends, which report elsewhere
    // Ends like closeQuietly(), but hands back the body written so far;
    // none when the slot was closed.
    std::unique_ptr<OutputTarget> closeKeeping() noexcept;
    bool isOpen() const;

    // Waits while the writer is behind, so that buffered data does not pile
    // up in front of a disk slower than the network.
    void waitForRoom(const EventWait &wait);
    // Hands everything collected to the writer and waits until it has been
    // written, so that close() does not hold up the window. For up to
    // `quietly` it waits without running the window's events: a writer that
    // is done by then (the last block of most bodies) costs the window no
    // turn of its event loop.
    void waitUntilWritten(const EventWait &wait, std::chrono::microseconds quietly = {});

private:
    class Writer;
    bool isBackedUp() const;
    bool isWriting() const;
    void handOver();
    void begin();

    // Writes what is collected, closes the descriptor; the first failure or 0.
    int finishWriting();

    const OutputTarget::Ways ways_;
    std::unique_ptr<OutputTarget> target_;
    std::unique_ptr<Writer> writer_;  // made for the first file, kept for the others
    bool open_ = false;
    QString name_;
    std::vector<BodyBytes> block_;  // what is collected, joined where the chunks meet
    qsizetype blockStorage_ = 0;   // what block_'s pieces keep alive
    QTimer handOverTimer_;
};
