// How long the window thread waits when a download replaces an existing large
// file, beside what a plain rename over such a file costs the caller: the
// file system frees the old file's blocks in whoever drops its last reference.
//
//   replace_bench [MiB]   (default 1024; run in a folder on the disk to measure)
#include "transfer/output_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
// A file of `mib` mebibytes of non-zero bytes, flushed to the disk, so that
// its blocks are really allocated.
void makeFile(const char *name, long mib)
{
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QByteArray block(1 << 20, 'x');
    for (long i = 0; i < mib; ++i)
        if (::write(fd, block.constData(), size_t(block.size())) != block.size())
            std::exit(1);
    ::fsync(fd);
    ::close(fd);
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const long mib = argc > 1 ? std::atol(argv[1]) : 1024;

    makeFile("replace-bench.old", mib);
    makeFile("replace-bench.new", 1);
    QElapsedTimer timer;
    timer.start();
    if (::rename("replace-bench.new", "replace-bench.old") != 0)
        return 1;
    const double plainMs = msSince(timer);

    makeFile("replace-bench.old", mib);
    OutputFile file;
    file.open(QStringLiteral("replace-bench.old"));
    file.write(QByteArray(1 << 20, 'y'));
    file.waitUntilWritten([] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); return true; });
    timer.restart();
    file.close();
    const double programMs = msSince(timer);

    std::printf("replacing a %ld MiB file: window thread waits %.1f ms at close; a plain rename over it %.1f ms\n",
                mib, programMs, plainMs);
    QFile::remove(QStringLiteral("replace-bench.old"));
    return 0;
}
