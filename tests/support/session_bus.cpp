/*
 * Runs a private dbus-daemon for as long as the object lives. The constructor writes a
 * configuration into the temporary directory, forks the daemon and reads the address it prints
 * through a pipe. Failures throw nothing: they leave the address empty and the reason in error_.
 * The destructor stops the daemon and reaps it.
 */
#include "support/session_bus.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kAddressFd = 3;
constexpr int kStartTimeoutMs = 10000;
}

SessionBus::SessionBus()
{
    const QString config = QDir(dir_.path()).filePath(QStringLiteral("session.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        error_ = file.errorString();
        return;
    }
    // The daemon makes its socket inside the temporary directory, so the socket's path is the
    // test's own.
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>session</type>\n"
                   "  <listen>unix:dir=%1</listen>\n"
                   "  <auth>EXTERNAL</auth>\n"
                   "  <policy context=\"default\">\n"
                   "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "    <allow eavesdrop=\"true\"/>\n"
                   "    <allow own=\"*\"/>\n"
                   "  </policy>\n"
                   "</busconfig>\n")
                   .arg(dir_.path())
                   .toUtf8());
    file.close();

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Both options are built before the fork, because allocating memory in the child is not
    // async-signal-safe.
    const QByteArray configOption = "--config-file=" + QFile::encodeName(config);
    const QByteArray addressOption = "--print-address=" + QByteArray::number(kAddressFd);
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec. The daemon
        // ends with the test, however that ends, and keeps none of its
        // output channels open (CTest waits for them to close).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        dup2(pipeFds[1], kAddressFd);  // without close-on-exec
        execlp("dbus-daemon", "dbus-daemon", "--nofork", configOption.constData(), addressOption.constData(),
               static_cast<char *>(nullptr));
        // Reached only when execlp fails. _exit skips the exit handlers and stream buffers
        // inherited from the test; the pipe closes with the child, so the parent reads an end of
        // file.
        _exit(127);
    }
    // With the parent's own writing end still open, the read below would never see the end of file
    // from a daemon that failed to start.
    close(pipeFds[1]);
    if (pid_ < 0) {
        error_ = QString::fromLocal8Bit(std::strerror(errno));
        close(pipeFds[0]);
        return;
    }
    QByteArray line;
    pollfd readable{pipeFds[0], POLLIN, 0};
    // The address may come in pieces, so reading goes on to the newline. The timeout applies to
    // each wait, not to the whole loop.
    while (!line.contains('\n') && poll(&readable, 1, kStartTimeoutMs) > 0) {
        char buffer[256];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, got);
    }
    close(pipeFds[0]);
    address_ = QString::fromUtf8(line.trimmed());
    // A timeout, a failed exec and an early exit of the daemon all end here if nothing was
    // printed.
    if (address_.isEmpty())
        error_ = QStringLiteral("dbus-daemon told no address (is the dbus-daemon package installed?)");
}

SessionBus::~SessionBus()
{
    // pid_ is still -1 after an early return or a failed fork, and kill(-1) would signal every
    // process the user may signal. Waiting also means that the daemon has ended before dir_
    // removes its directory.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}
