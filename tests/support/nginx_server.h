#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// An nginx of the test's own on 127.0.0.1, serving the files of a folder of
// its own (with their ETag, Last-Modified and ranges, as nginx serves
// files), each connection at most `bytesPerSecond`. It runs as a child
// process with a configuration in a temporary folder, never as the system's
// service, and is ended with the object (or with the process, should that
// end first).
class NginxServer {
public:
    explicit NginxServer(qint64 bytesPerSecond);
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // Empty once it answers; otherwise why it does not.
    QString failure() const { return failure_; }
    // Puts a file where nginx serves it; its address.
    QString addFile(const QString &name, const QByteArray &bytes) const;

private:
    bool start(quint16 port, qint64 bytesPerSecond);

    QTemporaryDir dir_;
    QProcess nginx_;
    quint16 port_ = 0;
    QString failure_;
};
