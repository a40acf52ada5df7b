#pragma once

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

// The single output-file slot: at most one file open at a time, named by a
// plain file name in the working directory, replaced from its first byte.
//
// Writes are collected into large blocks that a writer thread of the slot
// hands to the operating system, so a disk that stalls (the kernel
// throttles writers when too much is waiting for the disk) never holds up
// the window. A failure of the writer surfaces at the next write or at
// close. What has been collected goes to the writer at least every
// kHandOverInterval, also while the network stalls, so that the file on disk
// is never much behind the byte count the row shows (a crash or a kill then
// loses little); the hand-over runs from the event loop, which the receive
// loop keeps turning. At most kMaxQueuedBlocks wait for the writer: isBackedUp() tells
// the caller to wait before writing more, and isWriting() lets it wait for
// the writer to finish before it closes the file.
class OutputFile {
public:
    static constexpr qsizetype kBlockSize = 1 << 20;
    static constexpr int kMaxQueuedBlocks = 2;
    static constexpr std::chrono::milliseconds kHandOverInterval{1000};

    OutputFile();
    ~OutputFile();  // hands over what was written and closes
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void open(const QString &name);         // throws Failure
    void write(const QByteArray &bytes);     // throws Failure, also when closed
    void close();                            // throws Failure; nothing when closed
    void closeQuietly() noexcept;            // for ends that report elsewhere
    bool isOpen() const;

    // True while the writer is behind. The writer then wakes the main
    // thread's event loop once it has caught up, so an event-loop wait ends.
    bool isBackedUp() const;
    // Hands what has been collected to the writer.
    void handOver();
    // True while the writer has blocks left to write; it then wakes the
    // main thread's event loop once it has written the next one.
    bool isWriting() const;

private:
    class Writer;
    std::unique_ptr<Writer> writer_;
    QString name_;
    QByteArray block_;
    QTimer handOverTimer_;
};
