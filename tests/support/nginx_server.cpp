/*
 * Runs a real nginx as a child process that serves the files of a directory at a limited rate. The
 * constructor tries one unused port after another; each try writes a configuration, starts the
 * program and polls the port until it accepts a connection. The outcome is left in port_ and
 * failure_, which is empty after a successful start. Files can be added once nginx runs, because
 * it opens them when they are requested.
 */
#include "support/nginx_server.h"

#include "support/http_fixture.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <sys/prctl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kPortTries = 5;
constexpr int kStartMs = 5000;

bool accepts(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}
}

NginxServer::NginxServer(qint64 bytesPerSecond)
{
    QDir(dir_.path()).mkpath(QStringLiteral("files"));
    for (int attempt = 0; attempt < kPortTries; ++attempt) {
        // True ends the tries and does not mean success: it also stands for failures that another
        // port would not cure.
        if (start(HttpFixture::unusedPort(), bytesPerSecond))
            return;
    }
}

NginxServer::~NginxServer()
{
    if (nginx_.state() != QProcess::NotRunning) {
        nginx_.terminate();
        // The destructor's body runs before the members go, so nginx has up to three seconds to
        // end while dir_ still exists, and is killed after that.
        if (!nginx_.waitForFinished(3000))
            nginx_.kill();
        nginx_.waitForFinished(3000);
    }
}

bool NginxServer::start(quint16 port, qint64 bytesPerSecond)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("nginx"), {"/usr/sbin", "/usr/bin", "/sbin"});
    if (program.isEmpty()) {
        failure_ = QStringLiteral("nginx not found: install the nginx package (scripts/test does)");
        return true;  // no other port helps
    }
    const QString dir = dir_.path();
    QFile conf(dir + QStringLiteral("/nginx.conf"));
    if (!conf.open(QIODevice::WriteOnly)) {
        failure_ = QStringLiteral("cannot write the configuration");
        return true;
    }
    // Without a daemon or a master process, nginx stays the very process that QProcess started, so
    // the signals sent to it reach the whole server. The placeholders are filled by number and not
    // by position: %3, the rate, stands before %2, the port. A rate of 0 means no limit.
    conf.write(QStringLiteral("daemon off;\n"
                              "master_process off;\n"
                              "worker_processes 1;\n"
                              "pid %1/nginx.pid;\n"
                              "error_log %1/error.log;\n"
                              "events { worker_connections 16; }\n"
                              "http {\n"
                              "  access_log off;\n"
                              "  default_type application/octet-stream;\n"
                              "  limit_rate %3;\n"
                              "  client_body_temp_path %1/body;\n"
                              "  proxy_temp_path %1/proxy;\n"
                              "  fastcgi_temp_path %1/fastcgi;\n"
                              "  uwsgi_temp_path %1/uwsgi;\n"
                              "  scgi_temp_path %1/scgi;\n"
                              "  server { listen 127.0.0.1:%2; root %1/files; }\n"
                              "}\n")
                   .arg(dir)
                   .arg(port)
                   .arg(bytesPerSecond)
                   .toUtf8());
    conf.close();
    // Its output goes to its log, never to the test's: a pipe that nginx held
    // open would keep whoever reads the test's output waiting. And it ends
    // with the test, however the test ends.
    nginx_.setStandardInputFile(QProcess::nullDevice());
    nginx_.setStandardOutputFile(dir + QStringLiteral("/output.log"));
    nginx_.setStandardErrorFile(dir + QStringLiteral("/output.log"));
    // The setting survives the exec. Linux sends the signal when the thread that started the child
    // ends, so that thread must outlive the server.
    nginx_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // The -e option sends errors from before the configuration is read to the same log that the
    // failure text below quotes.
    nginx_.start(program, {QStringLiteral("-p"), dir, QStringLiteral("-e"), dir + QStringLiteral("/error.log"),
                           QStringLiteral("-c"), conf.fileName()});
    if (!nginx_.waitForStarted(kStartMs)) {
        failure_ = QStringLiteral("nginx did not start: ") + nginx_.errorString();
        return true;
    }
    // At 20 ms a round this makes 250 tries, about five seconds.
    for (int waited = 0; waited < kStartMs; waited += 20) {
        if (nginx_.state() == QProcess::NotRunning)
            break;  // the port was taken meanwhile, say
        if (accepts(port)) {
            port_ = port;
            // An earlier try on another port may have left its message here.
            failure_.clear();
            return true;
        }
        QThread::msleep(20);
    }
    // The same QProcess starts the next try, which it can do only once this process has ended.
    nginx_.kill();
    nginx_.waitForFinished(3000);
    QFile log(dir + QStringLiteral("/error.log"));
    failure_ = QStringLiteral("nginx did not answer on port %1: ").arg(port) +
               (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString());
    return false;
}

QString NginxServer::addFile(const QString &name, const QByteArray &bytes) const
{
    // A file of the same name is replaced. It is closed on return, so its bytes are written out
    // before the caller can use the URL.
    QFile file(dir_.path() + QStringLiteral("/files/") + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(name);
}
