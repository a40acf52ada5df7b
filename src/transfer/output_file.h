#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// The single output-file slot: at most one file open at a time, named by a
// plain file name in the working directory, replaced from its first byte.
// Writes are collected in a buffer and handed to the operating system in
// large blocks; close() hands over the rest and reports any failure.
class OutputFile {
public:
    OutputFile();
    ~OutputFile();  // hands over what was written and closes
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void open(const QString &name);         // throws Failure
    void write(const QByteArray &bytes);     // throws Failure, also when closed
    void close();                            // throws Failure; nothing when closed
    void closeQuietly() noexcept;            // for ends that report elsewhere
    bool isOpen() const;

    static constexpr qsizetype kBufferSize = 1 << 20;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};
